// Every table of the page: the exported pair, and the internal entry that programs analysing many
// pages at once use on their own threads. Both build the record the same way; the exported one
// also keeps the erased page for FormCellExtract.
#include <cstring>

#include "context/FormAnalyzer.h"
#include "interface/ModuleState.h"
#include "interface/PageTables.h"
#include "interface/RecordCopy.h"

namespace {
FormRect BlockBox(const CFormAnalyzer &ctx, int b)
{
    const ComponentRecord &c = ctx.n_pComps[b];
    return {c.nLeft, c.nTop, c.nRight, c.nBottom};
}

// Releases a record built in part: the first nFilled tables, then the arrays, then the record.
void ReleaseTables(FormTables *pTables, int nFilled)
{
    if (!pTables)
        return;
    for (int t = 0; t < nFilled; ++t)
        ReleaseRecordArrays(&pTables->pTables[t]);
    PlatformFree(pTables->pTables);
    PlatformFree(pTables->pBoxes);
    PlatformFree(pTables);
}

// Copies the chosen blocks into a new record: every block with a cell, or block 0 alone (with or
// without cells) for the single-block analysis. Null when memory ran out, nothing left allocated.
FormTables *BuildTables(const CFormAnalyzer &ctx, bool bSingleBlock)
{
    int nTables = 0;
    for (int b = 0; b < ctx.n_nBlockNum; ++b)
        if (bSingleBlock ? b == 0 : CountBlockCells(ctx, b) > 0)
            ++nTables;
    auto *pTables = static_cast<FormTables *>(PlatformCalloc(1, sizeof(FormTables)));
    if (!pTables)
        return nullptr;
    pTables->pTables = static_cast<FormStructure *>(PlatformCalloc(nTables, sizeof(FormStructure)));
    pTables->pBoxes = static_cast<FormRect *>(PlatformCalloc(nTables, sizeof(FormRect)));
    if (!pTables->pTables || !pTables->pBoxes) {
        ReleaseTables(pTables, 0);
        return nullptr;
    }
    for (int b = 0; b < ctx.n_nBlockNum && pTables->nTableNum < nTables; ++b) {
        if (!bSingleBlock && CountBlockCells(ctx, b) == 0)
            continue;
        const int t = pTables->nTableNum;
        if (!FillBlockRecord(ctx, b, &pTables->pTables[t])) {
            ReleaseTables(pTables, t);
            return nullptr;
        }
        pTables->pBoxes[t] = BlockBox(ctx, b);
        pTables->nTableNum = t + 1;
    }
    return pTables;
}

// The common road: analyse, obtain everything handed out (and the retained page's buffer when
// asked for) before the page changes, then erase the reported tables' lines.
int AnalyzeIntoTables(unsigned char *pImage, int nWidth, int nHeight, int nResolution,
                      bool bSingleBlock, bool bShadingFilter, FormTables **ppTables,
                      unsigned char **ppRetained)
{
    CFormAnalyzer ctx;
    ctx.n_bShadingFilter = !bSingleBlock && bShadingFilter;
    const int bDone = bSingleBlock ? ctx.AnalyzeStructure(pImage, nWidth, nHeight, nResolution)
                                   : ctx.AnalyzeTables(pImage, nWidth, nHeight, nResolution);
    if (!bDone)
        return 0;
    FormTables *pTables = BuildTables(ctx, bSingleBlock);
    if (pTables && pTables->nTableNum == 0) {
        ReleaseTables(pTables, 0); // blocks were found, but none held a cell
        return 0;
    }
    const size_t nPageBytes = static_cast<size_t>(nHeight) * ctx.n_nBytesPerLine;
    unsigned char *pRetained = nullptr;
    if (pTables && ppRetained)
        pRetained = TakeRetainedBlock(nPageBytes);
    if (!pTables || (ppRetained && !pRetained)) {
        PlatformReport("Not enough memory!");
        if (pTables)
            ReleaseTables(pTables, pTables->nTableNum);
        return 0;
    }

    if (bSingleBlock) {
        ctx.EraseLines(pImage, nWidth, nHeight);
    } else {
        for (int b = 0; b < ctx.n_nBlockNum; ++b)
            if (CountBlockCells(ctx, b) > 0)
                ctx.EraseBlockLines(b, pImage, nWidth, nHeight);
    }
    if (ppRetained) {
        std::memcpy(pRetained, pImage, nPageBytes);
        *ppRetained = pRetained;
    }
    *ppTables = pTables;
    return 1;
}
} // namespace

extern "C" OSTRANE_API int OSTRANE_CALL GetFormTables(unsigned char *pImage, int nWidth,
                                                      int nHeight, int nResolution,
                                                      FormTables **ppTables)
{
    if (!ppTables)
        return 0;
    *ppTables = nullptr;
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return 0;
    unsigned char *pRetained = nullptr;
    if (!AnalyzeIntoTables(pImage, nWidth, nHeight, nResolution, false, true, ppTables,
                           &pRetained))
        return 0;
    RetainFormImage(pRetained, nWidth, nHeight, (nWidth + 7) / 8);
    return 1;
}

extern "C" OSTRANE_API int OSTRANE_CALL FreeFormTables(FormTables **ppTables)
{
    if (!ppTables || !*ppTables)
        return 1;
    ReleaseTables(*ppTables, (*ppTables)->nTableNum);
    *ppTables = nullptr;
    return 1;
}

int AnalyzePageTables(unsigned char *pImage, int nWidth, int nHeight, int nResolution,
                      int bSingleBlock, int bShadingFilter, FormTables **ppTables)
{
    if (!ppTables)
        return 0;
    *ppTables = nullptr;
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return 0;
    return AnalyzeIntoTables(pImage, nWidth, nHeight, nResolution, bSingleBlock != 0,
                             bShadingFilter != 0, ppTables, nullptr);
}
