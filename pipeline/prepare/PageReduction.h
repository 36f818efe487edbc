// Pages larger than the library takes are halved until they fit: a pixel of the half page is
// black when any of its 2 x 2 source pixels is, so that rules one pixel thin survive.
#pragma once

#include "Bitmap.h"

// The largest side the library analyses.
constexpr int MAX_ANALYSED_SIDE = 10000;

// The page halved: (width + 1) / 2 x (height + 1) / 2 pixels.
Bitmap HalvePage(const Bitmap &page);

// Halves `page` into `reduced` until neither side exceeds maxSide and returns the factor, a
// power of 2. A page that fits is not copied: the factor is 1 and `reduced` stays empty.
int ReduceToFit(const Bitmap &page, int maxSide, Bitmap &reduced);

// Carries the erasure done on a reduced page back to the page it came from: every factor x
// factor block whose reduced pixel was black in `before` and is white in `after` is cleared.
void EraseReducedPixels(const Bitmap &before, const Bitmap &after, int factor, Bitmap &page);
