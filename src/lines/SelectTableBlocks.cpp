// Block selection for tables: the candidates of block selection, grouped by nearness so that
// every ruled table of the page becomes a block of its own. A candidate whose box comes within
// 1 mm of a group's box joins it, and groups whose boxes come that near merge. Each group at
// least 8 mm wide and high is merged into one component, and those blocks are put in reading
// order (top, then left) at the front of the component table. The candidates of smaller groups,
// stray rules and underlines, stay in the table as ordinary components.
#include <algorithm>
#include <cstring>

#include "context/FormAnalyzer.h"

namespace {
// Scratch arrays of the stage, from the library's allocator; released on every path.
struct Scratch {
    int *pnCand = nullptr;    // component index of each candidate
    int *pnParent = nullptr;  // union-find forest over the candidates
    int *pnOrder = nullptr;   // items of a grouping round, sorted by left edge
    int *pnActive = nullptr;  // items of the sweep whose box can still reach the next one
    FormRect *pBoxes = nullptr; // box of each group, at its root
    ~Scratch()
    {
        PlatformFree(pnCand);
        PlatformFree(pnParent);
        PlatformFree(pnOrder);
        PlatformFree(pnActive);
        PlatformFree(pBoxes);
    }
};

int FindRoot(int *pnParent, int i)
{
    while (pnParent[i] != i) {
        pnParent[i] = pnParent[pnParent[i]];
        i = pnParent[i];
    }
    return i;
}

bool ComeWithin(const FormRect &a, const FormRect &b, int d)
{
    return a.nLeft <= b.nRight + d && b.nLeft <= a.nRight + d && a.nTop <= b.nBottom + d &&
           b.nTop <= a.nBottom + d;
}

FormRect Union(const FormRect &a, const FormRect &b)
{
    return {std::min(a.nLeft, b.nLeft), std::min(a.nTop, b.nTop), std::max(a.nRight, b.nRight),
            std::max(a.nBottom, b.nBottom)};
}

// One round of grouping over the current groups (the roots): sort by left edge and sweep, keeping
// the groups whose box still reaches within d of the next left edge. A box grown in a round may
// come near a group it passed before, so the caller repeats rounds until one makes no union.
// Returns the number of unions made.
int GroupRound(Scratch &s, int nCand, int d)
{
    int nItems = 0;
    for (int i = 0; i < nCand; ++i)
        if (s.pnParent[i] == i)
            s.pnOrder[nItems++] = i;
    std::sort(s.pnOrder, s.pnOrder + nItems, [&s](int a, int b) {
        return s.pBoxes[a].nLeft != s.pBoxes[b].nLeft ? s.pBoxes[a].nLeft < s.pBoxes[b].nLeft
                                                      : a < b;
    });
    int nUnions = 0, nActive = 0;
    for (int k = 0; k < nItems; ++k) {
        const int item = s.pnOrder[k];
        const FormRect &box = s.pBoxes[item];
        int nKept = 0;
        for (int a = 0; a < nActive; ++a) {
            const int other = s.pnActive[a];
            if (s.pBoxes[other].nRight + d < box.nLeft)
                continue; // no later box (further right) can reach it either
            s.pnActive[nKept++] = other;
        }
        nActive = nKept;
        for (int a = 0; a < nActive; ++a) {
            const int ra = FindRoot(s.pnParent, s.pnActive[a]);
            const int rb = FindRoot(s.pnParent, item);
            if (ra != rb && ComeWithin(s.pBoxes[ra], s.pBoxes[rb], d)) {
                // The group of the lower candidate index keeps the root, so results do not
                // depend on the order of the sweep.
                const int root = std::min(ra, rb), child = std::max(ra, rb);
                s.pnParent[child] = root;
                s.pBoxes[root] = Union(s.pBoxes[root], s.pBoxes[child]);
                ++nUnions;
            }
        }
        s.pnActive[nActive++] = item;
    }
    return nUnions;
}

FormRect BoxOf(const ComponentRecord &c)
{
    return {c.nLeft, c.nTop, c.nRight, c.nBottom};
}
} // namespace

int CFormAnalyzer::SelectTableBlocks()
{
    n_nBlockNum = 0;

    // Single pixels leave the table in one pass, the others keeping their order.
    int nKept = 0;
    for (int i = 0; i < n_nCompNum; ++i) {
        const ComponentRecord &c = n_pComps[i];
        if (c.nRight - c.nLeft < 1 && c.nBottom - c.nTop < 1) {
            PlatformFree(n_ppCompRuns[i]);
            continue;
        }
        n_pComps[nKept] = c;
        n_ppCompRuns[nKept] = n_ppCompRuns[i];
        ++nKept;
    }
    n_nCompNum = nKept;
    if (n_nCompNum == 0)
        return 1;

    Scratch s;
    s.pnCand = static_cast<int *>(PlatformMalloc(n_nCompNum * sizeof(int)));
    s.pnParent = static_cast<int *>(PlatformMalloc(n_nCompNum * sizeof(int)));
    s.pnOrder = static_cast<int *>(PlatformMalloc(n_nCompNum * sizeof(int)));
    s.pnActive = static_cast<int *>(PlatformMalloc(n_nCompNum * sizeof(int)));
    s.pBoxes = static_cast<FormRect *>(PlatformMalloc(n_nCompNum * sizeof(FormRect)));
    if (!s.pnCand || !s.pnParent || !s.pnOrder || !s.pnActive || !s.pBoxes) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    int nCand = 0;
    for (int i = 0; i < n_nCompNum; ++i)
        if (IsBlockCandidate(i)) {
            s.pnCand[nCand] = i;
            s.pnParent[nCand] = nCand;
            s.pBoxes[nCand] = BoxOf(n_pComps[i]);
            ++nCand;
        }
    while (GroupRound(s, nCand, n_nOneMM) > 0) {
    }

    // The groups large enough to hold a table, in reading order. pnOrder holds their roots.
    const int nMinSide = 2 * n_nFourMM;
    int nGroups = 0;
    for (int i = 0; i < nCand; ++i) {
        const FormRect &box = s.pBoxes[i];
        if (s.pnParent[i] == i && box.nRight - box.nLeft + 1 >= nMinSide &&
            box.nBottom - box.nTop + 1 >= nMinSide)
            s.pnOrder[nGroups++] = i;
    }
    std::sort(s.pnOrder, s.pnOrder + nGroups, [&s](int a, int b) {
        const FormRect &p = s.pBoxes[a], &q = s.pBoxes[b];
        if (p.nTop != q.nTop)
            return p.nTop < q.nTop;
        return p.nLeft != q.nLeft ? p.nLeft < q.nLeft : a < b;
    });
    if (nGroups == 0)
        return 1;

    // New order of the component table: the members of each block in turn (in their former
    // order), then every other component in its former order. pnActive maps a component to its
    // group's place in the reading order, or -1.
    int *pnGroupOf = s.pnActive;
    for (int i = 0; i < n_nCompNum; ++i)
        pnGroupOf[i] = -1;
    for (int g = 0; g < nGroups; ++g)
        s.pnParent[s.pnOrder[g]] = -(g + 1); // mark roots with their place (roots point to self)
    for (int k = 0; k < nCand; ++k) {
        int r = k;
        while (s.pnParent[r] >= 0 && s.pnParent[r] != r)
            r = s.pnParent[r];
        if (s.pnParent[r] < 0)
            pnGroupOf[s.pnCand[k]] = -s.pnParent[r] - 1;
    }
    auto *pComps = static_cast<ComponentRecord *>(PlatformMalloc(n_nCompNum * sizeof(ComponentRecord)));
    auto *ppRuns = static_cast<CompRun **>(PlatformMalloc(n_nCompNum * sizeof(CompRun *)));
    int *pnSize = s.pnCand; // members per group; the candidate list is no longer needed
    if (!pComps || !ppRuns) {
        PlatformFree(pComps);
        PlatformFree(ppRuns);
        PlatformReport("Not enough memory!");
        return 0;
    }
    for (int g = 0; g < nGroups; ++g)
        pnSize[g] = 0;
    for (int i = 0; i < n_nCompNum; ++i)
        if (pnGroupOf[i] >= 0)
            ++pnSize[pnGroupOf[i]];
    int *pnStart = s.pnOrder; // first place of each group in the new order
    for (int g = 0, at = 0; g < nGroups; ++g) {
        pnStart[g] = at;
        at += pnSize[g];
    }
    int nRest = 0;
    for (int g = 0; g < nGroups; ++g)
        nRest += pnSize[g];
    for (int i = 0, at = nRest; i < n_nCompNum; ++i) {
        const int g = pnGroupOf[i];
        const int place = g >= 0 ? pnStart[g]++ : at++;
        pComps[place] = n_pComps[i];
        ppRuns[place] = n_ppCompRuns[i];
    }
    std::memcpy(n_pComps, pComps, n_nCompNum * sizeof(ComponentRecord));
    std::memcpy(n_ppCompRuns, ppRuns, n_nCompNum * sizeof(CompRun *));
    PlatformFree(pComps);
    PlatformFree(ppRuns);

    // Group g now starts at place g, since every group before it is one component already.
    for (int g = 0; g < nGroups; ++g) {
        if (!MergeComponentRange(g, pnSize[g]))
            return 0;
        n_nBlockNum = g + 1;
    }
    return 1;
}

// Merges components nFirst + 1 .. nFirst + nCount - 1 into component nFirst: its run list takes
// theirs after its own, in order, its box becomes the union, and the merged entries leave the
// table with one move of the tail. A failed enlargement leaves the table as it was.
int CFormAnalyzer::MergeComponentRange(int nFirst, int nCount)
{
    if (nCount <= 1)
        return 1;
    ComponentRecord &dst = n_pComps[nFirst];
    int nRuns = 0;
    for (int k = 0; k < nCount; ++k)
        nRuns += n_pComps[nFirst + k].nRunNum;
    auto *pRuns = static_cast<CompRun *>(PlatformRealloc(n_ppCompRuns[nFirst], nRuns * sizeof(CompRun)));
    if (!pRuns) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    n_ppCompRuns[nFirst] = pRuns;
    int at = dst.nRunNum;
    for (int k = 1; k < nCount; ++k) {
        const ComponentRecord &src = n_pComps[nFirst + k];
        if (src.nRunNum > 0)
            std::memcpy(pRuns + at, n_ppCompRuns[nFirst + k], src.nRunNum * sizeof(CompRun));
        at += src.nRunNum;
        dst.nLeft = std::min(dst.nLeft, src.nLeft);
        dst.nTop = std::min(dst.nTop, src.nTop);
        dst.nRight = std::max(dst.nRight, src.nRight);
        dst.nBottom = std::max(dst.nBottom, src.nBottom);
        PlatformFree(n_ppCompRuns[nFirst + k]);
    }
    dst.nRunNum = nRuns;
    const int nTail = n_nCompNum - (nFirst + nCount);
    std::memmove(n_pComps + nFirst + 1, n_pComps + nFirst + nCount, nTail * sizeof(ComponentRecord));
    std::memmove(n_ppCompRuns + nFirst + 1, n_ppCompRuns + nFirst + nCount, nTail * sizeof(CompRun *));
    n_nCompNum -= nCount - 1;
    return 1;
}
