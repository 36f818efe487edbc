// The exported skew function: the skew driver on a fresh context.
#include "context/FormAnalyzer.h"

extern "C" OSTRANE_API int OSTRANE_CALL GetFormSkew(const unsigned char *pImage, int nWidth,
                                                    int nHeight, int nResolution, int *pnScale,
                                                    int *pnSkew)
{
    if (!pImage || !pnScale || !pnSkew || nWidth <= 0 || nHeight <= 0)
        return 0;
    CFormAnalyzer ctx;
    return ctx.AnalyzeSkew(pImage, nWidth, nHeight, nResolution, pnScale, pnSkew);
}
