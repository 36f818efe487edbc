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
// Rows of one band of the sweep's index; a band is never lower than the nearness distance.
constexpr int BAND_ROWS = 64;

// An item of the sweep entered in one band of rows: the band's entries are linked from its head.
struct BandEntry {
    int nItem;      // the candidate
    int nRight;     // right edge of its box when it was entered
    int nFirstBand; // the first band it was entered in
    int nNext;      // next entry of the band; -1 at the end
};

// A group at the start of a round, with its box, in the order of the sweep.
struct SweepItem {
    FormRect box;
    int nItem;
};

// Scratch arrays of the stage, from the library's allocator; released on every path.
struct Scratch {
    int *pnCand = nullptr;    // component index of each candidate
    int *pnParent = nullptr;  // union-find forest over the candidates
    int *pnOrder = nullptr;   // the groups that hold a table, in reading order
    int *pnGroupOf = nullptr; // per component, its group's place in the reading order, or -1
    FormRect *pBoxes = nullptr; // box of each group, at its root
    SweepItem *pItems = nullptr; // the groups of a round, sorted by left edge
    int *pnBandHead = nullptr;   // per band, its first entry; -1 when empty
    BandEntry *pEntries = nullptr;
    long nEntryCapacity = 0;
    ~Scratch()
    {
        PlatformFree(pnCand);
        PlatformFree(pnParent);
        PlatformFree(pnOrder);
        PlatformFree(pnGroupOf);
        PlatformFree(pBoxes);
        PlatformFree(pItems);
        PlatformFree(pnBandHead);
        PlatformFree(pEntries);
    }
};

// The rows the candidates cover, cut into bands.
struct BandLayout {
    int nTop;    // first row of band 0
    int nBottom; // last row any box reaches
    int nRows;   // rows per band
    int nCount;  // bands
    int BandOf(int y) const { return (std::min(std::max(y, nTop), nBottom) - nTop) / nRows; }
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

// One round of grouping over the current groups (the roots): sort by left edge and sweep. An
// item that has been passed stays entered in the bands of rows its box reaches within d, until
// an item further right than its box reaches within d comes by; each item is tested against the
// groups of the entries of its own rows only, so a round costs what the nearby boxes cost, not
// the number of boxes left of the item. A box grown in a round may come near a group it passed
// before, so the caller repeats rounds until one makes no union; a round without union has
// tested every pair of groups that come within d, and merging groups never moves two of them
// apart, so the groups come out the same whatever the order of the unions. Returns the number of
// unions made, or -1 when the entries can't be stored.
int GroupRound(Scratch &s, int nCand, int d, const BandLayout &bands)
{
    int nItems = 0;
    long nEntries = 0;
    for (int i = 0; i < nCand; ++i)
        if (s.pnParent[i] == i) {
            const FormRect &box = s.pBoxes[i];
            s.pItems[nItems++] = SweepItem{box, i};
            nEntries += bands.BandOf(box.nBottom + d) - bands.BandOf(box.nTop - d) + 1;
        }
    if (nEntries > s.nEntryCapacity) {
        void *pGrown =
            PlatformRealloc(s.pEntries, static_cast<size_t>(nEntries) * sizeof(BandEntry));
        if (!pGrown)
            return -1;
        s.pEntries = static_cast<BandEntry *>(pGrown);
        s.nEntryCapacity = nEntries;
    }
    std::sort(s.pItems, s.pItems + nItems, [](const SweepItem &a, const SweepItem &b) {
        return a.box.nLeft != b.box.nLeft ? a.box.nLeft < b.box.nLeft : a.nItem < b.nItem;
    });
    for (int g = 0; g < bands.nCount; ++g)
        s.pnBandHead[g] = -1;

    int nUnions = 0, nUsed = 0;
    for (int k = 0; k < nItems; ++k) {
        // The item is still a group of its own with its own box: nothing joins it before its turn.
        const int item = s.pItems[k].nItem;
        const FormRect box = s.pItems[k].box;
        int rb = item; // the item's root as its group takes others in
        const int nFirstBand = bands.BandOf(box.nTop);
        for (int g = nFirstBand; g <= bands.BandOf(box.nBottom); ++g) {
            int *pnLink = &s.pnBandHead[g];
            while (*pnLink >= 0) {
                BandEntry &e = s.pEntries[*pnLink];
                if (e.nRight + d < box.nLeft) {
                    *pnLink = e.nNext; // no later box (further right) can reach it either
                    continue;
                }
                pnLink = &e.nNext;
                // An entry in several of the item's bands is looked at in the first of them.
                if (g != std::max(e.nFirstBand, nFirstBand))
                    continue;
                const int ra = FindRoot(s.pnParent, e.nItem);
                if (ra != rb && ComeWithin(s.pBoxes[ra], s.pBoxes[rb], d)) {
                    // The group of the lower candidate index keeps the root.
                    const int root = std::min(ra, rb), child = std::max(ra, rb);
                    s.pnParent[child] = root;
                    s.pBoxes[root] = Union(s.pBoxes[root], s.pBoxes[child]);
                    rb = root;
                    ++nUnions;
                }
            }
        }
        const int nFirstEntered = bands.BandOf(box.nTop - d);
        for (int g = nFirstEntered; g <= bands.BandOf(box.nBottom + d); ++g) {
            s.pEntries[nUsed] = BandEntry{item, box.nRight, nFirstEntered, s.pnBandHead[g]};
            s.pnBandHead[g] = nUsed++;
        }
    }
    return nUnions;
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
    s.pItems = static_cast<SweepItem *>(PlatformMalloc(n_nCompNum * sizeof(SweepItem)));
    if (!s.pnCand || !s.pnParent || !s.pnOrder || !s.pnGroupOf || !s.pBoxes || !s.pItems) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    int nCand = 0;
    BandLayout bands = {0, 0, std::max(BAND_ROWS, n_nOneMM), 1};
    for (int i = 0; i < n_nCompNum; ++i)
        if (IsBlockCandidate(i)) {
            s.pnCand[nCand] = i;
            s.pnParent[nCand] = nCand;
            s.pBoxes[nCand] = BoxOf(n_pComps[i]);
            bands.nTop =
                nCand == 0 ? s.pBoxes[nCand].nTop : std::min(bands.nTop, s.pBoxes[nCand].nTop);
            bands.nBottom = nCand == 0 ? s.pBoxes[nCand].nBottom
                                       : std::max(bands.nBottom, s.pBoxes[nCand].nBottom);
            ++nCand;
        }
    bands.nCount = (bands.nBottom - bands.nTop) / bands.nRows + 1;
    s.pnBandHead = static_cast<int *>(PlatformMalloc(bands.nCount * sizeof(int)));
    if (!s.pnBandHead) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    int nUnions = 0;
    while ((nUnions = GroupRound(s, nCand, n_nOneMM, bands)) > 0) {
    }
    if (nUnions < 0) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    // Every candidate points straight at its root, so that the groups are read off in one step.
    for (int k = 0; k < nCand; ++k)
        s.pnParent[k] = FindRoot(s.pnParent, k);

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
