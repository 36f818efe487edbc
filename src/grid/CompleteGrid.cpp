// Grid completion closes the outline of every table block, so that the cells of its outer rows
// and columns can be found. A free line end that stops short of, or runs past, the block's outer
// line on its side by less than 4 mm is moved onto that line. Where free ends lie 4 mm or more
// out, a new border line (no stroke behind it) is added on that side and every line that runs
// free there is drawn out to it. Each outer line that gets no new line beside it becomes one
// continuous segment reaching every line attached to it. The junction fields of all segments and
// the mean line thicknesses, which size the added lines, are computed first.
//
// The stage only inserts lines; it stops with 0 when an insertion (or the index of a large
// block's lines for the junctions) runs out of memory, leaving the tables valid but the outline
// unfinished.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "context/FormAnalyzer.h"

namespace {
// The rows (for a vertical border) or columns (for a horizontal one) that the lines attached to
// an outer line occupy; the border is stretched to cover them. Empty until widened.
struct Span {
    int nMin = 1000000;
    int nMax = -1;
    void Widen(int a, int b)
    {
        nMin = std::min(nMin, a);
        nMax = std::max(nMax, b);
    }
};

// One block's completion: the spans of its four outer lines, how many free ends overshoot each
// side, and the outline those ends reach.
struct Outline {
    Span leftSpan, rightSpan, topSpan, bottomSpan;
    int nLeftOut = 0, nRightOut = 0, nTopOut = 0, nBottomOut = 0;
    int left = 0, right = -1, top = 0, bottom = -1;
};

LineSegment &FirstHorSeg(CFormAnalyzer &ctx, int b, int j)
{
    return ctx.n_pppHorLines[b][j][0];
}

LineSegment &LastHorSeg(CFormAnalyzer &ctx, int b, int j)
{
    return ctx.n_pppHorLines[b][j][ctx.n_ppnHorSegNum[b][j] - 1];
}

LineSegment &FirstVerSeg(CFormAnalyzer &ctx, int b, int j)
{
    return ctx.n_pppVerLines[b][j][0];
}

LineSegment &LastVerSeg(CFormAnalyzer &ctx, int b, int j)
{
    return ctx.n_pppVerLines[b][j][ctx.n_ppnVerSegNum[b][j] - 1];
}

// Free ends of the horizontal lines against the first and the last vertical line: close ones are
// moved onto it, the others counted as overshooting and pushing the outline out.
void SettleHorLineEnds(CFormAnalyzer &ctx, int b, Outline &o)
{
    const int nFourMM = ctx.n_nFourMM;
    const LineSegment &v0 = FirstVerSeg(ctx, b, 0);
    const LineSegment &vn = FirstVerSeg(ctx, b, ctx.n_pnVerLineNum[b] - 1);
    for (int i = 0; i < ctx.n_pnHorLineNum[b]; ++i) {
        LineSegment &s = FirstHorSeg(ctx, b, i);
        if (s.nStartFree == 1) {
            if (std::abs(v0.nX1 - s.nX1) < nFourMM) {
                s.nX1 = v0.nX1;
                o.leftSpan.Widen(s.nY1, s.nY2);
            } else {
                ++o.nLeftOut;
                o.left = std::min(o.left, s.nX1);
            }
        }
        LineSegment &e = LastHorSeg(ctx, b, i);
        if (e.nEndFree == 1) {
            if (std::abs(vn.nX2 - e.nX2) < nFourMM) {
                e.nX2 = vn.nX2;
                o.rightSpan.Widen(e.nY1, e.nY2);
            } else {
                ++o.nRightOut;
                o.right = std::max(o.right, e.nX2);
            }
        }
    }
}

// The mirror for the vertical lines against the first and the last horizontal line.
void SettleVerLineEnds(CFormAnalyzer &ctx, int b, Outline &o)
{
    const int nFourMM = ctx.n_nFourMM;
    const LineSegment &h0 = FirstHorSeg(ctx, b, 0);
    const LineSegment &hn = FirstHorSeg(ctx, b, ctx.n_pnHorLineNum[b] - 1);
    for (int j = 0; j < ctx.n_pnVerLineNum[b]; ++j) {
        LineSegment &s = FirstVerSeg(ctx, b, j);
        if (s.nStartFree == 1) {
            if (std::abs(h0.nY1 - s.nY1) < nFourMM) {
                s.nY1 = h0.nY1;
                o.topSpan.Widen(s.nX1, s.nX2);
            } else {
                ++o.nTopOut;
                o.top = std::min(o.top, s.nY1);
            }
        }
        LineSegment &e = LastVerSeg(ctx, b, j);
        if (e.nEndFree == 1) {
            if (std::abs(hn.nY2 - e.nY2) < nFourMM) {
                e.nY2 = hn.nY2;
                o.bottomSpan.Widen(e.nX1, e.nX2);
            } else {
                ++o.nBottomOut;
                o.bottom = std::max(o.bottom, e.nY2);
            }
        }
    }
}

// Where a side gets a new line, the outer lines across its ends are widened to reach it, but only
// where such an outer line is the border itself (within 4 mm of the outline).
void WidenCorners(CFormAnalyzer &ctx, int b, Outline &o)
{
    const int nFourMM = ctx.n_nFourMM;
    const ComponentRecord &c = ctx.n_pComps[b];
    const LineSegment &h0 = FirstHorSeg(ctx, b, 0);
    const LineSegment &hn = FirstHorSeg(ctx, b, ctx.n_pnHorLineNum[b] - 1);
    const LineSegment &v0 = FirstVerSeg(ctx, b, 0);
    const LineSegment &vn = FirstVerSeg(ctx, b, ctx.n_pnVerLineNum[b] - 1);
    const bool topIsBorder = std::abs(o.top - h0.nY1) < nFourMM;
    const bool bottomIsBorder = std::abs(hn.nY2 - o.bottom) < nFourMM;
    const bool leftIsBorder = std::abs(v0.nX1 - o.left) < nFourMM;
    const bool rightIsBorder = std::abs(vn.nX2 - o.right) < nFourMM;
    if (o.nLeftOut > 0) {
        const int xr = std::min(o.left + ctx.n_nVerThick, c.nRight);
        if (topIsBorder)
            o.topSpan.Widen(o.left, xr);
        if (bottomIsBorder)
            o.bottomSpan.Widen(o.left, xr);
    }
    if (o.nRightOut > 0) {
        const int xl = std::max(o.right - ctx.n_nVerThick, 0);
        if (topIsBorder)
            o.topSpan.Widen(xl, o.right);
        if (bottomIsBorder)
            o.bottomSpan.Widen(xl, o.right);
    }
    if (o.nTopOut > 0) {
        const int yb = std::min(o.top + ctx.n_nHorThick, c.nBottom);
        if (leftIsBorder)
            o.leftSpan.Widen(o.top, yb);
        if (rightIsBorder)
            o.rightSpan.Widen(o.top, yb);
    }
    if (o.nBottomOut > 0) {
        const int yt = std::max(o.bottom - ctx.n_nHorThick, 0);
        if (leftIsBorder)
            o.leftSpan.Widen(yt, o.bottom);
        if (rightIsBorder)
            o.rightSpan.Widen(yt, o.bottom);
    }
}

// Makes vertical line j one segment from the top of its first segment (or the span, if higher)
// to the bottom of its last one (or the span, if lower).
void JoinVerBorder(CFormAnalyzer &ctx, int b, int j, const Span &span)
{
    LineSegment &first = FirstVerSeg(ctx, b, j);
    const int nBottom = LastVerSeg(ctx, b, j).nY2;
    first.nY1 = std::min(span.nMin, first.nY1);
    first.nY2 = std::max(span.nMax, nBottom);
    ctx.n_ppnVerSegNum[b][j] = 1;
}

void JoinHorBorder(CFormAnalyzer &ctx, int b, int j, const Span &span)
{
    LineSegment &first = FirstHorSeg(ctx, b, j);
    const int nRight = LastHorSeg(ctx, b, j).nX2;
    first.nX1 = std::min(span.nMin, first.nX1);
    first.nX2 = std::max(span.nMax, nRight);
    ctx.n_ppnHorSegNum[b][j] = 1;
}

// An added border line: one segment with no stroke in the page behind it, closed at both ends.
// The other junction fields are never read for it.
LineSegment BorderSegment(int x1, int y1, int x2, int y2, int nWidth)
{
    LineSegment s;
    std::memset(&s, 0, sizeof s);
    s.nX1 = x1;
    s.nY1 = y1;
    s.nX2 = x2;
    s.nY2 = y2;
    s.nRuleKind = LINE_NONE;
    s.nLineWidth = nWidth;
    s.nStartFree = 0;
    s.nEndFree = 0;
    return s;
}

// A new left line just outside the outline (clipped to the block), placed among the vertical
// lines by its left edge; the free starts of the horizontal lines are drawn out to its edge.
int AddLeftBorder(CFormAnalyzer &ctx, int b, const Outline &o)
{
    const int x1 = std::max(o.left - ctx.n_nVerThick, ctx.n_pComps[b].nLeft);
    const LineSegment seg = BorderSegment(x1, o.top, o.left, o.bottom, ctx.n_nVerThick);
    int p = 0;
    while (p < ctx.n_pnVerLineNum[b] && FirstVerSeg(ctx, b, p).nX1 <= x1)
        ++p;
    if (!ctx.InsertVerLine(b, p, 1, &seg))
        return 0;
    for (int i = 0; i < ctx.n_pnHorLineNum[b]; ++i) {
        LineSegment &s = FirstHorSeg(ctx, b, i);
        if (s.nStartFree == 1)
            s.nX1 = x1;
    }
    return 1;
}

int AddRightBorder(CFormAnalyzer &ctx, int b, const Outline &o)
{
    const int x2 = std::min(o.right + ctx.n_nVerThick, ctx.n_pComps[b].nRight);
    const LineSegment seg = BorderSegment(o.right, o.top, x2, o.bottom, ctx.n_nVerThick);
    int p = ctx.n_pnVerLineNum[b];
    while (p > 0 && FirstVerSeg(ctx, b, p - 1).nX2 >= x2)
        --p;
    if (!ctx.InsertVerLine(b, p, 1, &seg))
        return 0;
    for (int i = 0; i < ctx.n_pnHorLineNum[b]; ++i) {
        LineSegment &e = LastHorSeg(ctx, b, i);
        if (e.nEndFree == 1)
            e.nX2 = x2;
    }
    return 1;
}

int AddTopBorder(CFormAnalyzer &ctx, int b, const Outline &o)
{
    const int y1 = std::max(o.top - ctx.n_nHorThick, ctx.n_pComps[b].nTop);
    const LineSegment seg = BorderSegment(o.left, y1, o.right, o.top, ctx.n_nHorThick);
    int p = 0;
    while (p < ctx.n_pnHorLineNum[b] && FirstHorSeg(ctx, b, p).nY1 <= y1)
        ++p;
    if (!ctx.InsertHorLine(b, p, 1, &seg))
        return 0;
    for (int j = 0; j < ctx.n_pnVerLineNum[b]; ++j) {
        LineSegment &s = FirstVerSeg(ctx, b, j);
        if (s.nStartFree == 1)
            s.nY1 = y1;
    }
    return 1;
}

int AddBottomBorder(CFormAnalyzer &ctx, int b, const Outline &o)
{
    const int y2 = std::min(o.bottom + ctx.n_nHorThick, ctx.n_pComps[b].nBottom);
    const LineSegment seg = BorderSegment(o.left, o.bottom, o.right, y2, ctx.n_nHorThick);
    int p = ctx.n_pnHorLineNum[b];
    while (p > 0 && FirstHorSeg(ctx, b, p - 1).nY2 >= y2)
        --p;
    if (!ctx.InsertHorLine(b, p, 1, &seg))
        return 0;
    for (int j = 0; j < ctx.n_pnVerLineNum[b]; ++j) {
        LineSegment &e = LastVerSeg(ctx, b, j);
        if (e.nEndFree == 1)
            e.nY2 = y2;
    }
    return 1;
}

// The outline of one block with at least one line of each kind. Returns 0 when an added line
// could not be inserted (the insertion has reported it).
int CompleteBlock(CFormAnalyzer &ctx, int b)
{
    Outline o;
    o.left = ctx.n_nWidth;
    o.right = -1;
    o.top = ctx.n_nHeight;
    o.bottom = -1;
    SettleHorLineEnds(ctx, b, o);
    SettleVerLineEnds(ctx, b, o);

    // A side without overshoot keeps its outer line as the outline.
    const int nLastHor = ctx.n_pnHorLineNum[b] - 1;
    const int nLastVer = ctx.n_pnVerLineNum[b] - 1;
    if (o.nLeftOut == 0)
        o.left = FirstVerSeg(ctx, b, 0).nX1;
    if (o.nRightOut == 0)
        o.right = FirstVerSeg(ctx, b, nLastVer).nX2;
    if (o.nTopOut == 0)
        o.top = FirstHorSeg(ctx, b, 0).nY1;
    if (o.nBottomOut == 0)
        o.bottom = FirstHorSeg(ctx, b, nLastHor).nY2;

    WidenCorners(ctx, b, o);

    if (o.nLeftOut == 0)
        JoinVerBorder(ctx, b, 0, o.leftSpan);
    if (o.nRightOut == 0)
        JoinVerBorder(ctx, b, nLastVer, o.rightSpan);
    if (o.nTopOut == 0)
        JoinHorBorder(ctx, b, 0, o.topSpan);
    if (o.nBottomOut == 0)
        JoinHorBorder(ctx, b, nLastHor, o.bottomSpan);

    if (o.nLeftOut > 0 && !AddLeftBorder(ctx, b, o))
        return 0;
    if (o.nRightOut > 0 && !AddRightBorder(ctx, b, o))
        return 0;
    if (o.nTopOut > 0 && !AddTopBorder(ctx, b, o))
        return 0;
    if (o.nBottomOut > 0 && !AddBottomBorder(ctx, b, o))
        return 0;
    return 1;
}
} // namespace

int CFormAnalyzer::CompleteGrid()
{
    if (!ComputeSegmentJunctions())
        return 0;
    ComputeLineThickness();
    for (int b = 0; b < n_nBlockNum; ++b) {
        if (n_pnHorLineNum[b] <= 0 || n_pnVerLineNum[b] <= 0)
            continue;
        if (!CompleteBlock(*this, b))
            return 0;
    }
    return 1;
}
