// The exported structure functions: the analysis on a fresh context, the copy of block 0's cells
// into the caller's record, and the record's release.
#include <cstring>

#include "context/FormAnalyzer.h"
#include "interface/ModuleState.h"

namespace {
// Releases a record built in part: rows up to nRows, then the arrays, then the record.
void ReleaseRecord(FormStructure *pForm, int nRows)
{
    if (!pForm)
        return;
    if (pForm->ppCells)
        for (int r = 0; r < nRows; ++r)
            PlatformFree(pForm->ppCells[r]);
    PlatformFree(pForm->ppCells);
    PlatformFree(pForm->pnCellNum);
    PlatformFree(pForm);
}

// Copies the RTF cells of block 0 into a new record; null when memory ran out, with nothing
// left allocated. A block without horizontal lines gives a record with no rows.
FormStructure *BuildRecord(const CFormAnalyzer &ctx)
{
    auto *pForm = static_cast<FormStructure *>(PlatformCalloc(1, sizeof(FormStructure)));
    if (!pForm)
        return nullptr;
    const int nHor = ctx.n_pnHorLineNum ? ctx.n_pnHorLineNum[0] : 0;
    const int nVer = ctx.n_pnVerLineNum ? ctx.n_pnVerLineNum[0] : 0;
    pForm->nRowNum = nHor > 0 ? nHor - 1 : 0;
    pForm->nColNum = nVer > 0 ? nVer - 1 : 0;
    pForm->pnCellNum = static_cast<int *>(PlatformCalloc(pForm->nRowNum, sizeof(int)));
    pForm->ppCells = static_cast<CellRecord **>(PlatformCalloc(pForm->nRowNum, sizeof(CellRecord *)));
    if (!pForm->pnCellNum || !pForm->ppCells) {
        ReleaseRecord(pForm, 0);
        return nullptr;
    }
    const bool bHasCells = ctx.n_nBlockNum > 0 && ctx.n_ppnRTFCellNum && ctx.n_pppRTFCells;
    for (int r = 0; r < pForm->nRowNum; ++r) {
        pForm->pnCellNum[r] = bHasCells ? ctx.n_ppnRTFCellNum[0][r] : 0;
        pForm->ppCells[r] =
            static_cast<CellRecord *>(PlatformMalloc(pForm->pnCellNum[r] * sizeof(CellRecord)));
        if (!pForm->ppCells[r]) {
            ReleaseRecord(pForm, r);
            return nullptr;
        }
    }
    for (int r = 0; r < pForm->nRowNum; ++r)
        if (pForm->pnCellNum[r] > 0)
            std::memcpy(pForm->ppCells[r], ctx.n_pppRTFCells[0][r],
                        pForm->pnCellNum[r] * sizeof(CellRecord));
    return pForm;
}
} // namespace

// Runs the analysis, then obtains everything it hands out (the record, its arrays and the buffer
// of the retained page) before the caller's page is erased, so that a result of 0 always means an
// untouched page. Only then are the lines erased and the erased page kept for FormCellExtract.
extern "C" OSTRANE_API int OSTRANE_CALL GetFormStructure(unsigned char *pImage, int nWidth,
                                                         int nHeight, int nResolution,
                                                         FormStructure **ppForm)
{
    if (!ppForm)
        return 0;
    *ppForm = nullptr;
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return 0;

    CFormAnalyzer ctx;
    if (!ctx.AnalyzeStructure(pImage, nWidth, nHeight, nResolution))
        return 0;
    FormStructure *pForm = BuildRecord(ctx);
    const size_t nPageBytes = static_cast<size_t>(nHeight) * ctx.n_nBytesPerLine;
    auto *pRetained = pForm ? static_cast<unsigned char *>(PlatformMalloc(nPageBytes)) : nullptr;
    if (!pRetained) {
        PlatformReport("Not enough memory!");
        if (pForm)
            ReleaseRecord(pForm, pForm->nRowNum);
        return 0;
    }

    ctx.EraseLines(pImage, nWidth, nHeight);
    std::memcpy(pRetained, pImage, nPageBytes);
    ReleaseModuleImages();
    n_pFormImage = pRetained;
    n_nFormWidth = nWidth;
    n_nFormHeight = nHeight;
    n_nFormBytesPerLine = ctx.n_nBytesPerLine;
    *ppForm = pForm;
    return 1;
}

extern "C" OSTRANE_API int OSTRANE_CALL FreeFormStructure(FormStructure **ppForm)
{
    if (!ppForm || !*ppForm)
        return 1;
    ReleaseRecord(*ppForm, (*ppForm)->nRowNum);
    *ppForm = nullptr;
    return 1;
}
