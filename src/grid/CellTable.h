// Allocation of a per-block, per-row table of CellRecords, shared by the real and the RTF cells.
#pragma once

#include "context/FormAnalyzer.h"

// The texts reported when each level of a cell table can't be obtained.
struct CellTableTexts {
    const char *pszBlocks;      // the per-block array of row tables
    const char *pszCounts;      // the per-block array of count arrays
    const char *pszRowPointers; // a block's row pointers
    const char *pszRow;         // a row of CellRecords
    const char *pszBlockCounts; // a block's counts
};

// Builds, zero-filled, one row table per block with n_pnHorLineNum[b] rows of room for
// n_pnVerLineNum[b] cells each, and one count per row. Returns 1, or 0 after reporting the first
// allocation that failed; whatever was obtained stays in place (row-pointer arrays are zero-filled
// before their rows are obtained, later blocks keep null entries), so the release can walk it.
int AllocCellTable(CFormAnalyzer &ctx, CellRecord ***&pppCells, int **&ppnCounts,
                   const CellTableTexts &texts);
