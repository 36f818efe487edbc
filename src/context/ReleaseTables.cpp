// The release operations. Each tolerates a table that was never built, or was built only in
// part: a null top pointer or a null entry has nothing to walk.
#include "context/FormAnalyzer.h"

namespace {
// Frees a per-block table of per-row arrays, rows counted by the block's horizontal lines.
template <typename T>
void FreeRowTable(T ***&pppTable, int nBlockNum, const int *pnRowNum)
{
    if (!pppTable)
        return;
    for (int b = 0; b < nBlockNum; ++b) {
        if (!pppTable[b])
            continue;
        const int nRows = pnRowNum ? pnRowNum[b] : 0;
        for (int i = 0; i < nRows; ++i)
            PlatformFree(pppTable[b][i]);
        PlatformFree(pppTable[b]);
    }
    PlatformFree(pppTable);
    pppTable = nullptr;
}

// Frees a per-block table of count arrays.
void FreeCountTable(int **&ppnTable, int nBlockNum)
{
    if (!ppnTable)
        return;
    for (int b = 0; b < nBlockNum; ++b)
        PlatformFree(ppnTable[b]);
    PlatformFree(ppnTable);
    ppnTable = nullptr;
}
} // namespace

int CFormAnalyzer::FreeImage()
{
    if (n_hImage) {
        PlatformUnlockImageBlock(n_hImage);
        PlatformFreeImageBlock(n_hImage);
        n_hImage = nullptr;
    }
    n_pImage = nullptr; // a page read in place is the caller's
    return 1;
}

int CFormAnalyzer::FreeCrossPoints()
{
    FreeRowTable(n_pppCrossPoints, n_nBlockNum, n_pnHorLineNum);
    return 1;
}

int CFormAnalyzer::FreeRealCells()
{
    FreeRowTable(n_pppRealCells, n_nBlockNum, n_pnHorLineNum);
    FreeCountTable(n_ppnRealCellNum, n_nBlockNum);
    return 1;
}

int CFormAnalyzer::FreeRTFCells()
{
    FreeRowTable(n_pppRTFCells, n_nBlockNum, n_pnHorLineNum);
    FreeCountTable(n_ppnRTFCellNum, n_nBlockNum);
    return 1;
}

// n_nCompNum stays as it was: it counts the entries, and the tables are gone either way.
int CFormAnalyzer::FreeComponents()
{
    if (n_ppCompRuns) {
        for (int i = 0; i < n_nCompNum; ++i)
            PlatformFree(n_ppCompRuns[i]);
        PlatformFree(n_ppCompRuns);
        n_ppCompRuns = nullptr;
    }
    PlatformFree(n_pComps);
    n_pComps = nullptr;
    ReleaseComponentStore();
    return 1;
}

int CFormAnalyzer::FreeLines()
{
    FreeRowTable(n_pppHorLines, n_nBlockNum, n_pnHorLineNum);
    FreeCountTable(n_ppnHorSegNum, n_nBlockNum);
    PlatformFree(n_pnHorLineNum);
    n_pnHorLineNum = nullptr;
    FreeRowTable(n_pppVerLines, n_nBlockNum, n_pnVerLineNum);
    FreeCountTable(n_ppnVerSegNum, n_nBlockNum);
    PlatformFree(n_pnVerLineNum);
    n_pnVerLineNum = nullptr;
    return 1;
}
