// The junction fields of every segment of every block, from the lines as they stand before grid
// completion moves any end: for each segment, the first and the last crossing line it meets, the
// code of each meeting, the crossing segment met, and whether the segment runs on past it. A
// segment that meets no crossing line has both cross lines -1 and both ends free.
#include "context/FormAnalyzer.h"
#include "lines/CrossingIndex.h"

namespace {
FormRect RectOf(const LineSegment &s)
{
    return FormRect{s.nX1, s.nY1, s.nX2, s.nY2};
}

// Walks the vertical lines of block b (first to last, or last to first), each line's segments in
// order, and classifies each against the horizontal rectangle. *pnJunction takes the code of
// every pair tried; the pairs the index passes over would all give 0. Returns the first code
// other than 0, with its line and segment.
int ScanVerLines(CFormAnalyzer &ctx, int b, const CrossingIndex &verLines, FormRect hor,
                 bool bForward, int *pnJunction, int *pnLine, int *pnSeg)
{
    LineSegment *const *ppVer = ctx.n_pppVerLines[b];
    if (verLines.HasSegments())
        *pnJunction = JUNCTION_NONE;
    int nCode = 0;
    verLines.Walk(hor, bForward, [&](int v, int t) {
        nCode = ctx.GetJunctionCode(hor, RectOf(ppVer[v][t]));
        if (nCode == 0)
            return false;
        *pnJunction = nCode;
        *pnLine = v;
        *pnSeg = t;
        return true;
    });
    return nCode;
}

// The mirror: the horizontal lines against a vertical rectangle (still classified horizontal
// first).
int ScanHorLines(CFormAnalyzer &ctx, int b, const CrossingIndex &horLines, FormRect ver,
                 bool bForward, int *pnJunction, int *pnLine, int *pnSeg)
{
    LineSegment *const *ppHor = ctx.n_pppHorLines[b];
    if (horLines.HasSegments())
        *pnJunction = JUNCTION_NONE;
    int nCode = 0;
    horLines.Walk(ver, bForward, [&](int h, int t) {
        nCode = ctx.GetJunctionCode(RectOf(ppHor[h][t]), ver);
        if (nCode == 0)
            return false;
        *pnJunction = nCode;
        *pnLine = h;
        *pnSeg = t;
        return true;
    });
    return nCode;
}

void MarkUnattached(LineSegment &s)
{
    s.nStartCrossLine = s.nEndCrossLine = -1;
    s.nStartFree = s.nEndFree = 1;
}

// A horizontal segment's start is its left end: the first vertical line met from the left, and
// free when the segment reaches on to the left of it; its end the mirror from the right.
void ComputeHorJunctions(CFormAnalyzer &ctx, int b, const CrossingIndex &verLines, LineSegment &s)
{
    const FormRect hor = RectOf(s);
    int c = ScanVerLines(ctx, b, verLines, hor, true, &s.nStartJunction, &s.nStartCrossLine,
                         &s.nStartCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nStartFree = ctx.HasLeftArm(c);
    c = ScanVerLines(ctx, b, verLines, hor, false, &s.nEndJunction, &s.nEndCrossLine,
                     &s.nEndCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nEndFree = ctx.HasRightArm(c);
}

// A vertical segment's start is its top end, its end the bottom end.
void ComputeVerJunctions(CFormAnalyzer &ctx, int b, const CrossingIndex &horLines, LineSegment &s)
{
    const FormRect ver = RectOf(s);
    int c = ScanHorLines(ctx, b, horLines, ver, true, &s.nStartJunction, &s.nStartCrossLine,
                         &s.nStartCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nStartFree = ctx.HasUpArm(c);
    c = ScanHorLines(ctx, b, horLines, ver, false, &s.nEndJunction, &s.nEndCrossLine,
                     &s.nEndCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nEndFree = ctx.HasDownArm(c);
}
} // namespace

// Only junction fields are written, never a rectangle, so each block's lines are indexed once
// for all of its segments. Returns 0 after "Not enough memory!" when a large block's index can't
// be had; the segments of the blocks before it are done.
int CFormAnalyzer::ComputeSegmentJunctions()
{
    CrossingIndex verLines, horLines;
    for (int b = 0; b < n_nBlockNum; ++b) {
        if (!verLines.Build(*this, b, true) || !horLines.Build(*this, b, false))
            return 0;
        for (int j = 0; j < n_pnHorLineNum[b]; ++j)
            for (int k = 0; k < n_ppnHorSegNum[b][j]; ++k)
                ComputeHorJunctions(*this, b, verLines, n_pppHorLines[b][j][k]);
        for (int j = 0; j < n_pnVerLineNum[b]; ++j)
            for (int k = 0; k < n_ppnVerSegNum[b][j]; ++k)
                ComputeVerJunctions(*this, b, horLines, n_pppVerLines[b][j][k]);
    }
    return 1;
}
