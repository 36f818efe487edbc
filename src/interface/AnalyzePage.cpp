// The one road of every analysing entry: the handle's ostrane_analyze, the compatibility layer's
// GetFormStructure and GetFormTables, and the internal per-call entry. What differs between them
// is only what they hand out and whether the erased page is kept; the order of work is this one.
#include <cstring>

#include "context/FormAnalyzer.h"
#include "interface/Analyzer.h"
#include "interface/RecordCopy.h"

// Everything handed out (the records, then the retained page's block) is obtained before the
// caller's page changes, so that a result of 0 always means an untouched page. Only then are the
// lines of the reported tables erased: every block for the single block, the blocks that made a
// table otherwise (a stray rule that belongs to no table stays on the page).
int AnalyzeAndHandOut(const AnalysisRequest &rq, HandOut &handOut, RetainedPage *pKeep)
{
    CFormAnalyzer ctx;
    ctx.n_bShadingFilter = !rq.bSingleBlock && rq.bShadingFilter;
    ctx.n_pSkew = rq.pSkew;
    const int bDone = rq.bSingleBlock
                          ? ctx.AnalyzeStructure(rq.pImage, rq.nWidth, rq.nHeight, rq.nResolution)
                          : ctx.AnalyzeTables(rq.pImage, rq.nWidth, rq.nHeight, rq.nResolution);
    if (!bDone)
        return 0;
    const int built = handOut.Build(ctx, rq.bSingleBlock);
    if (built == HandOut::NOTHING)
        return 0;
    const size_t nPageBytes = static_cast<size_t>(rq.nHeight) * ctx.n_nBytesPerLine;
    unsigned char *pRetained = nullptr;
    if (built == HandOut::BUILT && pKeep)
        pRetained = TakeRetainedBlock(pKeep, nPageBytes);
    if (built != HandOut::BUILT || (pKeep && !pRetained)) {
        PlatformReport("Not enough memory!");
        if (built == HandOut::BUILT)
            handOut.Release();
        return 0;
    }

    if (rq.bSingleBlock) {
        ctx.EraseLines(rq.pImage, rq.nWidth, rq.nHeight);
    } else {
        for (int b = 0; b < ctx.n_nBlockNum; ++b)
            if (CountBlockCells(ctx, b) > 0)
                ctx.EraseBlockLines(b, rq.pImage, rq.nWidth, rq.nHeight);
    }
    if (pKeep) {
        std::memcpy(pRetained, rq.pImage, nPageBytes);
        KeepPage(pKeep, pRetained, rq.nWidth, rq.nHeight, ctx.n_nBytesPerLine);
    }
    return 1;
}
