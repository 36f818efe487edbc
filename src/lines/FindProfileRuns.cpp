// Cuts a profile into runs of non-empty entries. Gaps of at most four empty entries are bridged,
// so a ruling with small breaks stays one segment while a real interruption splits it.
#include "lines/ProfileRuns.h"

int FindProfileRuns(const int *pProfile, int n, ProfileRange *pRuns, int *pnCount)
{
    int nCount = 0;
    int i = 0;
    while (i < n) {
        if (pProfile[i] <= 0) {
            ++i;
            continue;
        }
        const int nFirst = i;
        while (i + 1 < n && pProfile[i + 1] > 0)
            ++i;
        // Joining as each run is found gives the same ranges as a left-to-right merge pass.
        if (nCount > 0 && nFirst - pRuns[nCount - 1].nLast <= PROFILE_RUN_JOIN_DISTANCE) {
            pRuns[nCount - 1].nLast = i;
        } else {
            pRuns[nCount].nFirst = nFirst;
            pRuns[nCount].nLast = i;
            ++nCount;
        }
        ++i;
    }
    *pnCount = nCount;
    return 1;
}
