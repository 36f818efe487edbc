// Block selection for tables: the candidates of block selection, grouped by nearness so that
// every ruled table of the page becomes a block of its own. A candidate whose box comes within
// 1 mm of a group's box joins it, and groups whose boxes come that near merge. Each group at
// least 8 mm wide and high is merged into one component, and those blocks are put in reading
// order (top, then left) at the front of the component table. The candidates of smaller groups,
// stray rules and underlines, stay in the table as ordinary components.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "context/FormAnalyzer.h"

namespace {
// The live groups of the sweep are kept in a segment tree over the distinct rows that candidate
// boxes start or end on: a group is entered in the nodes that cover its rows exactly (at most
// two a level), each node holding its groups in a heap ordered by right edge, and each node
// knowing the largest right edge entered anywhere below it. The groups that come within d of a
// box to the right of every group's left edge are then those entered at a node that meets the
// box's rows (widened by d) whose right edge reaches the box's left edge less d: every such
// group is taken from the heaps, and every node or subtree whose largest right edge falls short
// is passed over, so a search costs the depth of the tree for each group it finds.
//
// A group that leaves the tree (it joins another) leaves its other entries behind; they are
// recognised by their serial number, which is no longer the group's own, and dropped when a
// search meets them. Each entry is thus taken once, and the whole grouping costs N log^2 N for N
// candidates, whatever the arrangement of the boxes.

// An entry of a node's heap (a leftist heap, linked by index into one pool).
struct HeapEntry {
    int nRight;  // the group's right edge when it was entered
    int nGroup;  // the group's root
    int nSerial; // the serial number of the entry, the group's own while the group is live
    int nRank;   // length of the shortest path to an empty child, plus one
    int nChild[2];
};

// Scratch arrays of the stage, from the library's allocator; released on every path.
struct Scratch {
    int *pnCand = nullptr;    // component index of each candidate
    int *pnParent = nullptr;  // union-find forest over the candidates
    int *pnOrder = nullptr;   // the groups that hold a table, in reading order
    int *pnGroupOf = nullptr; // per component, its group's place in the reading order, or -1
    FormRect *pBoxes = nullptr; // box of each group, at its root
    uint64_t *pnSweep = nullptr; // the candidates in the order of the sweep (see GroupCandidates)
    int *pnRows = nullptr;       // the distinct top and bottom rows of the boxes, ascending
    int *pnReach = nullptr;      // per row, the first and last row within d of it (as leaves)
    int *pnLeaves = nullptr;     // per root, the leaves of its box's top and bottom rows
    int *pnSerial = nullptr;     // per root, the serial of its live entries; -1 while not entered
    int *pnFound = nullptr;      // the groups a search found
    int *pnHeap = nullptr;       // per tree node, its heap's first entry; -1 when empty
    int *pnMaxRight = nullptr;   // per tree node, the largest right edge entered in its subtree
    HeapEntry *pEntries = nullptr;
    int nEntryCapacity = 0;
    int nEntries = 0;
    int nFree = -1; // entries taken from the heaps, linked by nChild[0], to be used again
    ~Scratch()
    {
        PlatformFree(pnCand);
        PlatformFree(pnParent);
        PlatformFree(pnOrder);
        PlatformFree(pnGroupOf);
        PlatformFree(pBoxes);
        PlatformFree(pnSweep);
        PlatformFree(pnRows);
        PlatformFree(pnReach);
        PlatformFree(pnLeaves);
        PlatformFree(pnSerial);
        PlatformFree(pnFound);
        PlatformFree(pnHeap);
        PlatformFree(pnMaxRight);
        PlatformFree(pEntries);
    }
};

constexpr int NO_RIGHT = INT_MIN; // the largest right edge of an empty subtree

int FindRoot(int *pnParent, int i)
{
    while (pnParent[i] != i) {
        pnParent[i] = pnParent[pnParent[i]];
        i = pnParent[i];
    }
    return i;
}

bool SameBox(const FormRect &a, const FormRect &b)
{
    return a.nLeft == b.nLeft && a.nTop == b.nTop && a.nRight == b.nRight && a.nBottom == b.nBottom;
}

FormRect Union(const FormRect &a, const FormRect &b)
{
    return {std::min(a.nLeft, b.nLeft), std::min(a.nTop, b.nTop), std::max(a.nRight, b.nRight),
            std::max(a.nBottom, b.nBottom)};
}

// The segment tree of the sweep: a perfect binary tree over nLeaves leaves, the distinct rows in
// ascending order and unused leaves after them. Node 1 is the root, node k has the children 2k
// and 2k + 1, and leaf i is node nLeaves + i.
class GroupTree {
public:
    GroupTree(Scratch &s, int nLeaves) : m_s(s), m_nLeaves(nLeaves) {}

    // Enters the group of root g, which covers the leaves nFirst .. nLast and reaches the column
    // nRight, with the serial nSerial. False when the entries can't be stored.
    bool Enter(int g, int nFirst, int nLast, int nRight, int nSerial)
    {
        const int l = nFirst + m_nLeaves, r = nLast + m_nLeaves;
        for (int a = l, b = r + 1; a < b; a >>= 1, b >>= 1) {
            if ((a & 1) && !Push(a++, g, nRight, nSerial))
                return false;
            if ((b & 1) && !Push(--b, g, nRight, nSerial))
                return false;
        }
        for (int a = l >> 1, b = r >> 1; a >= 1; a >>= 1, b >>= 1) {
            Refresh(a);
            Refresh(b);
        }
        return true;
    }

    // Takes every live group entered on the leaves nFirst .. nLast whose right edge is at least
    // nMinRight out of the tree, appending its root to pnFound; returns how many. The groups
    // entered there are those of the nodes that cover a part of the leaves (each met through
    // its subtree's largest right edge) and those of the nodes above them, which cover the
    // first or the last leaf.
    int Take(int nFirst, int nLast, int nMinRight)
    {
        m_nFound = 0;
        if (m_s.pnMaxRight[1] < nMinRight)
            return 0;
        const int l = nFirst + m_nLeaves, r = nLast + m_nLeaves;
        for (int a = l, b = r + 1; a < b; a >>= 1, b >>= 1) {
            if (a & 1)
                TakeBelow(a++, nMinRight);
            if (b & 1)
                TakeBelow(--b, nMinRight);
        }
        for (int a = l >> 1, b = r >> 1; a >= 1; a >>= 1, b >>= 1) {
            TakeAt(a, nMinRight);
            TakeAt(b, nMinRight);
        }
        for (int a = l >> 1, b = r >> 1; a >= 1; a >>= 1, b >>= 1) {
            Refresh(a);
            Refresh(b);
        }
        return m_nFound;
    }

private:
    int Rank(int e) const { return e < 0 ? 0 : m_s.pEntries[e].nRank; }
    int Right(int e) const { return e < 0 ? NO_RIGHT : m_s.pEntries[e].nRight; }

    // The leftist heap holding the entries of both heaps; the right spines are O(log n) long.
    int Meld(int a, int b)
    {
        if (a < 0)
            return b;
        if (b < 0)
            return a;
        if (m_s.pEntries[a].nRight < m_s.pEntries[b].nRight)
            std::swap(a, b);
        HeapEntry &top = m_s.pEntries[a];
        top.nChild[1] = Meld(top.nChild[1], b);
        if (Rank(top.nChild[0]) < Rank(top.nChild[1]))
            std::swap(top.nChild[0], top.nChild[1]);
        top.nRank = Rank(top.nChild[1]) + 1;
        return a;
    }

    bool Push(int node, int g, int nRight, int nSerial)
    {
        int e = m_s.nFree;
        if (e >= 0) {
            m_s.nFree = m_s.pEntries[e].nChild[0];
        } else {
            if (m_s.nEntries == m_s.nEntryCapacity) {
                if (m_s.nEntryCapacity > INT_MAX / 2)
                    return false;
                const int nGrown = m_s.nEntryCapacity < 1024 ? 1024 : 2 * m_s.nEntryCapacity;
                void *pGrown =
                    PlatformRealloc(m_s.pEntries, static_cast<size_t>(nGrown) * sizeof(HeapEntry));
                if (!pGrown)
                    return false;
                m_s.pEntries = static_cast<HeapEntry *>(pGrown);
                m_s.nEntryCapacity = nGrown;
            }
            e = m_s.nEntries++;
        }
        m_s.pEntries[e] = HeapEntry{nRight, g, nSerial, 1, {-1, -1}};
        m_s.pnHeap[node] = Meld(m_s.pnHeap[node], e);
        m_s.pnMaxRight[node] = std::max(m_s.pnMaxRight[node], nRight);
        return true;
    }

    // Takes the entries of the node's own heap that reach nMinRight; the live ones are found.
    void TakeAt(int node, int nMinRight)
    {
        int &nHeap = m_s.pnHeap[node];
        while (nHeap >= 0 && m_s.pEntries[nHeap].nRight >= nMinRight) {
            const int e = nHeap;
            HeapEntry &entry = m_s.pEntries[e];
            if (m_s.pnSerial[entry.nGroup] == entry.nSerial) {
                m_s.pnSerial[entry.nGroup] = -1; // its other entries are left behind
                m_s.pnFound[m_nFound++] = entry.nGroup;
            }
            nHeap = Meld(entry.nChild[0], entry.nChild[1]);
            entry.nChild[0] = m_s.nFree;
            m_s.nFree = e;
        }
    }

    // The same for the node and every node below it, entering only subtrees that hold a reach.
    void TakeBelow(int node, int nMinRight)
    {
        if (m_s.pnMaxRight[node] < nMinRight)
            return;
        TakeAt(node, nMinRight);
        if (node < m_nLeaves) {
            TakeBelow(2 * node, nMinRight);
            TakeBelow(2 * node + 1, nMinRight);
        }
        Refresh(node);
    }

    void Refresh(int node)
    {
        int nMax = Right(m_s.pnHeap[node]);
        if (node < m_nLeaves)
            nMax = std::max(nMax, std::max(m_s.pnMaxRight[2 * node], m_s.pnMaxRight[2 * node + 1]));
        m_s.pnMaxRight[node] = nMax;
    }

    Scratch &m_s;
    int m_nLeaves;
    int m_nFound = 0;
};

// Groups the nCand candidates: groups merge while any two of their boxes come within d. The
// candidates are taken in the order of their left edges, so every group in the tree starts left
// of the one being formed, which ends right of it: of the four conditions of coming within d,
// one holds by itself, and the tree's search tests the other three. The group being formed takes
// in every group found, and is searched for again with its grown box until nothing more is found;
// then no group in the tree comes within d of another, and the groups are those of merging in
// any order (merging never moves two groups apart). The group of the lower candidate index keeps
// the root. Returns false when the memory runs out.
bool GroupCandidates(Scratch &s, int nCand, int d)
{
    int nRows = 0;
    for (int i = 0; i < nCand; ++i) {
        s.pnRows[nRows++] = s.pBoxes[i].nTop;
        s.pnRows[nRows++] = s.pBoxes[i].nBottom;
        // Left edge (its sign bit flipped, so that the unsigned order is the signed one), then
        // index.
        const uint32_t nLeftKey = static_cast<uint32_t>(s.pBoxes[i].nLeft) ^ 0x80000000u;
        s.pnSweep[i] = static_cast<uint64_t>(nLeftKey) << 32 | static_cast<uint32_t>(i);
        s.pnSerial[i] = -1;
    }
    std::sort(s.pnRows, s.pnRows + nRows);
    nRows = static_cast<int>(std::unique(s.pnRows, s.pnRows + nRows) - s.pnRows);
    int nLeaves = 1;
    while (nLeaves < nRows)
        nLeaves *= 2;
    s.pnHeap = static_cast<int *>(PlatformMalloc(2 * nLeaves * sizeof(int)));
    s.pnMaxRight = static_cast<int *>(PlatformMalloc(2 * nLeaves * sizeof(int)));
    if (!s.pnHeap || !s.pnMaxRight)
        return false;
    for (int k = 0; k < 2 * nLeaves; ++k) {
        s.pnHeap[k] = -1;
        s.pnMaxRight[k] = NO_RIGHT;
    }
    // Per leaf, the leaves whose rows lie within d of its row (pnReach: first, then last), and
    // per root, the leaves of its box's top and bottom rows (pnLeaves: top, then bottom).
    for (int i = 0, first = 0, last = 0; i < nRows; ++i) {
        while (s.pnRows[first] < s.pnRows[i] - d)
            ++first;
        while (last + 1 < nRows && s.pnRows[last + 1] <= s.pnRows[i] + d)
            ++last;
        s.pnReach[2 * i] = first;
        s.pnReach[2 * i + 1] = last;
    }
    auto leafOf = [&s, nRows](int y) {
        return static_cast<int>(std::lower_bound(s.pnRows, s.pnRows + nRows, y) - s.pnRows);
    };
    for (int i = 0; i < nCand; ++i) {
        s.pnLeaves[2 * i] = leafOf(s.pBoxes[i].nTop);
        s.pnLeaves[2 * i + 1] = leafOf(s.pBoxes[i].nBottom);
    }
    std::sort(s.pnSweep, s.pnSweep + nCand);

    GroupTree tree(s, nLeaves);
    for (int k = 0; k < nCand; ++k) {
        int g = static_cast<int>(s.pnSweep[k] & 0xFFFFFFFFu); // a group of its own until now
        for (bool bGrown = true; bGrown;) {
            const int nFound = tree.Take(s.pnReach[2 * s.pnLeaves[2 * g]],
                                         s.pnReach[2 * s.pnLeaves[2 * g + 1] + 1],
                                         s.pBoxes[g].nLeft - d);
            // When the merged box is that of a group found, nothing else comes within d of it:
            // no group in the tree came within d of that group. Otherwise it is searched again.
            FormRect merged = s.pBoxes[g];
            for (int f = 0; f < nFound; ++f)
                merged = Union(merged, s.pBoxes[s.pnFound[f]]);
            bGrown = nFound > 0;
            for (int f = 0; f < nFound; ++f) {
                const int h = s.pnFound[f];
                bGrown = bGrown && !SameBox(s.pBoxes[h], merged);
                const int root = std::min(g, h), child = std::max(g, h);
                s.pnParent[child] = root;
                s.pnLeaves[2 * root] = std::min(s.pnLeaves[2 * g], s.pnLeaves[2 * h]);
                s.pnLeaves[2 * root + 1] = std::max(s.pnLeaves[2 * g + 1], s.pnLeaves[2 * h + 1]);
                g = root;
            }
            s.pBoxes[g] = merged;
        }
        s.pnSerial[g] = k;
        if (!tree.Enter(g, s.pnLeaves[2 * g], s.pnLeaves[2 * g + 1], s.pBoxes[g].nRight, k))
            return false;
    }
    return true;
}

// Gathers the run lists of the nCount entries into the first one's, in their order, and makes
// its box the union of theirs; the other lists are released (their entries are left for the
// caller to close up). A failed enlargement changes nothing.
bool GatherRuns(CFormAnalyzer &ctx, ComponentRecord *pComps, CompRun **ppRuns, int nCount)
{
    if (nCount <= 1)
        return true;
    ComponentRecord &dst = pComps[0];
    ctx.WriteRunList(ppRuns[0], dst.nRunNum); // the list that grows must be written first
    int nRuns = 0;
    for (int k = 0; k < nCount; ++k)
        nRuns += pComps[k].nRunNum;
    auto *pRuns = static_cast<CompRun *>(PlatformRealloc(ppRuns[0], nRuns * sizeof(CompRun)));
    if (!pRuns)
        return false;
    ppRuns[0] = pRuns;
    int at = dst.nRunNum;
    for (int k = 1; k < nCount; ++k) {
        const ComponentRecord &src = pComps[k];
        ctx.MoveRunList(ppRuns[k], src.nRunNum, pRuns + at);
        at += src.nRunNum;
        dst.nLeft = std::min(dst.nLeft, src.nLeft);
        dst.nTop = std::min(dst.nTop, src.nTop);
        dst.nRight = std::max(dst.nRight, src.nRight);
        dst.nBottom = std::max(dst.nBottom, src.nBottom);
    }
    dst.nRunNum = nRuns;
    return true;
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
    s.pnGroupOf = static_cast<int *>(PlatformMalloc(n_nCompNum * sizeof(int)));
    s.pBoxes = static_cast<FormRect *>(PlatformMalloc(n_nCompNum * sizeof(FormRect)));
    s.pnSweep = static_cast<uint64_t *>(PlatformMalloc(n_nCompNum * sizeof(uint64_t)));
    if (!s.pnCand || !s.pnParent || !s.pnOrder || !s.pnGroupOf || !s.pBoxes || !s.pnSweep) {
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
    s.pnRows = static_cast<int *>(PlatformMalloc((2 * nCand + 1) * sizeof(int)));
    s.pnReach = static_cast<int *>(PlatformMalloc((4 * nCand + 1) * sizeof(int)));
    s.pnLeaves = static_cast<int *>(PlatformMalloc((2 * nCand + 1) * sizeof(int)));
    s.pnSerial = static_cast<int *>(PlatformMalloc((nCand + 1) * sizeof(int)));
    s.pnFound = static_cast<int *>(PlatformMalloc((nCand + 1) * sizeof(int)));
    if (!s.pnRows || !s.pnReach || !s.pnLeaves || !s.pnSerial || !s.pnFound || !GroupCandidates(s, nCand, n_nOneMM)) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    // Every candidate points straight at its root, so that the groups are read off in one step.
    for (int k = 0; k < nCand; ++k)
        s.pnParent[k] = FindRoot(s.pnParent, k);

    // The groups large enough to hold a table, in reading order. pnOrder holds their roots.
    const int nMinSide = MinTableSide();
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
    // order), then every other component in its former order. pnGroupOf maps a component to its
    // group's place in the reading order, or -1.
    int *pnGroupOf = s.pnGroupOf;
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

    // Each group is merged into one block at place g, in turn, and the table written back once:
    // the same table as merging each group where it stands and closing its gap, without moving
    // the table's tail once per group. When memory runs out, the blocks merged so far stand
    // first and everything not yet merged follows in the new order, as a valid table.
    const int nTotal = n_nCompNum;
    int nDone = 0; // places of the new order written back
    int nPlaced = 0;
    bool bMerged = true;
    for (int g = 0; g < nGroups; ++g) {
        const int nFirst = pnStart[g] - pnSize[g];
        if (!GatherRuns(*this, pComps + nFirst, ppRuns + nFirst, pnSize[g])) {
            bMerged = false;
            break;
        }
        n_pComps[nPlaced] = pComps[nFirst];
        n_ppCompRuns[nPlaced] = ppRuns[nFirst];
        ++nPlaced;
        nDone = nFirst + pnSize[g];
    }
    for (int i = nDone; i < nTotal; ++i) {
        n_pComps[nPlaced + i - nDone] = pComps[i];
        n_ppCompRuns[nPlaced + i - nDone] = ppRuns[i];
    }
    n_nCompNum = nPlaced + nTotal - nDone;
    n_nBlockNum = nPlaced;
    PlatformFree(pComps);
    PlatformFree(ppRuns);
    if (!bMerged) {
        PlatformReport("Not enough memory!");
        return 0;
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
    if (!GatherRuns(*this, n_pComps + nFirst, n_ppCompRuns + nFirst, nCount)) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    const int nTail = n_nCompNum - (nFirst + nCount);
    std::memmove(n_pComps + nFirst + 1, n_pComps + nFirst + nCount, nTail * sizeof(ComponentRecord));
    std::memmove(n_ppCompRuns + nFirst + 1, n_ppCompRuns + nFirst + nCount, nTail * sizeof(CompRun *));
    n_nCompNum -= nCount - 1;
    return 1;
}
