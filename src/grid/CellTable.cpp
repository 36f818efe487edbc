// Allocation of a cell table: rows of room for one cell per vertical line, indexed by the
// horizontal line a row's cells begin on.
#include "grid/CellTable.h"

namespace {
// A negative count becomes 0 here; cast directly, -1 would turn into the largest size_t and ask
// for an impossible block.
size_t CountOf(int n)
{
    return n > 0 ? static_cast<size_t>(n) : 0;
}
} // namespace

// The release counts rows by n_pnHorLineNum again, so a table must be freed before FreeLines or
// any change to the line counts.
int AllocCellTable(CFormAnalyzer &ctx, CellRecord ***&pppCells, int **&ppnCounts,
                   const CellTableTexts &texts)
{
    const int nBlocks = ctx.n_nBlockNum;
    // The old pointer is overwritten unfreed, so an earlier table has to be released first.
    pppCells = static_cast<CellRecord ***>(PlatformCalloc(CountOf(nBlocks), sizeof(CellRecord **)));
    if (!pppCells) {
        PlatformReport(texts.pszBlocks);
        return 0;
    }
    ppnCounts = static_cast<int **>(PlatformCalloc(CountOf(nBlocks), sizeof(int *)));
    if (!ppnCounts) {
        PlatformReport(texts.pszCounts);
        return 0;
    }
    for (int b = 0; b < nBlocks; ++b) {
        const int nRows = ctx.n_pnHorLineNum[b];
        CellRecord **ppRows =
            static_cast<CellRecord **>(PlatformCalloc(CountOf(nRows), sizeof(CellRecord *)));
        if (!ppRows) {
            PlatformReport(texts.pszRowPointers);
            return 0;
        }
        // Attached before its rows exist, so a failing row leaves the earlier ones reachable.
        pppCells[b] = ppRows;
        for (int i = 0; i < nRows; ++i) {
            // With 4 horizontal and 3 vertical lines this gives 4 rows of 3 cells, though the
            // lines enclose only 3 by 2.
            ppRows[i] = static_cast<CellRecord *>(
                PlatformCalloc(CountOf(ctx.n_pnVerLineNum[b]), sizeof(CellRecord)));
            if (!ppRows[i]) {
                PlatformReport(texts.pszRow);
                return 0;
            }
        }
        ppnCounts[b] = static_cast<int *>(PlatformCalloc(CountOf(nRows), sizeof(int)));
        if (!ppnCounts[b]) {
            PlatformReport(texts.pszBlockCounts);
            return 0;
        }
    }
    return 1;
}
