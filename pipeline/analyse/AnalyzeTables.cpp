#include "analyse/AnalyzeTables.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analyse/LibraryCalls.h"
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

// A reduced page's table brought back to the page's pixels.
void ScaleTableBack(TableResult &table, int factor, int width, int height)
{
    ScaleBack(table.box.nLeft, table.box.nTop, table.box.nRight, table.box.nBottom, factor, width,
              height);
    for (std::vector<CellRecord> &row : table.rows)
        for (CellRecord &k : row)
            ScaleBack(k.nLeft, k.nTop, k.nRight, k.nBottom, factor, width, height);
}

// The analysis of `page`; `owned` is the page itself when the caller hands it over (it then
// becomes the erased page instead of being copied), or null.
void Analyse(const Bitmap &page, Bitmap *owned, const AnalysisSettings &settings,
             PageResult &result, Bitmap &erased)
{
    Bitmap reduced;
    result.factor = ReduceToFit(page, MAX_ANALYSED_SIDE, reduced);
    const Bitmap &analysed = result.factor > 1 ? reduced : page;
    result.analysedWidth = analysed.width;
    result.analysedHeight = analysed.height;
    // The library erases the rulings it finds from its page.
    Bitmap work;
    if (owned && result.factor == 1)
        work = std::move(*owned);
    else
        work = analysed;
    const int resolution = static_cast<int>(std::lround(result.ppm / result.factor));
    // The skew of a page that is not deskewed is that of the page analysed here; a deskewed
    // page had it measured before it was turned.
    const bool measureSkew = settings.measureSkew && !settings.deskew;
    LibraryFindTables(work, resolution, settings, result.tables,
                      measureSkew ? &result.deskew : nullptr);
    // The single block may come back with lines that make no cell (one lone rule, two rules that
    // nothing joins): the library reports it and erases its lines, but no table is there.
    result.tables.erase(std::remove_if(result.tables.begin(), result.tables.end(),
                                       [](const TableResult &table) {
                                           for (const std::vector<CellRecord> &row : table.rows)
                                               if (!row.empty())
                                                   return false;
                                           return true;
                                       }),
                        result.tables.end());
    if (result.factor > 1)
        for (TableResult &table : result.tables)
            ScaleTableBack(table, result.factor, page.width, page.height);
    if (result.factor == 1) {
        erased = std::move(work);
    } else {
        if (owned)
            erased = std::move(*owned);
        else
            erased = page;
        EraseReducedPixels(reduced, work, result.factor, erased);
    }
}
} // namespace

void AnalyzeTables(const Bitmap &page, const AnalysisSettings &settings, PageResult &result,
                   Bitmap &erased)
{
    Analyse(page, nullptr, settings, result, erased);
}

void AnalyzeTables(Bitmap &&page, const AnalysisSettings &settings, PageResult &result,
                   Bitmap &erased)
{
    Analyse(page, &page, settings, result, erased);
}
