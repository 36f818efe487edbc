// Rotating a 1-bit page by a small angle with three shears (horizontal, vertical, horizontal),
// each a shift of whole rows or columns, so no pixel is interpolated and rules stay as thick as
// they were. The page keeps its size; what turns out of it is lost, what turns in is white.
#pragma once

#include "Bitmap.h"

// Rotates about the page's centre by `radians`, clockwise as the page is seen (rows growing
// downwards): a positive angle lowers the right end of a level rule.
Bitmap RotatePage(const Bitmap &page, double radians);
