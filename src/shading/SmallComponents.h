// The small components of the page, those that may be dots: an index sorted by their top rows,
// so that a stage finds the ones near a block by its rows instead of reading every component for
// every block (a page of many small tables has thousands of both).
#pragma once

#include <algorithm>

#include "context/FormAnalyzer.h"
#include "platform/Platform.h"

class SmallComponents {
public:
    SmallComponents() = default;
    SmallComponents(const SmallComponents &) = delete;
    SmallComponents &operator=(const SmallComponents &) = delete;
    ~SmallComponents() { PlatformFree(m_pIndex); }

    // Indexes the components after the blocks for which small(record) holds. False when memory
    // ran out.
    template <typename Small>
    bool Open(const CFormAnalyzer &ctx, Small small)
    {
        m_pComps = ctx.n_pComps;
        const int nCandidates = ctx.n_nCompNum - ctx.n_nBlockNum;
        m_pIndex = static_cast<int *>(
            PlatformMalloc(static_cast<size_t>(nCandidates > 0 ? nCandidates : 1) * sizeof(int)));
        if (!m_pIndex)
            return false;
        m_nCount = 0;
        for (int i = ctx.n_nBlockNum; i < ctx.n_nCompNum; ++i)
            if (small(ctx.n_pComps[i]))
                m_pIndex[m_nCount++] = i;
        const ComponentRecord *pComps = m_pComps;
        auto byTop = [pComps](int a, int b) {
            return pComps[a].nTop < pComps[b].nTop || (pComps[a].nTop == pComps[b].nTop && a < b);
        };
        // The component pass lists most components in the order of their top rows already.
        if (!std::is_sorted(m_pIndex, m_pIndex + m_nCount, byTop))
            std::sort(m_pIndex, m_pIndex + m_nCount, byTop);
        return true;
    }

    // Calls f(i) for every indexed component whose top row lies in nTop .. nBottom, in order of
    // their top rows.
    template <typename F>
    void ForEachFrom(int nTop, int nBottom, F f) const
    {
        const ComponentRecord *pComps = m_pComps;
        const int *p = std::lower_bound(m_pIndex, m_pIndex + m_nCount, nTop,
                                        [pComps](int i, int y) { return pComps[i].nTop < y; });
        for (; p < m_pIndex + m_nCount && m_pComps[*p].nTop <= nBottom; ++p)
            f(*p);
    }

private:
    const ComponentRecord *m_pComps = nullptr;
    int *m_pIndex = nullptr;
    int m_nCount = 0;
};
