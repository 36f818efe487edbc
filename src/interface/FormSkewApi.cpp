// The skew functions: the skew driver on a fresh context, for the compatibility layer's
// GetFormSkew and for the handle's ostrane_skew, which also says why a page gave no estimate.
#include "context/FormAnalyzer.h"
#include "interface/Analyzer.h"

// Opens no CallScope, so reports follow whatever route the thread already has, and a refusal is a
// bare 0.
extern "C" OSTRANE_API int OSTRANE_CALL GetFormSkew(const unsigned char *pImage, int nWidth,
                                                    int nHeight, int nResolution, int *pnScale,
                                                    int *pnSkew)
{
    if (!pImage || !pnScale || !pnSkew || nWidth <= 0 || nHeight <= 0)
        return 0;
    CFormAnalyzer ctx;
    return ctx.AnalyzeSkew(pImage, nWidth, nHeight, nResolution, pnScale, pnSkew);
}

extern "C" OSTRANE_API int ostrane_skew(ostrane_analyzer *analyzer, const unsigned char *page,
                                        int width, int height, int *skew, int *scale)
{
    if (!analyzer)
        return OSTRANE_BAD_ARGUMENT;
    // Must come after the null check, because the constructor writes through the handle, and
    // before the other checks, so that their refusals are recorded on it.
    CallScope call(analyzer);
    if (!page || !skew || !scale)
        return call.Finish(OSTRANE_BAD_ARGUMENT, "the page or an out-pointer is NULL");
    if (width <= 0 || height <= 0)
        return call.Finish(OSTRANE_BAD_ARGUMENT,
                           "the page is %d x %d pixels: both sides must be 1 or more", width,
                           height);
    // A side exactly equal to the limit is accepted.
    if (width > OSTRANE_MAX_SIDE || height > OSTRANE_MAX_SIDE)
        return call.Finish(OSTRANE_PAGE_TOO_LARGE,
                           "the page is %d x %d pixels: sides above %d are refused", width, height,
                           OSTRANE_MAX_SIDE);
    CFormAnalyzer ctx;
    // AnalyzeSkew takes scale before skew, the reverse of this function's own parameters.
    if (ctx.AnalyzeSkew(page, width, height, analyzer->nResolution, scale, skew))
        return call.Finish(OSTRANE_OK);
    // A zero from AnalyzeSkew doesn't say why. Allocation failures are ruled out first; otherwise
    // a call short of memory would be blamed on a page without rulings.
    if (call.RanOutOfMemory())
        return call.Finish(OSTRANE_NO_MEMORY, "memory ran out while measuring the skew");
    // With no format given, the handle gets the sentence ostrane_errstr holds for this code.
    return call.Finish(OSTRANE_NO_RULING);
}
