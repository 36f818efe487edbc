// The run lists of the component table as the stages read them. The component pass leaves every
// list block unwritten (see components/ComponentStore.h); the first read writes it from the
// store's chain, from the list's end back to its start, and from then on it is an ordinary list. A list the context did
// not get from its own pass (a test's, say) is always written already.
#include "context/FormAnalyzer.h"

CompRun *CFormAnalyzer::WriteRunList(CompRun *pRuns, int nRunNum) const
{
    if (!pRuns || nRunNum <= 0 || !n_compStore.pBlock || pRuns[0].nX1 != UNWRITTEN_RUN_LIST)
        return pRuns;
    const ComponentStore &store = n_compStore;
    int r = pRuns[0].nX2;
    for (int k = nRunNum - 1; k >= 0; --k) {
        const size_t nRun = static_cast<size_t>(r);
        pRuns[k] = CompRun{store.pnEdges[2 * nRun], store.pnEdges[2 * nRun + 1] - 1,
                           store.pnRow[nRun]};
        r = store.pnPrev[nRun];
    }
    return pRuns;
}

CompRun *CFormAnalyzer::ComponentRuns(int i)
{
    return WriteRunList(n_ppCompRuns[i], n_pComps[i].nRunNum);
}

// The store goes back to the thread with the table it was kept for.
void CFormAnalyzer::ReleaseComponentStore()
{
    PlatformReturnWorkBlock(n_compStore.pBlock, n_compStore.nBytes);
    n_compStore = ComponentStore{};
}
