// The exported structure functions: the analysis on a fresh context, the copy of block 0's cells
// into the caller's record, and the record's release.
#include <cstring>

#include "context/FormAnalyzer.h"
#include "interface/ModuleState.h"
#include "interface/RecordCopy.h"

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
    auto *pForm = static_cast<FormStructure *>(PlatformCalloc(1, sizeof(FormStructure)));
    const size_t nPageBytes = static_cast<size_t>(nHeight) * ctx.n_nBytesPerLine;
    unsigned char *pRetained = nullptr;
    if (pForm && FillBlockRecord(ctx, 0, pForm))
        pRetained = TakeRetainedBlock(nPageBytes);
    if (!pRetained) {
        PlatformReport("Not enough memory!");
        if (pForm && pForm->pnCellNum)
            ReleaseRecordArrays(pForm);
        PlatformFree(pForm);
        return 0;
    }

    ctx.EraseLines(pImage, nWidth, nHeight);
    std::memcpy(pRetained, pImage, nPageBytes);
    RetainFormImage(pRetained, nWidth, nHeight, ctx.n_nBytesPerLine);
    *ppForm = pForm;
    return 1;
}

extern "C" OSTRANE_API int OSTRANE_CALL FreeFormStructure(FormStructure **ppForm)
{
    if (!ppForm || !*ppForm)
        return 1;
    ReleaseRecordArrays(*ppForm);
    PlatformFree(*ppForm);
    *ppForm = nullptr;
    return 1;
}
