// Every table of the page: the records of the chosen blocks, the compatibility layer's exported
// pair, and the internal entry that programs analysing many pages at once use on their own
// threads. All of them take the one analysing road; the exported one also keeps the erased page
// for FormCellExtract.
#include "context/FormAnalyzer.h"
#include "interface/Analyzer.h"
#include "interface/PageTables.h"
#include "interface/RecordCopy.h"

namespace {
FormRect BlockBox(const CFormAnalyzer &ctx, int b)
{
    const ComponentRecord &c = ctx.n_pComps[b];
    return {c.nLeft, c.nTop, c.nRight, c.nBottom};
}

class TablesHandOut final : public HandOut {
  public:
    FormTables *pTables = nullptr;

    int Build(const CFormAnalyzer &ctx, bool bSingleBlock) override
    {
        pTables = BuildTables(ctx, bSingleBlock);
        if (!pTables)
            return OUT_OF_MEMORY;
        if (pTables->nTableNum == 0) { // blocks were found, but none held a cell
            Release();
            return NOTHING;
        }
        return BUILT;
    }
    void Release() override
    {
        ReleaseTables(pTables, pTables->nTableNum);
        pTables = nullptr;
    }
};
} // namespace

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

extern "C" OSTRANE_API int OSTRANE_CALL GetFormTables(unsigned char *pImage, int nWidth,
                                                      int nHeight, int nResolution,
                                                      FormTables **ppTables)
{
    if (!ppTables)
        return 0;
    *ppTables = nullptr;
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return 0;
    ostrane_analyzer &legacy = LegacyAnalyzer();
    TablesHandOut handOut;
    const AnalysisRequest request{pImage, nWidth, nHeight, nResolution, false, true};
    if (!AnalyzeAndHandOut(request, handOut, &legacy.page))
        return 0;
    PlatformFree(legacy.pCut);
    legacy.pCut = nullptr;
    *ppTables = handOut.pTables;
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
                      int bSingleBlock, int bShadingFilter, FormTables **ppTables, PageSkew *pSkew)
{
    if (pSkew)
        *pSkew = PageSkew{};
    if (!ppTables)
        return 0;
    *ppTables = nullptr;
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return 0;
    TablesHandOut handOut;
    const AnalysisRequest request{
        pImage, nWidth, nHeight, nResolution, bSingleBlock != 0, bShadingFilter != 0, pSkew};
    if (!AnalyzeAndHandOut(request, handOut, nullptr))
        return 0;
    *ppTables = handOut.pTables;
    return 1;
}
