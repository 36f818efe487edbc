/*
 * Walks the tables of a page, cuts each cell out of the erased bitmap, passes over those almost
 * without ink and has the engine read the rest, a dotted ground cleaned first. Texts keep the
 * order of the laid-out cells. An engine error ends the walk before hasText is set.
 */
#include "text/RecogniseCells.h"

#include <algorithm>

#include "analyse/RealCells.h"
#include "text/CellEngine.h"
#include "text/DotGround.h"

namespace {
// A cell with fewer black pixels than this holds no writing (a speck left by the erasing): the
// engine is not asked, and the cell's text is empty.
constexpr int MIN_INK_PIXELS = 8;

// Stops after the row that reaches the limit, so the count is exact only below MIN_INK_PIXELS.
int CountInk(const Bitmap &cell)
{
    int count = 0;
    for (int y = 0; y < cell.height && count < MIN_INK_PIXELS; ++y)
        for (int x = 0; x < cell.width; ++x)
            count += cell.Get(x, y);
    return count;
}
} // namespace

Bitmap CellInside(const Bitmap &page, const FormRect &rect)
{
    // Edges are inclusive: left 10 and right 19 make a cell 10 wide, hence the limit of width - 1.
    const int left = std::max(rect.nLeft, 0), top = std::max(rect.nTop, 0);
    const int right = std::min(rect.nRight, page.width - 1);
    const int bottom = std::min(rect.nBottom, page.height - 1);
    Bitmap cell;
    if (right < left || bottom < top)
        return cell;
    cell.Allocate(right - left + 1, bottom - top + 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (page.Get(x, y))
                cell.Set(x - left, y - top);
    return cell;
}

std::string RecogniseCells(const Bitmap &erased, const std::string &language, PageResult &result)
{
    // Fetched at the first cell with enough ink, so a page of blank cells needs no engine.
    CellEngine *engine = nullptr;
    for (TableResult &table : result.tables) {
        const CellLayout layout = LayOutCells(table);
        table.texts.assign(layout.cells.size(), CellText());
        for (size_t c = 0; c < layout.cells.size(); ++c) {
            Bitmap cell = CellInside(erased, layout.cells[c].inner);
            if (CountInk(cell) < MIN_INK_PIXELS)
                continue;
            if (!engine) {
                const std::string error = ThreadCellEngine(language, engine);
                if (!error.empty())
                    return error;
            }
            if (HasDotGround(cell, result.dpi))
                cell = CleanDotGround(cell, result.dpi);
            table.texts[c] = engine->Read(cell, result.dpi);
        }
    }
    result.hasText = true;
    return "";
}
