#include "analyse/AnalyzeTables.h"

#include <algorithm>
#include <cmath>

#include "interface/PageTables.h"
#include "ostrane.h"
#include "prepare/PageReduction.h"

namespace {
// Scales a reduced page's rectangle back: pixel x of the reduced page covers pixels
// x * factor ... x * factor + factor - 1 of the page.
void ScaleBack(int &left, int &top, int &right, int &bottom, int factor, int width, int height)
{
    left *= factor;
    top *= factor;
    right = std::min(right * factor + factor - 1, width - 1);
    bottom = std::min(bottom * factor + factor - 1, height - 1);
}

TableResult CopyTable(const FormStructure &form, const FormRect &box, int factor, int width,
                      int height)
{
    TableResult table;
    table.box = box;
    table.rowCount = form.nRowNum;
    table.columnCount = form.nColNum;
    if (factor > 1)
        ScaleBack(table.box.nLeft, table.box.nTop, table.box.nRight, table.box.nBottom, factor,
                  width, height);
    for (int r = 0; r < form.nRowNum; ++r) {
        std::vector<CellRecord> row(form.ppCells[r], form.ppCells[r] + form.pnCellNum[r]);
        if (factor > 1)
            for (CellRecord &k : row)
                ScaleBack(k.nLeft, k.nTop, k.nRight, k.nBottom, factor, width, height);
        table.rows.push_back(std::move(row));
    }
    return table;
}
} // namespace

void AnalyzeTables(const Bitmap &page, const AnalysisSettings &settings, PageResult &result,
                   Bitmap &erased)
{
    Bitmap reduced;
    result.factor = ReduceToFit(page, MAX_ANALYSED_SIDE, reduced);
    const Bitmap &analysed = result.factor > 1 ? reduced : page;
    result.analysedWidth = analysed.width;
    result.analysedHeight = analysed.height;
    Bitmap work = analysed; // the library erases the rulings it finds from its page
    FormTables *tables = nullptr;
    const int resolution = static_cast<int>(std::lround(result.ppm / result.factor));
    if (AnalyzePageTables(work.bits.data(), work.width, work.height, resolution,
                          settings.singleBlock ? 1 : 0, settings.shadingFilter ? 1 : 0, &tables)) {
        for (int t = 0; t < tables->nTableNum; ++t)
            result.tables.push_back(CopyTable(tables->pTables[t], tables->pBoxes[t], result.factor,
                                              page.width, page.height));
        FreeFormTables(&tables);
    }
    if (result.factor == 1) {
        erased = std::move(work);
    } else {
        erased = page;
        EraseReducedPixels(reduced, work, result.factor, erased);
    }
}
