// The overlay: a picture of the page to check the analysis by eye. The page's remaining content
// is light grey, the ruling pixels the analysis erased are blue, each cell is outlined inside
// its borders with each side coloured by its kind of ruling (single green, double orange,
// thick-thin magenta, thin-thick purple, triple brown, dotted cyan, a border the analysis added
// red), and a cell with a diagonal stroke is tinted yellow and crossed by a black diagonal. A
// legend below the page (report/OverlayLegend.h) names the border colours; the rows above it are
// the page's, pixel for pixel of the reduced page.
#pragma once

#include <string>

#include "Bitmap.h"
#include "PageResult.h"

// `page` is the page as analysed, `erased` the same page with its rulings erased; `scale`
// (0 < scale <= 1) shrinks the picture, each pixel the mean colour of the pixels it covers.
std::string WriteOverlay(const std::string &path, const Bitmap &page, const Bitmap &erased,
                         const PageResult &result, double scale);
