// One page made ready for the analysis: read and binarised, its resolution settled, measured for
// skew and turned level when asked.
#pragma once

#include <string>

#include "AnalysisSettings.h"
#include "Bitmap.h"
#include "PageResult.h"
#include "read/PagePlan.h"

// Skews up to this many degrees are left alone by --deskew: turning the page would move its
// pixels more than it would straighten its rules.
constexpr double MIN_DESKEW_DEGREES = 0.05;

// Reads the page and prepares it for the analysis (binarisation, resolution, skew, deskew).
// `page` is the page the outputs show. Returns an empty string or the reason.
std::string PreparePage(const PageTask &task, const AnalysisSettings &settings, Bitmap &page,
                        PageResult &result);
