// Writing on a shaded ground: a grey printed or scanned in 1 bit is a texture of small dots, and
// the recogniser takes the dots for noise around every letter and reads nothing. Smoothed over a
// window about as wide as the texture's period, the ground becomes an even grey and the writing
// stays black; thresholded between the two, the writing comes back on white paper.
#pragma once

#include "Bitmap.h"

// True when most of the cell is covered by a dot texture rather than by white paper.
bool HasDotGround(const Bitmap &cell, int dpi);

// The cell with its dot texture removed: the writing on white.
Bitmap CleanDotGround(const Bitmap &cell, int dpi);
