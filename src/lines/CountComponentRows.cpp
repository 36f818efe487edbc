// Black pixels per row of one component inside a rectangle, from its run list alone: the image is
// not read, so ink of other components inside the same box does not count.
#include "lines/ProfileRuns.h"

int CountComponentRows(const CompRun *pRuns, ComponentRecord comp, FormRect rect, int *pnCounts)
{
    for (int r = 0; r <= rect.nBottom - rect.nTop; ++r)
        pnCounts[r] = 0;
    for (int k = 0; k < comp.nRunNum; ++k) {
        const CompRun &run = pRuns[k];
        if (run.nY < rect.nTop || run.nY > rect.nBottom)
            continue;
        if (run.nX2 < rect.nLeft || run.nX1 > rect.nRight)
            continue;
        const int x1 = run.nX1 > rect.nLeft ? run.nX1 : rect.nLeft;
        const int x2 = run.nX2 < rect.nRight ? run.nX2 : rect.nRight;
        // Indexed from the rectangle's top row, so that the counts never leave the rows asked for
        // (the callers pass the component's own box, where the two tops are the same).
        pnCounts[run.nY - rect.nTop] += x2 - x1 + 1;
    }
    return 1;
}
