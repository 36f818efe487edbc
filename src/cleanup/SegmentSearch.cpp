// The nearest segment of the crossing lines inside a rectangle. Each search walks the lines of
// one kind in one direction and takes a line's position from its segment 0 alone: a line whose
// segment 0 lies short of the rectangle is passed over, one whose segment 0 lies beyond it ends
// the search (the lines are in order, so every later one lies beyond too). Within a line the
// first overlapping segment in order along the line is the answer. When one is found its line
// and segment index are written out; otherwise both outputs are left as the caller set them.
// Free end resolution searches with the index of the crossing lines, which passes over the lines
// before the first one (after the last one) the walk would not pass over anyway.

#include "cleanup/SegmentJunctions.h"

namespace {

bool Overlaps(const LineSegment &s, const FormRect &r)
{
    return s.nX2 >= r.nLeft && s.nX1 <= r.nRight && s.nY1 <= r.nBottom && s.nY2 >= r.nTop;
}

// Index of the first segment of a line that overlaps the rectangle, or -1.
int FirstOverlap(const LineSegment *pSegs, int n, const FormRect &r)
{
    for (int i = 0; i < n; ++i)
        if (Overlaps(pSegs[i], r))
            return i;
    return -1;
}

} // namespace

// The leftmost vertical segment in the rectangle.
int FindFirstVerSegment(CFormAnalyzer &ctx, const CrossingIndex &verLines, int b, FormRect rect,
                        int *pnLine, int *pnSeg)
{
    for (int v = verLines.FirstLineNotBefore(rect); v < ctx.n_pnVerLineNum[b]; ++v) {
        const LineSegment *p = ctx.n_pppVerLines[b][v];
        const int n = ctx.n_ppnVerSegNum[b][v];
        if (n <= 0 || p[0].nX2 < rect.nLeft)
            continue;
        if (p[0].nX1 > rect.nRight)
            break;
        const int i = FirstOverlap(p, n, rect);
        if (i >= 0) {
            *pnLine = v;
            *pnSeg = i;
            break;
        }
    }
    return 1;
}

// The rightmost vertical segment in the rectangle.
int FindLastVerSegment(CFormAnalyzer &ctx, const CrossingIndex &verLines, int b, FormRect rect,
                       int *pnLine, int *pnSeg)
{
    for (int v = verLines.LastLineNotAfter(rect); v >= 0; --v) {
        const LineSegment *p = ctx.n_pppVerLines[b][v];
        const int n = ctx.n_ppnVerSegNum[b][v];
        if (n <= 0 || p[0].nX1 > rect.nRight)
            continue;
        if (p[0].nX2 < rect.nLeft)
            break;
        const int i = FirstOverlap(p, n, rect);
        if (i >= 0) {
            *pnLine = v;
            *pnSeg = i;
            break;
        }
    }
    return 1;
}

// The topmost horizontal segment in the rectangle.
int FindFirstHorSegment(CFormAnalyzer &ctx, const CrossingIndex &horLines, int b, FormRect rect,
                        int *pnLine, int *pnSeg)
{
    for (int h = horLines.FirstLineNotBefore(rect); h < ctx.n_pnHorLineNum[b]; ++h) {
        const LineSegment *p = ctx.n_pppHorLines[b][h];
        const int n = ctx.n_ppnHorSegNum[b][h];
        if (n <= 0 || p[0].nY2 < rect.nTop)
            continue;
        if (p[0].nY1 > rect.nBottom)
            break;
        const int i = FirstOverlap(p, n, rect);
        if (i >= 0) {
            *pnLine = h;
            *pnSeg = i;
            break;
        }
    }
    return 1;
}

// The lowest horizontal segment in the rectangle.
int FindLastHorSegment(CFormAnalyzer &ctx, const CrossingIndex &horLines, int b, FormRect rect,
                       int *pnLine, int *pnSeg)
{
    for (int h = horLines.LastLineNotAfter(rect); h >= 0; --h) {
        const LineSegment *p = ctx.n_pppHorLines[b][h];
        const int n = ctx.n_ppnHorSegNum[b][h];
        if (n <= 0 || p[0].nY1 > rect.nBottom)
            continue;
        if (p[0].nY2 < rect.nTop)
            break;
        const int i = FirstOverlap(p, n, rect);
        if (i >= 0) {
            *pnLine = h;
            *pnSeg = i;
            break;
        }
    }
    return 1;
}

// A single search needs no index.
int CFormAnalyzer::FindFirstVerSegment(int b, FormRect rect, int *pnLine, int *pnSeg)
{
    CrossingIndex verLines;
    verLines.Plain(*this, b, true);
    return ::FindFirstVerSegment(*this, verLines, b, rect, pnLine, pnSeg);
}

int CFormAnalyzer::FindLastVerSegment(int b, FormRect rect, int *pnLine, int *pnSeg)
{
    CrossingIndex verLines;
    verLines.Plain(*this, b, true);
    return ::FindLastVerSegment(*this, verLines, b, rect, pnLine, pnSeg);
}

int CFormAnalyzer::FindFirstHorSegment(int b, FormRect rect, int *pnLine, int *pnSeg)
{
    CrossingIndex horLines;
    horLines.Plain(*this, b, false);
    return ::FindFirstHorSegment(*this, horLines, b, rect, pnLine, pnSeg);
}

int CFormAnalyzer::FindLastHorSegment(int b, FormRect rect, int *pnLine, int *pnSeg)
{
    CrossingIndex horLines;
    horLines.Plain(*this, b, false);
    return ::FindLastHorSegment(*this, horLines, b, rect, pnLine, pnSeg);
}
