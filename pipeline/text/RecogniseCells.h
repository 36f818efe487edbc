// The text of every cell of a page's tables: each real cell (a cell spanning rows once, not per
// piece) cut whole out of the page with its rulings erased, cleaned of a shaded ground, and read
// by the calling thread's engine.
#pragma once

#include <string>

#include "Bitmap.h"
#include "PageResult.h"

// Fills `texts` of every table of `result` from `erased` (the page at result.dpi) and sets
// `hasText`. Returns an empty string or the reason (the language data missing).
std::string RecogniseCells(const Bitmap &erased, const std::string &language, PageResult &result);

// The inside of `rect` copied out of the page, clipped to it (empty when nothing is left).
Bitmap CellInside(const Bitmap &page, const FormRect &rect);
