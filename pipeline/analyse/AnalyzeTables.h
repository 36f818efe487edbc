// A prepared page through the analysis: halved when too large for the library, analysed on a
// context of its own, and its tables brought back to the page's pixels.
#pragma once

#include "AnalysisSettings.h"
#include "Bitmap.h"
#include "PageResult.h"

// Finds the page's tables into `result` (coordinates in the page's pixels) and gives the page
// with their rulings erased. A page without tables gives no table and an unchanged copy.
// `result.ppm` must be settled (PreparePage does it); the factor and the analysed size are set.
// With settings.measureSkew on a page not to be deskewed, result.deskew gets the page's skew.
void AnalyzeTables(const Bitmap &page, const AnalysisSettings &settings, PageResult &result,
                   Bitmap &erased);
// The same for a page the caller has no more use for: it becomes the erased page, without a copy.
void AnalyzeTables(Bitmap &&page, const AnalysisSettings &settings, PageResult &result,
                   Bitmap &erased);
