// Clearing a rectangle of a 1-bit page.
#pragma once

// Whitens columns nLeft..nRight of rows nTop..nBottom (inclusive) of a page nWidth pixels wide,
// leaving every other bit as it was. A rectangle reaching outside the page is clipped to it; one
// with nBottom < nTop or nRight < nLeft changes nothing. Returns 1, or 0 (after its message) when
// the scratch row can't be obtained.
int EraseRect(unsigned char *pImage, int nWidth, int nHeight, int nLeft, int nTop, int nRight,
              int nBottom);
