// The run lists of the component table as the stages read them. The component pass leaves every
// list unwritten (see components/ComponentStore.h); the first read writes it from the store's
// chain, from the list's end back to its start, into the room its group set aside (a list of one
// run into its one-entry block), and from then on it is an ordinary list.
// A list the context did not get from its own pass (a test's, say) is always written already.
// Once every list of the pass has been written the store is given back, so that the stages after
// (line extraction's scratch above all) find the thread's block free again.
#include <algorithm>

#include "context/FormAnalyzer.h"

namespace {
// The row of store index nRun, given the row nNear of a run near it in the same list. Walking a
// list back, the next run lies in the same row or the one above, except where the list goes on
// with a component that joined it; there the row is searched for.
int RowOf(const ComponentStore &store, int nRun, int nNear)
{
    const int *pnStart = store.pnRowStart;
    if (nNear < store.nRows && pnStart[nNear] <= nRun && nRun < pnStart[nNear + 1])
        return nNear;
    if (nNear > 0 && nNear <= store.nRows && pnStart[nNear - 1] <= nRun && nRun < pnStart[nNear])
        return nNear - 1;
    // The last row whose first run is at or before nRun; empty rows before it start there too.
    return static_cast<int>(std::upper_bound(pnStart, pnStart + store.nRows + 1, nRun) - pnStart) -
           1;
}

// Writes the nRunNum runs that end at store index nLast, in list order, to pOut.
void WriteFromStore(const ComponentStore &store, int nLast, int nRunNum, CompRun *pOut)
{
    int r = nLast;
    int y = store.nRows; // no row yet: the first is searched for
    for (int k = nRunNum - 1; k >= 0; --k) {
        const size_t nRun = static_cast<size_t>(r);
        y = RowOf(store, r, y);
        pOut[k] = CompRun{store.pnEdges[2 * nRun], store.pnEdges[2 * nRun + 1] - 1, y};
        r = store.pnPrev[nRun];
    }
}

bool IsUnwritten(const ComponentStore &store, const CompRun *pRuns, int nRunNum)
{
    return pRuns && nRunNum > 0 && store.pBlock && pRuns[0].nX1 == UNWRITTEN_RUN_LIST;
}
} // namespace

CompRun *CFormAnalyzer::WriteRunList(CompRun *&pRuns, int nRunNum)
{
    if (!IsUnwritten(n_compStore, pRuns, nRunNum))
        return pRuns;
    const int nLast = pRuns[0].nX2;
    if (nRunNum > 1) {
        // The group set room aside for this list; the one-entry block goes back to it.
        CompRun *pList = static_cast<CompRun *>(PlatformTakeFromGroup(
            n_compStore.pLists, static_cast<size_t>(nRunNum) * sizeof(CompRun)));
        PlatformFree(pRuns);
        pRuns = pList;
    }
    WriteFromStore(n_compStore, nLast, nRunNum, pRuns);
    if (--n_compStore.nUnwritten == 0)
        ReleaseComponentStore();
    return pRuns;
}

void CFormAnalyzer::CopyRunList(const CompRun *pRuns, int nRunNum, CompRun *pOut) const
{
    if (IsUnwritten(n_compStore, pRuns, nRunNum)) {
        WriteFromStore(n_compStore, pRuns[0].nX2, nRunNum, pOut);
        return;
    }
    for (int k = 0; k < nRunNum; ++k)
        pOut[k] = pRuns[k];
}

void CFormAnalyzer::MoveRunList(CompRun *pRuns, int nRunNum, CompRun *pOut)
{
    const bool bUnwritten = IsUnwritten(n_compStore, pRuns, nRunNum);
    CopyRunList(pRuns, nRunNum, pOut);
    PlatformFree(pRuns);
    if (bUnwritten && --n_compStore.nUnwritten == 0)
        ReleaseComponentStore();
}

CompRun *CFormAnalyzer::ComponentRuns(int i)
{
    return WriteRunList(n_ppCompRuns[i], n_pComps[i].nRunNum);
}

// The store goes back to the thread with the table it was kept for, or once it has served.
void CFormAnalyzer::ReleaseComponentStore()
{
    PlatformCloseBlockGroup(n_compStore.pLists);
    PlatformReturnWorkBlock(n_compStore.pBlock, n_compStore.nBytes);
    n_compStore = ComponentStore{};
}
