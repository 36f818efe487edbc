// The exported structure functions of the compatibility layer: the one analysing road on the
// process-wide handle, handing out block 0's cells in a record of the caller's, and the record's
// release.
#include "context/FormAnalyzer.h"
#include "interface/Analyzer.h"
#include "interface/RecordCopy.h"

namespace {
// The record of the single block: the record itself, then its arrays (RecordCopy).
class StructureHandOut final : public HandOut {
  public:
    FormStructure *pForm = nullptr;

    int Build(const CFormAnalyzer &ctx, bool) override
    {
        pForm = static_cast<FormStructure *>(PlatformCalloc(1, sizeof(FormStructure)));
        if (pForm && FillBlockRecord(ctx, 0, pForm))
            return BUILT;
        PlatformFree(pForm); // FillBlockRecord leaves nothing of its own behind
        pForm = nullptr;
        return OUT_OF_MEMORY;
    }
    void Release() override
    {
        ReleaseRecordArrays(pForm);
        PlatformFree(pForm);
        pForm = nullptr;
    }
};
} // namespace

// A successful call also ends the life of the last cut-out, which belonged to the page it
// replaces.
extern "C" OSTRANE_API int OSTRANE_CALL GetFormStructure(unsigned char *pImage, int nWidth,
                                                         int nHeight, int nResolution,
                                                         FormStructure **ppForm)
{
    if (!ppForm)
        return 0;
    *ppForm = nullptr;
    if (!pImage || nWidth <= 0 || nHeight <= 0)
        return 0;
    ostrane_analyzer &legacy = LegacyAnalyzer();
    StructureHandOut handOut;
    const AnalysisRequest request{pImage, nWidth, nHeight, nResolution, true, false};
    if (!AnalyzeAndHandOut(request, handOut, &legacy.page))
        return 0;
    PlatformFree(legacy.pCut);
    legacy.pCut = nullptr;
    *ppForm = handOut.pForm;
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
