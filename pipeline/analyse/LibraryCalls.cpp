/*
 * Wraps the library's C interface for the pipeline. Results arrive in memory that the library
 * allocated; they are copied into the pipeline's own vectors and then handed back to the library's
 * release functions.
 */
#include "analyse/LibraryCalls.h"

#include <cstring>

#include "interface/PageTables.h"
#include "ostrane.h"
#include "prepare/PreparePage.h"

bool LibraryFindTables(Bitmap &work, int resolution, const AnalysisSettings &settings,
                       std::vector<TableResult> &tables, DeskewResult *skew)
{
    FormTables *found = nullptr;
    PageSkew estimate;
    const int analysed = AnalyzePageTables(
        work.bits.data(), work.width, work.height, resolution, settings.singleBlock ? 1 : 0,
        settings.shadingFilter ? 1 : 0, &found, skew ? &estimate : nullptr);
    // Read before the early return below, so a page without tables still reports its skew.
    if (skew) {
        skew->measured = estimate.bMeasured != 0;
        if (skew->measured)
            SetSkew(estimate.nScale, estimate.nSkew, *skew);
    }
    if (!analysed)
        return false;
    for (int t = 0; t < found->nTableNum; ++t) {
        const FormStructure &form = found->pTables[t];
        TableResult table;
        table.box = found->pBoxes[t];
        table.rowCount = form.nRowNum;
        table.columnCount = form.nColNum;
        // Row r holds pnCellNum[r] pieces, which may differ from row to row, so the rows are
        // copied one by one, before FreeFormTables releases them.
        for (int r = 0; r < form.nRowNum; ++r)
            table.rows.emplace_back(form.ppCells[r], form.ppCells[r] + form.pnCellNum[r]);
        tables.push_back(std::move(table));
    }
    FreeFormTables(&found);
    return true;
}

bool LibraryMeasureSkew(const Bitmap &page, int resolution, int &scale, int &skew)
{
    return GetFormSkew(page.bits.data(), page.width, page.height, resolution, &scale, &skew) != 0;
}

bool LibraryCutCell(const unsigned char *bits, int width, int height, int bytesPerRow,
                    FormRect &rect, std::vector<unsigned char> &cell)
{
    unsigned char *cut = nullptr;
    if (!CutCellImage(bits, width, height, bytesPerRow, &rect, &cut))
        return false;
    // Computed after the cut, which has widened rect to byte edges: left 8, right 23, top 0 and
    // bottom 9 give 10 rows of 2 bytes, 20 bytes.
    const size_t size = static_cast<size_t>(rect.nBottom - rect.nTop + 1) *
                        static_cast<size_t>((rect.nRight - rect.nLeft + 1) / 8);
    // The assignment can throw for lack of memory; the library's buffer is released before the
    // exception goes on.
    try {
        cell.assign(cut, cut + size);
    } catch (...) {
        ReleaseCellImage(cut);
        throw;
    }
    ReleaseCellImage(cut);
    return true;
}
