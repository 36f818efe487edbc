// The skew driver: set-up, component extraction (of the stretches of rows that can hold the main
// component), the main-component choice and the estimate, on this context, reading the caller's
// page where it is. The first step that says stop ends it with
// 0, and the caller's scale and skew are written only when every step went through.
#include "context/FormAnalyzer.h"
#include "interface/PageTables.h"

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
    // Only the stretches of rows that can hold a component of 32 mm are linked. When they held
    // none, the page had components (the ink left out) but none to measure.
    unsigned char abRead[MAX_PAGE_SIDE]; // the page is no taller, or it was refused
    const bool bLeftOut = MarkSkewBands(abRead);
    if (!ExtractComponentsInRows(abRead))
        return 0;
    if (n_nCompNum == 0 && bLeftOut)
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

// The estimate of AnalyzeSkew on components a table analysis has extracted from the same page,
// so that the page is not taken apart twice: the main component is brought to the front for the
// estimate, which reads entry 0 alone, and put back after, so that block selection finds the
// table as the component pass left it. Only the main component's run list is written early, as
// any later reader would write it. *pSkew says whether an estimate was made, and which.
void CFormAnalyzer::EstimateComponentSkew(PageSkew *pSkew)
{
    *pSkew = PageSkew{};
    if (n_nCompNum <= 0) {
        PlatformReport("Nothing in this image!"); // as the main-component choice says it
        return;
    }
    const int nMain = MainComponent();
    if (nMain < 0)
        return;
    SwapComponents(0, nMain);
    n_nSkew = 0;
    const int bEstimated = EstimateSkew();
    SwapComponents(0, nMain);
    if (bEstimated)
        *pSkew = PageSkew{1, SKEW_DENOMINATOR, n_nSkew};
}
