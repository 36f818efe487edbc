// The main-component choice of the skew path: every component gets its width, the widest moves to
// entry 0, and it becomes the one block when it spans at least 32 mm. A narrower widest component
// leaves n_nBlockNum at 0, which is no failure here; the skew driver stops on it.
#include "context/FormAnalyzer.h"

int CFormAnalyzer::SelectMainComponent()
{
    if (n_nCompNum <= 0) {
        PlatformReport("Nothing in this image!");
        return 0;
    }
    for (int i = 0; i < n_nCompNum; ++i)
        n_pComps[i].nWidth = n_pComps[i].nRight - n_pComps[i].nLeft;
    // Strictly wider only: of equally wide components the one that stood first stays in front.
    for (int i = 1; i < n_nCompNum; ++i)
        if (n_pComps[0].nWidth < n_pComps[i].nWidth)
            SwapComponents(0, i);
    n_nBlockNum = n_pComps[0].nWidth >= MinMainWidth() ? 1 : 0;
    return 1;
}

// The same choice with the table left as it is: the first of the widest components, or -1 when
// there is none or it spans less than 32 mm.
int CFormAnalyzer::MainComponent() const
{
    int nMain = -1;
    for (int i = 0; i < n_nCompNum; ++i)
        if (nMain < 0 ||
            n_pComps[nMain].nRight - n_pComps[nMain].nLeft < n_pComps[i].nRight - n_pComps[i].nLeft)
            nMain = i;
    if (nMain < 0 ||
        n_pComps[nMain].nRight - n_pComps[nMain].nLeft < MinMainWidth())
        return -1;
    return nMain;
}

// A component of a band left out is no wider than that band's ink. The components read then hold
// the page's main component when every such component is narrower than the main one read (an
// equally wide one might stand before it), or, when none read spans 32 mm, narrower than that.
// A page of which nothing was read says "Nothing in this image!" only when it is empty.
bool CFormAnalyzer::SkewNeedsNoSkippedBand(int nSkippedWidth) const
{
    if (nSkippedWidth < 0)
        return true;
    if (n_nCompNum <= 0)
        return false;
    const int nMain = MainComponent();
    const int nWidth = nMain >= 0 ? n_pComps[nMain].nRight - n_pComps[nMain].nLeft
                                  : MinMainWidth();
    return nSkippedWidth < nWidth;
}
