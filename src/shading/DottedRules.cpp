// Dotted and dashed rules. A row of dots or dashes along one line, with white on both sides, is
// a rule that someone drew on purpose (a fill-in line, a separator), not shading: shading fills
// an area in both directions, so dots lie beside the row as well as along it. Such a rule is
// kept in the shading mode and reported as LINE_DOTTED.
//
// Dashes long enough to pass the dot filter come out of line extraction as segments that the
// solid test would drop; IsDotted...Segment tells which of them are dotted rules. Dots do not
// reach the line tables at all (the filter removes them, and they are too small to join a
// block), so AddDottedRules finds them among the page's small components: a chain of them along
// one row or column becomes a line of the block it lies in.
#include <algorithm>
#include <cstdlib>

#include "context/FormAnalyzer.h"
#include "platform/Platform.h"
#include "shading/PageWords.h"
#include "shading/SmallComponents.h"
#include "verify/Projection.h"

namespace {

// The pieces of a dotted rule follow each other within this distance, in millimetres: dots and
// dashes are drawn about a millimetre apart, words and letters are not so regular.
constexpr double MAX_PIECE_GAP_MM = 2.0;
// A dotted rule is at most this thick, in millimetres.
constexpr double MAX_DOTTED_THICKNESS_MM = 1.0;
// The white on both sides of a dotted rule: this many millimetres (and at least two pixels)
// clear of ink but for a twentieth of the rule's length, room for a pen stroke that touches it
// or a dotted rule that crosses it (shading leaves a sixth and more there).
constexpr double SIDE_MM = 0.5;
constexpr int SIDE_INK_SHARE = 20;
// A chain of dots is a rule from this many dots and a length of two rule lengths (8 mm) on.
constexpr int MIN_DOTS = 5;

int Millimetres(const CFormAnalyzer &ctx, double mm)
{
    return static_cast<int>(mm * ctx.n_nOneMM + 0.5);
}

// Black pixels of the page as it is in the inclusive rectangle, clipped to the page.
int PageBlack(CFormAnalyzer &ctx, int l, int t, int r, int b)
{
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, ctx.n_nWidth - 1);
    b = std::min(b, ctx.n_nHeight - 1);
    if (l > r || t > b)
        return 0;
    ProjectRows(l, t, r + 1, b + 1, ctx.n_wProfile, ctx.n_nImgWidth, ctx.n_nImgHeight,
                ctx.n_pImage);
    int n = 0;
    for (int i = 0; i <= b - t; ++i)
        n += ctx.n_wProfile[i];
    return n;
}

// How deep the white on each long side of a dotted rule reaches.
int SideWhiteDepth(const CFormAnalyzer &ctx)
{
    return std::max(2, Millimetres(ctx, SIDE_MM));
}

// The ink of the page in a side band of a rule of block k, less what the rulings that cross it
// bring: a dotted rule between two vertical rules has their ink on both sides. bHor: the band is
// a band of rows l .. r, t .. b beside a horizontal rule, crossed by vertical lines. Only the
// block's own lines can cross a rule inside it.
int SideInk(CFormAnalyzer &ctx, int k, bool bHor, int l, int t, int r, int b)
{
    int nInk = PageBlack(ctx, l, t, r, b);
    {
        LineSegment **ppLines = bHor ? ctx.n_pppVerLines[k] : ctx.n_pppHorLines[k];
        const int *pnSegs = bHor ? ctx.n_ppnVerSegNum[k] : ctx.n_ppnHorSegNum[k];
        const int nLines = bHor ? ctx.n_pnVerLineNum[k] : ctx.n_pnHorLineNum[k];
        for (int j = 0; j < nLines; ++j)
            for (int i = 0; i < pnSegs[j]; ++i) {
                const LineSegment &s = ppLines[j][i];
                const int cl = std::max(l, s.nX1 - 1), cr = std::min(r, s.nX2 + 1);
                const int ct = std::max(t, s.nY1 - 1), cb = std::min(b, s.nY2 + 1);
                if (cl <= cr && ct <= cb)
                    nInk -= PageBlack(ctx, cl, ct, cr, cb);
            }
    }
    return nInk;
}

// Whether the bands just outside the rule's two long sides are white.
bool HorSidesWhite(CFormAnalyzer &ctx, int k, int x1, int y1, int x2, int y2)
{
    const int d = SideWhiteDepth(ctx);
    const int nInk = SideInk(ctx, k, true, x1, y1 - d, x2, y1 - 1) +
                     SideInk(ctx, k, true, x1, y2 + 1, x2, y2 + d);
    return nInk * SIDE_INK_SHARE <= x2 - x1 + 1;
}

bool VerSidesWhite(CFormAnalyzer &ctx, int k, int x1, int y1, int x2, int y2)
{
    const int d = SideWhiteDepth(ctx);
    const int nInk = SideInk(ctx, k, false, x1 - d, y1, x1 - 1, y2) +
                     SideInk(ctx, k, false, x2 + 1, y1, x2 + d, y2);
    return nInk * SIDE_INK_SHARE <= y2 - y1 + 1;
}

// Whether the positions nFirst .. nLast along a rule, inked where inked(p), make pieces shorter
// than a solid rule that follow each other closely: at least three of them, no gap wider than
// MAX_PIECE_GAP_MM, none of them as long as nSolid.
template <typename Inked>
bool IsRowOfPieces(int nFirst, int nLast, int nMaxGap, int nSolid, Inked inked)
{
    int nPieces = 0, nRun = 0, nGap = 0;
    bool bStarted = false;
    for (int p = nFirst; p <= nLast; ++p) {
        if (inked(p)) {
            if (nRun == 0) {
                if (bStarted && nGap > nMaxGap)
                    return false;
                ++nPieces;
            }
            bStarted = true;
            nGap = 0;
            if (++nRun >= nSolid)
                return false;
        } else {
            nRun = 0;
            ++nGap;
        }
    }
    return nPieces >= 3;
}

// Whether column x holds ink in rows y1 .. y2, asked for x from left to right: the rows are
// read a word at a time, OR-ed together, and each word serves the 64 columns in it.
class RowInked {
public:
    RowInked(const CFormAnalyzer &ctx, int y1, int y2) : m_ctx(ctx), m_nY1(y1), m_nY2(y2) {}
    bool operator()(int x)
    {
        if (x >> 6 != m_nWord) {
            m_nWord = x >> 6;
            m_nInk = 0;
            for (int y = m_nY1; y <= m_nY2; ++y)
                m_nInk |=
                    LoadRowWord(m_ctx.n_pImage + static_cast<size_t>(y) * m_ctx.n_nBytesPerLine,
                                m_ctx.n_nBytesPerLine, m_nWord * 8);
        }
        return (m_nInk >> (63 - (x & 63))) & 1;
    }

private:
    const CFormAnalyzer &m_ctx;
    int m_nY1, m_nY2;
    int m_nWord = -1;
    uint64_t m_nInk = 0;
};

// Whether row y holds ink in columns x1 .. x2, read a word at a time.
bool ColumnInked(const CFormAnalyzer &ctx, int y, int x1, int x2)
{
    const unsigned char *row = ctx.n_pImage + static_cast<size_t>(y) * ctx.n_nBytesPerLine;
    for (int w = x1 >> 6; w <= x2 >> 6; ++w) {
        uint64_t ink = LoadRowWord(row, ctx.n_nBytesPerLine, w * 8);
        if (w == x1 >> 6)
            ink &= FromBit(x1 & 63);
        if (w == x2 >> 6)
            ink &= ~0ull << (63 - (x2 & 63));
        if (ink)
            return true;
    }
    return false;
}

// A small component that may be a dot of a rule, and where its middle lies across the rule.
struct Dot {
    int nLeft, nTop, nRight, nBottom;
};

// The box of a chain of dots.
struct Chain {
    int nLeft, nTop, nRight, nBottom, nDots;
};

// The work arrays of AddDottedRules, sized for every small component of the page once: the dots
// of one block in each direction, their marks, their lists by middle (a middle is the sum of
// two coordinates within the page's longer side), and the rules found (a rule takes MIN_DOTS
// dots).
struct DotArrays {
    Dot *pHor = nullptr, *pVer = nullptr, *pSorted = nullptr;
    char *pUsed = nullptr;
    int *pOrder = nullptr, *pStart = nullptr;
    LineSegment *pFound = nullptr;
    bool Open(int nComps, int nLongerSide)
    {
        const size_t n = static_cast<size_t>(nComps) + 1;
        pHor = static_cast<Dot *>(PlatformMalloc(n * sizeof(Dot)));
        pVer = static_cast<Dot *>(PlatformMalloc(n * sizeof(Dot)));
        pSorted = static_cast<Dot *>(PlatformMalloc(n * sizeof(Dot)));
        pUsed = static_cast<char *>(PlatformMalloc(n));
        pOrder = static_cast<int *>(PlatformMalloc(n * sizeof(int)));
        pStart = static_cast<int *>(
            PlatformMalloc((2 * static_cast<size_t>(nLongerSide) + 2) * sizeof(int)));
        pFound =
            static_cast<LineSegment *>(PlatformMalloc((n / MIN_DOTS + 1) * sizeof(LineSegment)));
        return pHor && pVer && pSorted && pUsed && pOrder && pStart && pFound;
    }
    ~DotArrays()
    {
        PlatformFree(pHor);
        PlatformFree(pVer);
        PlatformFree(pSorted);
        PlatformFree(pUsed);
        PlatformFree(pOrder);
        PlatformFree(pStart);
        PlatformFree(pFound);
    }
};

// Sorts the n dots of pDots by before(a, b), the order of their left edges first, ties broken
// by their tops. They come in the order of their tops, so that dealing them out by left edge in
// that order leaves only the few dots with the same left edge and top to put right. The work
// arrays take the dots dealt and the counts of the left edges (within the page's longer side).
template <typename Before>
void SortByLeft(Dot *pDots, int n, DotArrays &work, Before before)
{
    if (n < 2)
        return;
    int nLow = pDots[0].nLeft, nHigh = nLow;
    for (int i = 1; i < n; ++i) {
        nLow = std::min(nLow, pDots[i].nLeft);
        nHigh = std::max(nHigh, pDots[i].nLeft);
    }
    int *pCount = work.pStart;
    std::fill(pCount, pCount + (nHigh - nLow + 2), 0);
    for (int i = 0; i < n; ++i)
        ++pCount[pDots[i].nLeft - nLow + 1];
    for (int x = nLow; x < nHigh; ++x)
        pCount[x - nLow + 1] += pCount[x - nLow];
    for (int i = 0; i < n; ++i)
        work.pSorted[pCount[pDots[i].nLeft - nLow]++] = pDots[i];
    for (int i = 0; i < n; ++i) {
        const Dot d = work.pSorted[i];
        int j = i;
        for (; j > 0 && before(d, pDots[j - 1]); --j)
            pDots[j] = pDots[j - 1];
        pDots[j] = d;
    }
}

// Grows chains along x (a horizontal rule): from each unused dot, the nearest dot that starts
// after it within the gap and whose middle row is within a pixel of its own, and so on. The dots
// come sorted by their left edge; the marks and the lists by middle go to the work arrays. Calls
// found(chain) for every chain of MIN_DOTS dots or more.
//
// A block holds its dots in every row, and those that start within the gap of a dot are mostly
// in other rows: the dots are listed by middle (nTop + nBottom), each middle's in their order,
// so that the next dot is looked for in the five lists of the middles near the dot's own only,
// from the first dot there that starts after it. The first such unused dot of the five, in the
// order of the dots, is the one the whole order would give.
template <typename Found>
void HorChains(const Dot *pDots, int nDots, int nMaxGap, DotArrays &work, Found found)
{
    char *pUsed = work.pUsed;
    const int *pOrder = work.pOrder;
    int *pStart = work.pStart;
    std::fill(pUsed, pUsed + nDots, 0);
    if (nDots == 0)
        return;
    int nLow = pDots[0].nTop + pDots[0].nBottom, nHigh = nLow;
    for (int i = 1; i < nDots; ++i) {
        nLow = std::min(nLow, pDots[i].nTop + pDots[i].nBottom);
        nHigh = std::max(nHigh, pDots[i].nTop + pDots[i].nBottom);
    }
    // The list of middle nLow + m is pOrder[pStart[m]] .. pOrder[pStart[m + 1] - 1].
    const int nMids = nHigh - nLow + 1;
    std::fill(pStart, pStart + nMids + 1, 0);
    for (int i = 0; i < nDots; ++i)
        ++pStart[pDots[i].nTop + pDots[i].nBottom - nLow + 1];
    for (int m = 0; m < nMids; ++m)
        pStart[m + 1] += pStart[m];
    for (int i = 0; i < nDots; ++i)
        work.pOrder[pStart[pDots[i].nTop + pDots[i].nBottom - nLow]++] = i;
    for (int m = nMids; m > 0; --m)
        pStart[m] = pStart[m - 1];
    pStart[0] = 0;
    for (int i = 0; i < nDots; ++i) {
        if (pUsed[i])
            continue;
        Chain c{pDots[i].nLeft, pDots[i].nTop, pDots[i].nRight, pDots[i].nBottom, 1};
        int cur = i;
        pUsed[i] = 1;
        for (;;) {
            const int mid = pDots[cur].nTop + pDots[cur].nBottom - nLow;
            const int nAfter = pDots[cur].nRight, nReach = nAfter + nMaxGap + 1;
            int next = nDots;
            for (int m = std::max(mid - 2, 0); m <= std::min(mid + 2, nMids - 1); ++m) {
                const int *pEnd = pOrder + pStart[m + 1];
                const int *p =
                    std::upper_bound(pOrder + pStart[m], pEnd, nAfter,
                                     [pDots](int x, int k) { return x < pDots[k].nLeft; });
                for (; p < pEnd && *p < next && pDots[*p].nLeft <= nReach; ++p)
                    if (!pUsed[*p]) {
                        next = *p;
                        break;
                    }
            }
            if (next == nDots)
                break;
            pUsed[next] = 1;
            cur = next;
            c.nRight = pDots[cur].nRight;
            c.nTop = std::min(c.nTop, pDots[cur].nTop);
            c.nBottom = std::max(c.nBottom, pDots[cur].nBottom);
            ++c.nDots;
        }
        if (c.nDots >= MIN_DOTS)
            found(c);
    }
}

// Whether a line of the given table already covers the band (rows or columns a1 .. a2 across,
// b1 .. b2 along).
bool Covered(LineSegment **ppLines, const int *pnSegs, int nLines, bool bHor, int a1, int a2,
             int b1, int b2)
{
    for (int j = 0; j < nLines; ++j)
        for (int k = 0; k < pnSegs[j]; ++k) {
            const LineSegment &s = ppLines[j][k];
            const int c1 = bHor ? s.nY1 : s.nX1, c2 = bHor ? s.nY2 : s.nX2;
            const int d1 = bHor ? s.nX1 : s.nY1, d2 = bHor ? s.nX2 : s.nY2;
            if (c1 <= a2 + 1 && c2 >= a1 - 1 && d1 <= b2 && d2 >= b1)
                return true;
        }
    return false;
}

LineSegment DottedSegment(const CFormAnalyzer &ctx, int x1, int y1, int x2, int y2, int nThick)
{
    LineSegment s = {};
    s.nX1 = x1;
    s.nY1 = y1;
    s.nX2 = x2;
    s.nY2 = y2;
    s.nRuleKind = LINE_DOTTED;
    s.nLineWidth = static_cast<int>(nThick * ctx.n_fTwipsPerPixel);
    return s;
}
} // namespace

int CFormAnalyzer::IsDottedHorSegment(int b, int x1, int y1, int x2, int y2)
{
    if (y2 - y1 + 1 > Millimetres(*this, MAX_DOTTED_THICKNESS_MM))
        return 0;
    if (!IsRowOfPieces(x1, x2, Millimetres(*this, MAX_PIECE_GAP_MM), n_nFourMM,
                       RowInked(*this, y1, y2)))
        return 0;
    return HorSidesWhite(*this, b, x1, y1, x2, y2) ? 1 : 0;
}

int CFormAnalyzer::IsDottedVerSegment(int b, int x1, int y1, int x2, int y2)
{
    if (x2 - x1 + 1 > Millimetres(*this, MAX_DOTTED_THICKNESS_MM))
        return 0;
    if (!IsRowOfPieces(y1, y2, Millimetres(*this, MAX_PIECE_GAP_MM), n_nFourMM,
                       [&](int y) { return ColumnInked(*this, y, x1, x2); }))
        return 0;
    return VerSidesWhite(*this, b, x1, y1, x2, y2) ? 1 : 0;
}

int CFormAnalyzer::AddDottedRules()
{
    const int nThickest = Millimetres(*this, MAX_DOTTED_THICKNESS_MM);
    const int nMaxGap = Millimetres(*this, MAX_PIECE_GAP_MM);
    // The components that may be dots of a rule: thin one way, shorter than a solid rule the other.
    SmallComponents small;
    const bool bIndexed = small.Open(*this, [&](const ComponentRecord &c) {
        const int w = c.nRight - c.nLeft + 1, h = c.nBottom - c.nTop + 1;
        return (h <= nThickest && w < n_nFourMM) || (w <= nThickest && h < n_nFourMM);
    });
    DotArrays work;
    // A component may reach into the bits of a row's last byte past the page's width, which
    // the run finding reads as well: the coordinates go up to the rows' bits.
    if (!bIndexed || !work.Open(n_nCompNum, std::max(8 * n_nBytesPerLine, n_nHeight))) {
        PlatformReport("Not enough memory!");
        return 0;
    }
    // By left edge, then top; whole boxes break ties, so that the order is the same whatever
    // order the dots were gathered in.
    auto byStart = [](const Dot &a, const Dot &d) {
        if (a.nLeft != d.nLeft)
            return a.nLeft < d.nLeft;
        if (a.nTop != d.nTop)
            return a.nTop < d.nTop;
        return a.nRight != d.nRight ? a.nRight < d.nRight : a.nBottom < d.nBottom;
    };
    for (int b = 0; b < n_nBlockNum; ++b) {
        const ComponentRecord box = n_pComps[b];
        int nHor = 0, nVer = 0;
        small.ForEachFrom(box.nTop, box.nBottom, [&](int i) {
            const ComponentRecord &c = n_pComps[i];
            if (c.nLeft < box.nLeft || c.nRight > box.nRight || c.nBottom > box.nBottom)
                return;
            const int w = c.nRight - c.nLeft + 1, h = c.nBottom - c.nTop + 1;
            if (h <= nThickest && w < n_nFourMM)
                work.pHor[nHor++] = {c.nLeft, c.nTop, c.nRight, c.nBottom};
            if (w <= nThickest && h < n_nFourMM)
                work.pVer[nVer++] = {c.nTop, c.nLeft, c.nBottom, c.nRight}; // along y, as if turned
        });
        // The index lists the dots by their top rows: the turned boxes mostly come in order.
        if (!std::is_sorted(work.pVer, work.pVer + nVer, byStart))
            std::sort(work.pVer, work.pVer + nVer, byStart);
        SortByLeft(work.pHor, nHor, work, byStart);
        int nFound = 0;
        HorChains(work.pHor, nHor, nMaxGap, work, [&](const Chain &c) {
            if (c.nRight - c.nLeft + 1 < 2 * n_nFourMM || c.nBottom - c.nTop + 1 > nThickest)
                return;
            if (!HorSidesWhite(*this, b, c.nLeft, c.nTop, c.nRight, c.nBottom))
                return;
            if (Covered(n_pppHorLines[b], n_ppnHorSegNum[b], n_pnHorLineNum[b], true, c.nTop,
                        c.nBottom, c.nLeft, c.nRight))
                return;
            work.pFound[nFound++] = DottedSegment(*this, c.nLeft, c.nTop, c.nRight, c.nBottom,
                                                  c.nBottom - c.nTop + 1);
        });
        for (int f = 0; f < nFound; ++f) {
            const LineSegment &s = work.pFound[f];
            int p = 0;
            while (p < n_pnHorLineNum[b] && n_pppHorLines[b][p][0].nY1 < s.nY1)
                ++p;
            if (!InsertHorLine(b, p, 1, &s))
                return 0;
        }
        // The vertical chains, found as horizontal ones of the turned boxes.
        nFound = 0;
        HorChains(work.pVer, nVer, nMaxGap, work, [&](const Chain &c) {
            const int x1 = c.nTop, x2 = c.nBottom, y1 = c.nLeft, y2 = c.nRight;
            if (y2 - y1 + 1 < 2 * n_nFourMM || x2 - x1 + 1 > nThickest)
                return;
            if (!VerSidesWhite(*this, b, x1, y1, x2, y2))
                return;
            if (Covered(n_pppVerLines[b], n_ppnVerSegNum[b], n_pnVerLineNum[b], false, x1, x2,
                        y1, y2))
                return;
            work.pFound[nFound++] = DottedSegment(*this, x1, y1, x2, y2, x2 - x1 + 1);
        });
        for (int f = 0; f < nFound; ++f) {
            const LineSegment &s = work.pFound[f];
            int p = 0;
            while (p < n_pnVerLineNum[b] && n_pppVerLines[b][p][0].nX1 < s.nX1)
                ++p;
            if (!InsertVerLine(b, p, 1, &s))
                return 0;
        }
    }
    return 1;
}
