// One page through the analysis: read and binarised, its resolution settled, measured for skew
// and turned level when asked, halved when too large for the library, analysed on a context of
// its own, and its tables brought back to the page's pixels.
#pragma once

#include <string>

#include "Bitmap.h"
#include "PagePlan.h"
#include "PageResult.h"

struct AnalysisSettings {
    int dpi = 0;       // --dpi; 0 when not given
    int threshold = 0; // --threshold; 0 for Otsu's
    bool deskew = false;
    bool measureSkew = false; // measure (and report) the skew even without deskewing
    bool singleBlock = false;
    bool shadingFilter = true; // --no-shading-filter turns it off
};

// Skews up to this many degrees are left alone by --deskew: turning the page would move its
// pixels more than it would straighten its rules.
constexpr double MIN_DESKEW_DEGREES = 0.05;

// Reads the page and prepares it for the analysis (binarisation, resolution, skew, deskew).
// `page` is the page the outputs show. Returns an empty string or the reason.
std::string PreparePage(const PageTask &task, const AnalysisSettings &settings, Bitmap &page,
                        PageResult &result);

// Finds the page's tables into `result` (coordinates in the page's pixels) and gives the page
// with their rulings erased. A page without tables gives no table and an unchanged copy.
void AnalyzeTables(const Bitmap &page, const AnalysisSettings &settings, PageResult &result,
                   Bitmap &erased);
