// Line verification: looks at the working image itself rather than at the block's runs. Within
// each line it joins consecutive segments whose gap reads as a break in one drawn ruling (the
// earlier segment takes the later one's far end and the later one leaves the line), then moves
// the first segment's start and the last segment's end outwards while ink continues the line,
// up to the block's edge. Finally the segments are checked one by one and thick ones trimmed.
// Nothing is allocated; the line tables are edited in place.
#include <algorithm>

#include "context/FormAnalyzer.h"
#include "lines/BlockTableScope.h"

namespace {

// An end is examined only when more than this many columns (rows) lie between it and the
// block's edge: the outward search needs room for its five-entry empty stretch.
constexpr int MIN_EXTENSION_ROOM = 5;

FormRect SegRect(const LineSegment &s)
{
    return FormRect{s.nX1, s.nY1, s.nX2, s.nY2};
}

// Joins the gaps of horizontal line j of block b that CanBridgeHorGap accepts. A joined
// segment is tested again against its new neighbour, so the line never loses its last segment.
// The line is walked once, each segment that stays moving down over the ones joined before it
// to where deleting them one by one would have put it; the joined ones then leave from the end,
// which moves nothing.
void BridgeHorGaps(CFormAnalyzer &ctx, int b, int j, const ComponentRecord &box)
{
    LineSegment *segs = ctx.n_pppHorLines[b][j];
    const int n = ctx.n_ppnHorSegNum[b][j];
    int k = 0; // the segment that meets the next one
    for (int r = 1; r < n; ++r) {
        LineSegment &a = segs[k];
        const LineSegment &next = segs[r];
        const FormRect gap{a.nX2 + 1, std::max(a.nY1 - 1, box.nTop), next.nX1 - 1,
                           std::min(a.nY2 + 1, box.nBottom)};
        if (ctx.CanBridgeHorGap(SegRect(a), gap, SegRect(next)))
            a.nX2 = next.nX2;
        else
            segs[++k] = next;
    }
    while (ctx.n_ppnHorSegNum[b][j] > k + 1)
        ctx.DeleteHorSegment(b, j, ctx.n_ppnHorSegNum[b][j] - 1);
}

void BridgeVerGaps(CFormAnalyzer &ctx, int b, int j, const ComponentRecord &box)
{
    LineSegment *segs = ctx.n_pppVerLines[b][j];
    const int n = ctx.n_ppnVerSegNum[b][j];
    int k = 0;
    for (int r = 1; r < n; ++r) {
        LineSegment &a = segs[k];
        const LineSegment &next = segs[r];
        const FormRect gap{std::max(a.nX1 - 1, box.nLeft), a.nY2 + 1,
                           std::min(a.nX2 + 1, box.nRight), next.nY1 - 1};
        if (ctx.CanBridgeVerGap(SegRect(a), gap, SegRect(next)))
            a.nY2 = next.nY2;
        else
            segs[++k] = next;
    }
    while (ctx.n_ppnVerSegNum[b][j] > k + 1)
        ctx.DeleteVerSegment(b, j, ctx.n_ppnVerSegNum[b][j] - 1);
}

// The outward searches read the profile nearest the segment first: a window of FIRST_WINDOW
// entries, doubled while the search runs off its far side without having stopped, so that an end
// that stops near its segment costs a few entries instead of the whole way to the block's edge.
// FindLineStart stops with a result of at least 1 and FindLineEnd with one below its count, so a
// search that ran off its window says so by its result; a window's search reads its entries in
// the order and with the state of the search over the whole profile, so the result is the same.
constexpr int FIRST_WINDOW = 32;

// The start search over entries 0..n-1 of pProfile, whose entries lo..hi-1 project(lo, hi)
// fills; returns the entry where the start moves.
template <typename Project>
int SearchLineStart(const int16_t *pProfile, int n, Project project)
{
    int lo = n;
    for (int w = FIRST_WINDOW;; w *= 2) {
        const int nLo = n - w > 0 ? n - w : 0;
        project(nLo, lo);
        lo = nLo;
        int r = 0;
        FindLineStart(pProfile + lo, n - lo, &r);
        if (r > 0 || lo == 0)
            return lo + r;
    }
}

// The end search over entries 0..n-1; returns the number of entries the end takes in.
template <typename Project>
int SearchLineEnd(const int16_t *pProfile, int n, Project project)
{
    int hi = 0;
    for (int w = FIRST_WINDOW;; w *= 2) {
        const int nHi = w < n ? w : n;
        project(hi, nHi);
        hi = nHi;
        int r = 0;
        FindLineEnd(pProfile, hi, &r);
        if (r < hi || hi == n)
            return r;
    }
}

// Moves the start of the line's first segment and the end of its last one out along the ink of
// the segment's band widened by one row, up to the block's left and right columns.
void ExtendHorEnds(CFormAnalyzer &ctx, int b, int j, const ComponentRecord &box)
{
    LineSegment *segs = ctx.n_pppHorLines[b][j];
    LineSegment &s = segs[0];
    LineSegment &e = segs[ctx.n_ppnHorSegNum[b][j] - 1];
    int16_t *pProfile = ctx.n_wProfile;

    int n = s.nX1 - box.nLeft;
    if (n > MIN_EXTENSION_ROOM) {
        const int t = std::max(s.nY1 - 1, box.nTop);
        const int u = std::min(s.nY2 + 1, box.nBottom) + 1;
        s.nX1 = box.nLeft + SearchLineStart(pProfile, n, [&](int lo, int hi) {
                    ProjectColumns(box.nLeft + lo, t, box.nLeft + hi, u, pProfile + lo,
                                   ctx.n_nImgWidth, ctx.n_nImgHeight, ctx.n_pImage);
                });
    }

    const int c0 = std::min(e.nX2 + 1, box.nRight);
    n = box.nRight - c0 + 1;
    if (n > MIN_EXTENSION_ROOM) {
        const int t = std::max(e.nY1 - 1, box.nTop);
        const int u = std::min(e.nY2 + 1, box.nBottom) + 1;
        e.nX2 += SearchLineEnd(pProfile, n, [&](int lo, int hi) {
            ProjectColumns(c0 + lo, t, c0 + hi, u, pProfile + lo, ctx.n_nImgWidth,
                           ctx.n_nImgHeight, ctx.n_pImage);
        });
    }
}

void ExtendVerEnds(CFormAnalyzer &ctx, int b, int j, const ComponentRecord &box)
{
    LineSegment *segs = ctx.n_pppVerLines[b][j];
    LineSegment &s = segs[0];
    LineSegment &e = segs[ctx.n_ppnVerSegNum[b][j] - 1];
    int16_t *pProfile = ctx.n_wProfile;

    int n = s.nY1 - box.nTop;
    if (n > MIN_EXTENSION_ROOM) {
        const int l = std::max(s.nX1 - 1, box.nLeft);
        const int v = std::min(s.nX2 + 1, box.nRight) + 1;
        s.nY1 = box.nTop + SearchLineStart(pProfile, n, [&](int lo, int hi) {
                    ProjectRows(l, box.nTop + lo, v, box.nTop + hi, pProfile + lo,
                                ctx.n_nImgWidth, ctx.n_nImgHeight, ctx.n_pImage);
                });
    }

    const int r0 = std::min(e.nY2 + 1, box.nBottom);
    n = box.nBottom - r0 + 1;
    if (n > MIN_EXTENSION_ROOM) {
        const int l = std::max(e.nX1 - 1, box.nLeft);
        const int v = std::min(e.nX2 + 1, box.nRight) + 1;
        e.nY2 += SearchLineEnd(pProfile, n, [&](int lo, int hi) {
            ProjectRows(l, r0 + lo, v, r0 + hi, pProfile + lo, ctx.n_nImgWidth, ctx.n_nImgHeight,
                        ctx.n_pImage);
        });
    }
}

} // namespace

int CFormAnalyzer::VerifyLines()
{
    // Blocks whose segments all fail their checks go one by one.
    BlockTableScope blocksOnly(*this);
    for (int b = 0; b < n_nBlockNum; ++b) {
        const ComponentRecord &box = n_pComps[b];
        for (int j = 0; j < n_pnHorLineNum[b]; ++j)
            BridgeHorGaps(*this, b, j, box);
        for (int j = 0; j < n_pnVerLineNum[b]; ++j)
            BridgeVerGaps(*this, b, j, box);
    }
    for (int b = 0; b < n_nBlockNum; ++b) {
        const ComponentRecord &box = n_pComps[b];
        for (int j = 0; j < n_pnHorLineNum[b]; ++j)
            ExtendHorEnds(*this, b, j, box);
        for (int j = 0; j < n_pnVerLineNum[b]; ++j)
            ExtendVerEnds(*this, b, j, box);
    }
    VerifySegments();
    if (n_bShadingFilter)
        KeepSolidSegments();
    TrimThickSegments();
    return (n_nBlockNum >= 1 && (n_pnHorLineNum[0] > 0 || n_pnVerLineNum[0] > 0)) ? 1 : 0;
}

// Decides whether the gap between segments a and b of a horizontal line is a break in one
// ruling. Short gaps always are; otherwise the gap's own ink and the ink in the four rows above
// and below the gap and the segments (text crossing a ruling leaves ink there) decide.
int CFormAnalyzer::CanBridgeHorGap(FormRect a, FormRect gap, FormRect bRect)
{
    const int g = gap.nRight - gap.nLeft + 1;
    if (g <= n_nSpanMM)
        return 1;
    const int k = CountNonEmptyColumns(gap.nLeft, gap.nTop, gap.nRight, gap.nBottom);
    if (k > (3 * g) / 4)
        return 1;

    if (g > 2 * n_nSpanMM) {
        // A long gap stands on its own ink: a third of its columns, and almost nothing beside it.
        const int m = CountBlackAboveBelow(gap.nLeft, gap.nTop, gap.nRight, gap.nBottom);
        return (k < g / 3 || m >= (g + 9) / 10) ? 0 : 1;
    }

    // A shorter gap is judged by the segments: one shorter than 8 mm with ink beside it is
    // probably text, not a piece of a ruling.
    const int twoF = 2 * n_nFourMM;
    const int la = a.nRight - a.nLeft + 1;
    const int lb = bRect.nRight - bRect.nLeft + 1;
    if (la <= twoF && CountBlackAboveBelow(a.nLeft, a.nTop, a.nRight, a.nBottom) >= (la + 9) / 10)
        return 0;
    if (lb <= twoF)
        return CountBlackAboveBelow(bRect.nLeft, bRect.nTop, bRect.nRight, bRect.nBottom) <
                       (lb + 9) / 10
                   ? 1
                   : 0;
    return 1;
}

// The mirror of CanBridgeHorGap, except that the gap's ink bridges it already at three quarters
// of its rows and the gap's own test takes over already at exactly 2 mm.
int CFormAnalyzer::CanBridgeVerGap(FormRect a, FormRect gap, FormRect bRect)
{
    const int g = gap.nBottom - gap.nTop + 1;
    if (g <= n_nSpanMM)
        return 1;
    const int k = CountNonEmptyRows(gap.nLeft, gap.nTop, gap.nRight, gap.nBottom);
    if (k >= (3 * g) / 4)
        return 1;

    if (g >= 2 * n_nSpanMM) {
        const int m = CountBlackLeftRight(gap.nLeft, gap.nTop, gap.nRight, gap.nBottom);
        return (k < g / 3 || m >= (g + 9) / 10) ? 0 : 1;
    }

    const int twoF = 2 * n_nFourMM;
    const int la = a.nBottom - a.nTop + 1;
    const int lb = bRect.nBottom - bRect.nTop + 1;
    if (la <= twoF && CountBlackLeftRight(a.nLeft, a.nTop, a.nRight, a.nBottom) >= (la + 9) / 10)
        return 0;
    if (lb <= twoF)
        return CountBlackLeftRight(bRect.nLeft, bRect.nTop, bRect.nRight, bRect.nBottom) <
                       (lb + 9) / 10
                   ? 1
                   : 0;
    return 1;
}
