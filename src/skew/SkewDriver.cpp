// The skew driver: set-up, component extraction, the main-component choice and the estimate, on
// this context, reading the caller's page where it is. The first step that says stop ends it with
// 0, and the caller's scale and skew are written only when every step went through.
#include "context/FormAnalyzer.h"

namespace {
// The skew is handed out as n_nSkew over this fixed denominator.
constexpr int SKEW_DENOMINATOR = 2000;
} // namespace

int CFormAnalyzer::AnalyzeSkew(const unsigned char *pImage, int nWidth, int nHeight,
                               int nResolution, int *pnScale, int *pnSkew)
{
    if (!pImage || !pnScale || !pnSkew)
        return 0;
    // Nothing here writes to the page, so the stages read the caller's page itself. A refused size
    // ends the call quietly.
    if (!ReadPageInPlace(pImage, nWidth, nHeight, nResolution))
        return 0;
    if (!ExtractComponents())
        return 0;
    if (!SelectMainComponent())
        return 0;
    // The widest component spans less than 32 mm: nothing long enough to measure.
    if (n_nBlockNum == 0)
        return 0;
    n_nSkew = 0;
    if (!EstimateSkew())
        return 0;
    *pnScale = SKEW_DENOMINATOR;
    *pnSkew = n_nSkew;
    return 1;
}
