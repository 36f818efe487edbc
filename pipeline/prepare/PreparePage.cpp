#include "prepare/PreparePage.h"

#include <algorithm>
#include <cmath>

#include "analyse/LibraryCalls.h"
#include "prepare/PageLoader.h"
#include "prepare/PageMemory.h"
#include "prepare/PageReduction.h"
#include "prepare/Rotation.h"

namespace {
constexpr double METRES_PER_INCH = 0.0254;
constexpr int DEFAULT_DPI = 300;
// Beyond this a stated resolution is named by the bound alone: no scanner comes near it, and the
// rounding to a whole number must not overflow.
constexpr double MAX_NAMED_DPI = 1e6;

// A stated resolution as the note names it: a tiny one is not "0 dpi", a huge one not a wrapped
// number.
std::string DpiText(double ppm)
{
    const double dpi = ppm * METRES_PER_INCH;
    if (dpi < 1)
        return "below 1 dpi";
    if (dpi > MAX_NAMED_DPI)
        return "above " + std::to_string(static_cast<long>(MAX_NAMED_DPI)) + " dpi";
    return std::to_string(std::lround(dpi)) + " dpi";
}

void SettleResolution(const LoadedPage &loaded, const AnalysisSettings &settings,
                      PageResult &result)
{
    // A page scanned at different resolutions across and down is taken at their mean.
    // A value that is not a finite positive number states nothing.
    const auto usable = [](double ppm) { return std::isfinite(ppm) && ppm > 0 ? ppm : 0.0; };
    const double x = usable(loaded.ppmX), y = usable(loaded.ppmY);
    const double stated = x > 0 && y > 0 ? (x + y) / 2 : std::max(x, y);
    // Compared as the whole number of pixels per metre it rounds to, without converting a value
    // far out of range to an integer.
    if (settings.dpi > 0) {
        result.ppm = settings.dpi / METRES_PER_INCH;
        result.dpiFrom = DpiSource::Option;
    } else if (stated >= MIN_ANALYSED_PPM - 0.5 && stated < MAX_ANALYSED_PPM + 0.5) {
        result.ppm = stated;
        result.dpiFrom = DpiSource::File;
    } else {
        // The library would take a resolution outside its range at 300 dpi without a word, so
        // the page is taken there openly, and the outputs say where the resolution came from.
        if (stated > 0)
            result.resolutionNote = "the file's resolution of " + DpiText(stated) +
                                    " is outside " + std::to_string(MIN_ANALYSED_DPI) + " to " +
                                    std::to_string(MAX_ANALYSED_DPI) +
                                    " dpi; the page is taken at 300 dpi";
        result.ppm = DEFAULT_DPI / METRES_PER_INCH;
        result.dpiFrom = DpiSource::Default;
    }
    result.dpi = static_cast<int>(std::lround(result.ppm * METRES_PER_INCH));
}

} // namespace

void MeasureSkew(const Bitmap &page, double ppm, DeskewResult &skew)
{
    Bitmap reduced;
    const int factor = ReduceToFit(page, MAX_ANALYSED_SIDE, reduced);
    const Bitmap &measured = factor > 1 ? reduced : page;
    int scale = 0, value = 0;
    skew.measured =
        LibraryMeasureSkew(measured, static_cast<int>(std::lround(ppm / factor)), scale, value);
    if (skew.measured)
        SetSkew(scale, value, skew);
}

void SetSkew(int scale, int value, DeskewResult &skew)
{
    skew.skew = value;
    skew.scale = scale;
    skew.degrees = std::atan2(static_cast<double>(value), scale) * 180 / M_PI;
}

std::string PreparePage(const PageTask &task, const AnalysisSettings &settings, Bitmap &page,
                        PageResult &result, size_t *pHeld)
{
    result.file = task.file;
    result.page = task.page + 1;
    result.pageCount = task.pageCount;
    if (!task.error.empty())
        return task.error;
    LoadedPage loaded;
    auto takeMemory = [&](const ImageHeader &header) {
        if (!settings.memory || !pHeld || *pHeld > 0)
            return;
        *pHeld = PageWorkingBytes(header);
        settings.memory->Take(*pHeld);
    };
    const std::string error = LoadPage(task.source, task.format, task.page, settings.threshold,
                                       loaded, settings.dpi > 0 ? settings.dpi : DEFAULT_PDF_DPI,
                                       takeMemory);
    if (!error.empty())
        return error;
    PrepareLoadedPage(loaded, settings, page, result);
    return "";
}

void PrepareLoadedPage(LoadedPage &loaded, const AnalysisSettings &settings, Bitmap &page,
                       PageResult &result)
{
    result.binarised = !loaded.bilevel;
    result.threshold = loaded.threshold;
    result.thresholdFromOption = settings.threshold > 0;
    SettleResolution(loaded, settings, result);
    page = std::move(loaded.page);
    result.deskew.requested = settings.deskew;
    if (settings.deskew || settings.measureSkew)
        MeasureSkew(page, result.ppm, result.deskew);
    if (settings.deskew && result.deskew.measured &&
        std::fabs(result.deskew.degrees) > MIN_DESKEW_DEGREES) {
        page = RotatePage(
            page, -std::atan2(static_cast<double>(result.deskew.skew), result.deskew.scale));
        result.deskew.rotated = true;
    }
    result.width = page.width;
    result.height = page.height;
}
