// One page made ready for the analysis: read and binarised, its resolution settled, measured for
// skew and turned level when asked.
#pragma once

#include <string>

#include "AnalysisSettings.h"
#include "Bitmap.h"
#include "PageResult.h"
#include "prepare/PageLoader.h"
#include "read/PagePlan.h"

// Skews up to this many degrees are left alone by --deskew: turning the page would move its
// pixels more than it would straighten its rules.
constexpr double MIN_DESKEW_DEGREES = 0.05;

// Above this skew the analysis of a page left as it is suffers: a rule across an A4 page at
// 300 dpi drifts by more than 20 pixels, a wide cell's rules by more than its outline, so that
// pieces of the rulings stay on the erased page and in the cells' cut-outs (on the sample form,
// about 4% of the ruling pixels at 0.5 degrees, 14% at 0.7). The program then suggests --deskew.
constexpr double HARMFUL_SKEW_DEGREES = 0.5;

// The resolutions the library analyses at, in pixels per metre (75 to 1200 dpi); it takes any
// other at 300 dpi. A file stating one outside them is taken at 300 dpi, and the page says so.
constexpr long MIN_ANALYSED_PPM = 2952;
constexpr long MAX_ANALYSED_PPM = 47244;
constexpr int MIN_ANALYSED_DPI = 75;
constexpr int MAX_ANALYSED_DPI = 1200;

// Reads the page and prepares it for the analysis (binarisation, resolution, skew, deskew).
// `page` is the page the outputs show. With settings.memory, the page's share is taken from it
// as soon as its header is read, and *pHeld says how much. Returns an empty string or the reason.
std::string PreparePage(const PageTask &task, const AnalysisSettings &settings, Bitmap &page,
                        PageResult &result, size_t *pHeld = nullptr);

// The same for a page already loaded (from a file, or binarised from pixels in memory): its
// resolution settled (`settings.dpi`, else the one `loaded` states, else 300 dpi), its skew
// measured and the page turned level when asked. `loaded.page` is moved into `page`.
void PrepareLoadedPage(LoadedPage &loaded, const AnalysisSettings &settings, Bitmap &page,
                       PageResult &result);

// The page's skew at `ppm` pixels per metre; a page above the library's size limit is measured
// halved, which leaves the slope of its rules as it was.
void MeasureSkew(const Bitmap &page, double ppm, DeskewResult &skew);

// A measured skew of value / scale put into `skew`, with its angle.
void SetSkew(int scale, int value, DeskewResult &skew);
