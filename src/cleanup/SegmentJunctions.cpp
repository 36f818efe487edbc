// Junction update of one segment: brings the junction fields of a single segment up to date with
// the crossing lines as they stand now. The first crossing is found scanning the crossing lines
// from the first one on, the last crossing scanning them from the last one back; the free flags
// say whether the segment runs on past them. A segment that meets no crossing line has no cross
// lines (-1) and both ends free. Free end resolution updates a segment before every decision;
// it walks an index of the crossing lines, which gives the same fields as the plain walk of a
// single update.

#include "cleanup/SegmentJunctions.h"

namespace {

FormRect RectOf(const LineSegment &s)
{
    return FormRect{s.nX1, s.nY1, s.nX2, s.nY2};
}

// What a segment that meets no crossing line records: no cross lines, both ends free.
void MarkUncrossed(LineSegment &s)
{
    s.nStartCrossLine = s.nEndCrossLine = -1;
    s.nStartFree = s.nEndFree = 1;
}

} // namespace

// The crossing lines of a horizontal segment are the vertical lines of its block. Each code tried
// is stored, so a segment that meets none keeps the code of the last pair tried (0); the pairs
// the index passes over would all have stored 0.
int UpdateHorSegJunctions(CFormAnalyzer &ctx, const CrossingIndex &verLines, int b, int j, int k)
{
    LineSegment &s = ctx.n_pppHorLines[b][j][k];
    const FormRect hor = RectOf(s);
    LineSegment *const *ppVer = ctx.n_pppVerLines[b];

    if (verLines.HasSegments())
        s.nStartJunction = JUNCTION_NONE;
    const bool bStartMet = verLines.Walk(hor, true, [&](int v, int i) {
        const int c = ctx.GetJunctionCode(hor, RectOf(ppVer[v][i]));
        if (c == JUNCTION_NONE)
            return false;
        s.nStartJunction = c;
        s.nStartCrossSeg = i;
        s.nStartCrossLine = v;
        s.nStartFree = ctx.HasLeftArm(c);
        return true;
    });
    if (!bStartMet)
        MarkUncrossed(s);

    if (verLines.HasSegments())
        s.nEndJunction = JUNCTION_NONE;
    const bool bEndMet = verLines.Walk(hor, false, [&](int v, int i) {
        const int c = ctx.GetJunctionCode(hor, RectOf(ppVer[v][i]));
        if (c == JUNCTION_NONE)
            return false;
        s.nEndJunction = c;
        s.nEndCrossSeg = i;
        s.nEndCrossLine = v;
        s.nEndFree = ctx.HasRightArm(c);
        return true;
    });
    if (!bEndMet)
        MarkUncrossed(s);
    return 1;
}

// The mirror: the crossing lines are the horizontal lines, from the top down and from the bottom
// up. The classification still takes the horizontal rectangle first.
int UpdateVerSegJunctions(CFormAnalyzer &ctx, const CrossingIndex &horLines, int b, int j, int k)
{
    LineSegment &s = ctx.n_pppVerLines[b][j][k];
    const FormRect ver = RectOf(s);
    LineSegment *const *ppHor = ctx.n_pppHorLines[b];

    if (horLines.HasSegments())
        s.nStartJunction = JUNCTION_NONE;
    const bool bStartMet = horLines.Walk(ver, true, [&](int h, int i) {
        const int c = ctx.GetJunctionCode(RectOf(ppHor[h][i]), ver);
        if (c == JUNCTION_NONE)
            return false;
        s.nStartJunction = c;
        s.nStartCrossSeg = i;
        s.nStartCrossLine = h;
        s.nStartFree = ctx.HasUpArm(c);
        return true;
    });
    if (!bStartMet)
        MarkUncrossed(s);

    if (horLines.HasSegments())
        s.nEndJunction = JUNCTION_NONE;
    const bool bEndMet = horLines.Walk(ver, false, [&](int h, int i) {
        const int c = ctx.GetJunctionCode(RectOf(ppHor[h][i]), ver);
        if (c == JUNCTION_NONE)
            return false;
        s.nEndJunction = c;
        s.nEndCrossSeg = i;
        s.nEndCrossLine = h;
        s.nEndFree = ctx.HasDownArm(c);
        return true;
    });
    if (!bEndMet)
        MarkUncrossed(s);
    return 1;
}

// A single update walks every crossing line: an index would cost more than it saves.
int CFormAnalyzer::ComputeHorSegJunctions(int b, int j, int k)
{
    CrossingIndex verLines;
    verLines.Plain(*this, b, true);
    return UpdateHorSegJunctions(*this, verLines, b, j, k);
}

int CFormAnalyzer::ComputeVerSegJunctions(int b, int j, int k)
{
    CrossingIndex horLines;
    horLines.Plain(*this, b, false);
    return UpdateVerSegJunctions(*this, horLines, b, j, k);
}
