// The library's internal entry for programs that analyse many pages at once (the command-line
// program, language bindings). Unlike the exported functions it touches no module state: every
// call works on a context of its own, so calls on different threads are independent.
#pragma once

#include "ostrane.h"

// A page's skew as GetFormSkew gives it: bMeasured 0 when nothing on the page is long enough.
struct PageSkew {
    int bMeasured = 0;
    int nScale = 0;
    int nSkew = 0;
};

// Analyses the page and erases the ruling lines of every table found from pImage. With
// bSingleBlock, the one block of GetFormStructure is analysed and reported as a single table
// (its box the block's box); otherwise every table of the page, in reading order, and with
// bShadingFilter dot textures (grey shading) and the writing inside them are not taken for
// rulings (the single block ignores it). Returns 1 and a new record in *ppTables (release it
// with FreeFormTables), or 0, null and the page unchanged. With pSkew, the page's skew is also
// estimated, on the components the analysis extracts, and set whatever the analysis finds: the
// same estimate as GetFormSkew's on the same page, without a second component pass.
int AnalyzePageTables(unsigned char *pImage, int nWidth, int nHeight, int nResolution,
                      int bSingleBlock, int bShadingFilter, FormTables **ppTables,
                      PageSkew *pSkew = nullptr);

// Cuts pRect out of a page (nBytesPerLine bytes a row) as FormCellExtract does: rows of whole
// bytes, the columns outside the rectangle white, the rectangle's left and right written back
// widened to the bytes' edges. On success *ppCell is a new block (release it with
// ReleaseCellImage). Returns 0 with a message for a rectangle outside the page or on exhaustion.
int CutCellImage(const unsigned char *pPage, int nWidth, int nHeight, int nBytesPerLine,
                 FormRect *pRect, unsigned char **ppCell);
void ReleaseCellImage(unsigned char *pCell);
