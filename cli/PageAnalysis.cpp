/*
 * Turns one page task into results in two calls. PreparePage loads the page, settles its
 * resolution and, if asked, measures its skew and turns it straight; AnalyzeTables then finds the
 * tables on a copy, reduced when the page is too large, and hands back the erased page at full
 * size. PreparePage must run first, because AnalyzeTables divides the ppm it leaves in PageResult
 * by the reduction factor. Boxes and cells are in the coordinates of the prepared page, which
 * after a rotation are not those of the file.
 */
#include "PageAnalysis.h"

#include <algorithm>
#include <cmath>

#include "PageLoader.h"
#include "PageReduction.h"
#include "Rotation.h"
#include "interface/PageTables.h"
#include "ostrane.h"

namespace {
constexpr double METRES_PER_INCH = 0.0254;
constexpr int DEFAULT_DPI = 300;

// The option wins over the file, and the file over the default. Pixels per metre are kept
// unrounded: 300 dpi becomes 300 / 0.0254 = 11811.02.
void SettleResolution(const LoadedPage &loaded, const AnalysisSettings &settings,
                      PageResult &result)
{
    if (settings.dpi > 0) {
        result.ppm = settings.dpi / METRES_PER_INCH;
        result.dpiFrom = DpiSource::Option;
    } else if (loaded.ppmX > 0 || loaded.ppmY > 0) {
        // A page scanned at different resolutions across and down is taken at their mean.
        result.ppm = loaded.ppmX > 0 && loaded.ppmY > 0 ? (loaded.ppmX + loaded.ppmY) / 2
                                                        : std::max(loaded.ppmX, loaded.ppmY);
        result.dpiFrom = DpiSource::File;
    } else {
        result.ppm = DEFAULT_DPI / METRES_PER_INCH;
        result.dpiFrom = DpiSource::Default;
    }
    // Rounding matters here: a file that stores 11811 pixels per metre gives 299.9994, which
    // truncation would report as 299.
    result.dpi = static_cast<int>(std::lround(result.ppm * METRES_PER_INCH));
}

// The library measures pages up to its size limit; a larger one is measured halved, which
// leaves the slope of its rules as it was.
void MeasureSkew(const Bitmap &page, double ppm, DeskewResult &skew)
{
    Bitmap reduced;
    const int factor = ReduceToFit(page, MAX_ANALYSED_SIDE, reduced);
    const Bitmap &measured = factor > 1 ? reduced : page;
    int scale = 0, value = 0;
    // The resolution must shrink with the page: at factor 2, 23622 pixels per metre are passed as
    // 11811.
    skew.measured = GetFormSkew(measured.bits.data(), measured.width, measured.height,
                                static_cast<int>(std::lround(ppm / factor)), &scale, &value) != 0;
    // On failure the skew, scale and degrees keep the values they had, so callers must test
    // measured first.
    if (!skew.measured)
        return;
    skew.skew = value;
    skew.scale = scale;
    // The skew is a rise of value over a run of scale: 35 over 2000 is about 1.00 degrees.
    skew.degrees = std::atan2(static_cast<double>(value), scale) * 180 / M_PI;
}

// Scales a reduced page's rectangle back: pixel x of the reduced page covers pixels
// x * factor ... x * factor + factor - 1 of the page.
void ScaleBack(int &left, int &top, int &right, int &bottom, int factor, int width, int height)
{
    left *= factor;
    top *= factor;
    // The right and bottom edges are inclusive, so they move to the last pixel of their block: at
    // factor 2, right 14 becomes 29. On a page 29 pixels wide that lies outside, and the limit
    // brings it to 28.
    right = std::min(right * factor + factor - 1, width - 1);
    bottom = std::min(bottom * factor + factor - 1, height - 1);
}

// Copies everything by value, so the result stays valid after AnalyzeTables frees the library's
// tables.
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

// Returns an empty string on success and the error text otherwise. File and page numbers are
// filled in first, so a page that fails can still be named.
std::string PreparePage(const PageTask &task, const AnalysisSettings &settings, Bitmap &page,
                        PageResult &result)
{
    result.file = task.file;
    result.page = task.page + 1;
    result.pageCount = task.pageCount;
    if (!task.error.empty())
        return task.error;
    LoadedPage loaded;
    const std::string error =
        LoadPage(task.file, task.format, task.page, settings.threshold, loaded);
    if (!error.empty())
        return error;
    result.binarised = !loaded.bilevel;
    result.threshold = loaded.threshold;
    result.thresholdFromOption = settings.threshold > 0;
    SettleResolution(loaded, settings, result);
    page = std::move(loaded.page);
    result.deskew.requested = settings.deskew;
    // Measuring alone never changes the page; the rotation below also needs the deskew setting and
    // a slope above the minimum.
    if (settings.deskew || settings.measureSkew)
        MeasureSkew(page, result.ppm, result.deskew);
    if (settings.deskew && result.deskew.measured &&
        std::fabs(result.deskew.degrees) > MIN_DESKEW_DEGREES) {
        // The angle is negated to undo the slope and is in radians, while the degrees field keeps
        // the slope as measured before the turn.
        page = RotatePage(
            page, -std::atan2(static_cast<double>(result.deskew.skew), result.deskew.scale));
        result.deskew.rotated = true;
    }
    // Read after the rotation, so that the size matches the page handed to AnalyzeTables.
    result.width = page.width;
    result.height = page.height;
    return "";
}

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
    // When the analysis returns zero the table list gains nothing, but the erased page below is
    // still produced.
    if (AnalyzePageTables(work.bits.data(), work.width, work.height, resolution,
                          settings.singleBlock ? 1 : 0, settings.shadingFilter ? 1 : 0,
                          &tables)) {
        for (int t = 0; t < tables->nTableNum; ++t)
            result.tables.push_back(CopyTable(tables->pTables[t], tables->pBoxes[t], result.factor,
                                              page.width, page.height));
        FreeFormTables(&tables);
    }
    if (result.factor == 1) {
        erased = std::move(work);
    } else {
        // The reduced working page is too small to hand back, so the full page is copied and the
        // erasures are carried over from the reduced page before and after the analysis.
        erased = page;
        EraseReducedPixels(reduced, work, result.factor, erased);
    }
}
