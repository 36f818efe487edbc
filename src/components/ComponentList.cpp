// The two list operations on the component table. A record and its run list always move
// together; since the first n_nBlockNum entries are the table blocks, moving entries also moves
// block membership.
#include <cstring>

#include "context/FormAnalyzer.h"

// Exchanges entries i and j: all fields of the records and the two run-list pointers.
int CFormAnalyzer::SwapComponents(int i, int j)
{
    const ComponentRecord comp = n_pComps[i];
    n_pComps[i] = n_pComps[j];
    n_pComps[j] = comp;
    CompRun *pRuns = n_ppCompRuns[i];
    n_ppCompRuns[i] = n_ppCompRuns[j];
    n_ppCompRuns[j] = pRuns;
    return 1;
}

// Releases entry k's run list and closes the gap: later entries move down one place, in order.
// The arrays keep their allocated size. An index outside the table leaves it unchanged.
int CFormAnalyzer::DeleteComponent(int k)
{
    if (k < 0 || k >= n_nCompNum)
        return 1;
    PlatformFree(n_ppCompRuns[k]);
    const size_t nLater = static_cast<size_t>(n_nCompNum - k - 1);
    std::memmove(n_ppCompRuns + k, n_ppCompRuns + k + 1, nLater * sizeof(CompRun *));
    std::memmove(n_pComps + k, n_pComps + k + 1, nLater * sizeof(ComponentRecord));
    --n_nCompNum;
    return 1;
}
