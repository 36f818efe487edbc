// Joins component nSrc into component nDst: nDst's run list takes nSrc's runs after its own (not
// sorted; line extraction orders it), its box becomes the union of both, and entry nSrc leaves
// the component table, the later entries moving down one place. nDst must lie before nSrc (block
// selection always passes 0 and 1), so that nDst keeps its place.
#include <cstring>

#include "context/FormAnalyzer.h"

int CFormAnalyzer::MergeComponents(int nDst, int nSrc)
{
    ComponentRecord &dst = n_pComps[nDst];
    const ComponentRecord src = n_pComps[nSrc];

    // dst's list grows, so it is written first if no stage has read it yet.
    ComponentRuns(nDst);
    // A failed enlargement keeps dst's run list as it was, so the table stays whole for release.
    void *pGrown =
        PlatformRealloc(n_ppCompRuns[nDst], (dst.nRunNum + src.nRunNum) * sizeof(CompRun));
    if (!pGrown) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    CompRun *pRuns = static_cast<CompRun *>(pGrown);
    n_ppCompRuns[nDst] = pRuns;
    MoveRunList(n_ppCompRuns[nSrc], src.nRunNum, pRuns + dst.nRunNum); // and releases src's block
    dst.nRunNum += src.nRunNum;

    if (src.nLeft < dst.nLeft)
        dst.nLeft = src.nLeft;
    if (src.nTop < dst.nTop)
        dst.nTop = src.nTop;
    if (src.nRight > dst.nRight)
        dst.nRight = src.nRight;
    if (src.nBottom > dst.nBottom)
        dst.nBottom = src.nBottom;

    const int nAfter = n_nCompNum - 1 - nSrc;
    std::memmove(n_ppCompRuns + nSrc, n_ppCompRuns + nSrc + 1, nAfter * sizeof(CompRun *));
    std::memmove(n_pComps + nSrc, n_pComps + nSrc + 1, nAfter * sizeof(ComponentRecord));
    --n_nCompNum;
    return 1;
}
