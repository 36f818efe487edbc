/*
 * Turns a block's cell tables into arrays that belong to the caller's record, and frees them
 * again. Filling allocates every array before it copies any cell. A failure on the way and the
 * normal release both go through one helper, which is told how many rows hold blocks.
 */
#include "interface/RecordCopy.h"

#include <cstring>

namespace {
void ReleaseRows(FormStructure *pForm, int nRows)
{
    if (pForm->ppCells)
        for (int r = 0; r < nRows; ++r)
            PlatformFree(pForm->ppCells[r]);
    PlatformFree(pForm->ppCells);
    PlatformFree(pForm->pnCellNum);
    pForm->ppCells = nullptr;
    pForm->pnCellNum = nullptr;
}

bool HasCells(const CFormAnalyzer &ctx, int b)
{
    // The bound on b comes first because it guards the indexed reads after it. Absent cell tables
    // mean a block without cells, not an error.
    return b < ctx.n_nBlockNum && ctx.n_ppnRTFCellNum && ctx.n_pppRTFCells &&
           ctx.n_ppnRTFCellNum[b] && ctx.n_pppRTFCells[b];
}
} // namespace

int FillBlockRecord(const CFormAnalyzer &ctx, int b, FormStructure *pForm)
{
    const int nHor = ctx.n_pnHorLineNum ? ctx.n_pnHorLineNum[b] : 0;
    const int nVer = ctx.n_pnVerLineNum ? ctx.n_pnVerLineNum[b] : 0;
    // Rows lie between neighbouring lines: 4 horizontal and 3 vertical lines give 3 rows and 2
    // columns. No line or a single one gives 0.
    pForm->nRowNum = nHor > 0 ? nHor - 1 : 0;
    pForm->nColNum = nVer > 0 ? nVer - 1 : 0;
    pForm->pnCellNum = static_cast<int *>(PlatformCalloc(pForm->nRowNum, sizeof(int)));
    pForm->ppCells =
        static_cast<CellRecord **>(PlatformCalloc(pForm->nRowNum, sizeof(CellRecord *)));
    if (!pForm->pnCellNum || !pForm->ppCells) {
        ReleaseRows(pForm, 0);
        return 0;
    }
    const bool bHasCells = HasCells(ctx, b);
    for (int r = 0; r < pForm->nRowNum; ++r) {
        pForm->pnCellNum[r] = bHasCells ? ctx.n_ppnRTFCellNum[b][r] : 0;
        pForm->ppCells[r] =
            static_cast<CellRecord *>(PlatformMalloc(pForm->pnCellNum[r] * sizeof(CellRecord)));
        if (!pForm->ppCells[r]) {
            // Only rows 0 to r - 1 hold blocks at this point.
            ReleaseRows(pForm, r);
            return 0;
        }
    }
    for (int r = 0; r < pForm->nRowNum; ++r)
        if (pForm->pnCellNum[r] > 0)
            std::memcpy(pForm->ppCells[r], ctx.n_pppRTFCells[b][r],
                        pForm->pnCellNum[r] * sizeof(CellRecord));
    return 1;
}

void ReleaseRecordArrays(FormStructure *pForm)
{
    // Relies on nRowNum being as it was filled.
    ReleaseRows(pForm, pForm->nRowNum);
}

int CountBlockCells(const CFormAnalyzer &ctx, int b)
{
    if (!HasCells(ctx, b) || !ctx.n_pnHorLineNum)
        return 0;
    int n = 0;
    for (int r = 0; r + 1 < ctx.n_pnHorLineNum[b]; ++r)
        n += ctx.n_ppnRTFCellNum[b][r];
    return n;
}
