// The junction fields of every segment of every block, from the lines as they stand before grid
// completion moves any end: for each segment, the first and the last crossing line it meets, the
// code of each meeting, the crossing segment met, and whether the segment runs on past it. A
// segment that meets no crossing line has both cross lines -1 and both ends free.
#include "context/FormAnalyzer.h"

namespace {
FormRect RectOf(const LineSegment &s)
{
    return FormRect{s.nX1, s.nY1, s.nX2, s.nY2};
}

// Walks the vertical lines of block b from nFirst in steps of nStep (+1 or -1), each line's
// segments in order, and classifies each against the horizontal rectangle. *pnJunction takes the
// code of every pair tried. Returns the first code other than 0, with its line and segment.
int ScanVerLines(CFormAnalyzer &ctx, int b, FormRect hor, int nFirst, int nStep, int *pnJunction,
                 int *pnLine, int *pnSeg)
{
    const int nLines = ctx.n_pnVerLineNum[b];
    for (int v = nFirst; v >= 0 && v < nLines; v += nStep) {
        const LineSegment *pSegs = ctx.n_pppVerLines[b][v];
        for (int t = 0; t < ctx.n_ppnVerSegNum[b][v]; ++t) {
            const int c = ctx.GetJunctionCode(hor, RectOf(pSegs[t]));
            *pnJunction = c;
            if (c != 0) {
                *pnLine = v;
                *pnSeg = t;
                return c;
            }
        }
    }
    return 0;
}

// The mirror: the horizontal lines against a vertical rectangle (still classified horizontal
// first).
int ScanHorLines(CFormAnalyzer &ctx, int b, FormRect ver, int nFirst, int nStep, int *pnJunction,
                 int *pnLine, int *pnSeg)
{
    const int nLines = ctx.n_pnHorLineNum[b];
    for (int h = nFirst; h >= 0 && h < nLines; h += nStep) {
        const LineSegment *pSegs = ctx.n_pppHorLines[b][h];
        for (int t = 0; t < ctx.n_ppnHorSegNum[b][h]; ++t) {
            const int c = ctx.GetJunctionCode(RectOf(pSegs[t]), ver);
            *pnJunction = c;
            if (c != 0) {
                *pnLine = h;
                *pnSeg = t;
                return c;
            }
        }
    }
    return 0;
}

void MarkUnattached(LineSegment &s)
{
    s.nStartCrossLine = s.nEndCrossLine = -1;
    s.nStartFree = s.nEndFree = 1;
}

// A horizontal segment's start is its left end: the first vertical line met from the left, and
// free when the segment reaches on to the left of it; its end the mirror from the right.
void ComputeHorJunctions(CFormAnalyzer &ctx, int b, LineSegment &s)
{
    const FormRect hor = RectOf(s);
    int c =
        ScanVerLines(ctx, b, hor, 0, 1, &s.nStartJunction, &s.nStartCrossLine, &s.nStartCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nStartFree = ctx.HasLeftArm(c);
    c = ScanVerLines(ctx, b, hor, ctx.n_pnVerLineNum[b] - 1, -1, &s.nEndJunction, &s.nEndCrossLine,
                     &s.nEndCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nEndFree = ctx.HasRightArm(c);
}

// A vertical segment's start is its top end, its end the bottom end.
void ComputeVerJunctions(CFormAnalyzer &ctx, int b, LineSegment &s)
{
    const FormRect ver = RectOf(s);
    int c =
        ScanHorLines(ctx, b, ver, 0, 1, &s.nStartJunction, &s.nStartCrossLine, &s.nStartCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nStartFree = ctx.HasUpArm(c);
    c = ScanHorLines(ctx, b, ver, ctx.n_pnHorLineNum[b] - 1, -1, &s.nEndJunction, &s.nEndCrossLine,
                     &s.nEndCrossSeg);
    if (c == 0) {
        MarkUnattached(s);
        return;
    }
    s.nEndFree = ctx.HasDownArm(c);
}
} // namespace

int CFormAnalyzer::ComputeSegmentJunctions()
{
    for (int b = 0; b < n_nBlockNum; ++b) {
        for (int j = 0; j < n_pnHorLineNum[b]; ++j)
            for (int k = 0; k < n_ppnHorSegNum[b][j]; ++k)
                ComputeHorJunctions(*this, b, n_pppHorLines[b][j][k]);
        for (int j = 0; j < n_pnVerLineNum[b]; ++j)
            for (int k = 0; k < n_ppnVerSegNum[b][j]; ++k)
                ComputeVerJunctions(*this, b, n_pppVerLines[b][j][k]);
    }
    return 1;
}
