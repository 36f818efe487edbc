// Free end resolution: settles every segment end that runs on past its outermost crossing line,
// and every segment that meets no crossing line at all. Such an end is
//   joined  - two segments of one line with no crossing line in the gap become one;
//   reached - moved to the far edge of the next crossing segment it was heading for;
//   trimmed - cut back to the far edge of its own outermost crossing, when the overshoot is a stub;
//   deleted - the segment goes, when it is too short or too far from any crossing for its length.
// The stage sweeps all lines of all blocks in six passes (horizontal gaps, starts and ends, then
// the vertical ones) and sweeps again while a sweep deleted a segment; moving ends alone does not
// call for another sweep. Every deletion goes through the line table operations, so a line that
// loses its last segment disappears. A pass edits only its own side, so the crossing lines of
// the block it walks are indexed once for the pass; the index of a large block needs memory,
// and when that can't be had the stage stops with 0 after "Not enough memory!", tables valid.
// Otherwise it returns 1.
//
// Terms along a segment's line: its start is the low end (nX1 horizontally, nY1 vertically), its
// end the high one, its length high - low. The far edge of a crossing segment, seen from an end,
// is its edge on the same side as that end. For an end heading for a crossing segment V, the
// distance d runs from the end to V's far edge; the overshoot o runs from the far edge of the
// segment's own outermost crossing C on that side to the end.

#include <algorithm>

#include "cleanup/SegmentJunctions.h"
#include "lines/BlockTableScope.h"

namespace {

// The coordinates that run along a line: nX1/nX2 for horizontal lines, nY1/nY2 for vertical ones.
struct Axis {
    int LineSegment::*pLow;
    int LineSegment::*pHigh;
};
const Axis kAlongHor = {&LineSegment::nX1, &LineSegment::nX2};
const Axis kAlongVer = {&LineSegment::nY1, &LineSegment::nY2};

enum Side { SIDE_START, SIDE_END };

// What became of an end. Only END_DELETE asks the caller to remove the segment.
enum EndOutcome { END_REACHED, END_TRIMMED, END_EXTENDED, END_UNTOUCHED, END_DELETE };

int LineSegment::*EdgeOf(Axis ax, Side side)
{
    return side == SIDE_END ? ax.pHigh : ax.pLow;
}

int Length(const LineSegment &s, Axis ax)
{
    return s.*ax.pHigh - s.*ax.pLow;
}

int Distance(const LineSegment &s, const LineSegment &v, Axis ax, Side side)
{
    return side == SIDE_END ? v.*ax.pHigh - s.*ax.pHigh : s.*ax.pLow - v.*ax.pLow;
}

int Overshoot(const LineSegment &s, const LineSegment &c, Axis ax, Side side)
{
    return side == SIDE_END ? s.*ax.pHigh - c.*ax.pHigh : c.*ax.pLow - s.*ax.pLow;
}

EndOutcome Reach(LineSegment &s, const LineSegment &v, Axis ax, Side side)
{
    int LineSegment::*pEdge = EdgeOf(ax, side);
    s.*pEdge = v.*pEdge;
    return END_REACHED;
}

// A trimmed segment shorter than 4 mm is not worth keeping.
EndOutcome Trim(LineSegment &s, const LineSegment &c, Axis ax, Side side, int F)
{
    int LineSegment::*pEdge = EdgeOf(ax, side);
    s.*pEdge = c.*pEdge;
    return Length(s, ax) < F ? END_DELETE : END_TRIMMED;
}

// For a segment that meets no crossing line: it goes when the crossing is further away than the
// segment is long, or when it is shorter than 8 mm; otherwise it reaches the crossing.
EndOutcome Attach(LineSegment &s, const LineSegment &v, Axis ax, Side side, int F)
{
    const int nLength = Length(s, ax);
    if (Distance(s, v, ax, side) > nLength || nLength < 2 * F)
        return END_DELETE;
    return Reach(s, v, ax, side);
}

// For an end past its own crossing c: it reaches v when it overshoots c by more than v is away.
EndOutcome Settle(LineSegment &s, const LineSegment &v, const LineSegment &c, Axis ax, Side side,
                  int F)
{
    if (Overshoot(s, c, ax, side) > Distance(s, v, ax, side))
        return Reach(s, v, ax, side);
    return Trim(s, c, ax, side, F);
}

// An end facing a crossing segment v in a gap; c is the own crossing on that side, null when the
// segment meets no crossing line.
EndOutcome TowardsGapCrossing(LineSegment &s, const LineSegment &v, const LineSegment *c, Axis ax,
                              Side side, int F)
{
    return c ? Settle(s, v, *c, ax, side, F) : Attach(s, v, ax, side, F);
}

// The outer end of a line's first or last segment. v is the nearest crossing segment beyond the
// end (null when there is none), c the own outermost crossing on that side (null when the segment
// meets none), nOuterEdge the edge of the block's outermost crossing line on that side. An end
// that overshoots by more than 4 mm is taken to be heading for v, however far it is.
EndOutcome TowardsOuterCrossing(LineSegment &s, const LineSegment *v, const LineSegment *c,
                                int nOuterEdge, Axis ax, Side side, int F)
{
    if (v) {
        if (!c)
            return Attach(s, *v, ax, side, F);
        const int o = Overshoot(s, *c, ax, side);
        if (o > Distance(s, *v, ax, side) || o > F)
            return Reach(s, *v, ax, side);
        return Trim(s, *c, ax, side, F);
    }
    if (!c && Length(s, ax) < 2 * F)
        return END_DELETE;
    if (c && Overshoot(s, *c, ax, side) < F)
        return Trim(s, *c, ax, side, F);
    // Nothing beyond: an end short of the outermost line is drawn out to it.
    int &nEdge = s.*EdgeOf(ax, side);
    if (side == SIDE_END ? nEdge < nOuterEdge : nEdge > nOuterEdge)
        nEdge = nOuterEdge;
    return END_EXTENDED;
}

// Removes one segment and tells whether its line went with it.
bool RemoveHorSegment(CFormAnalyzer &ctx, int b, int j, int k)
{
    const bool bLineGone = ctx.n_ppnHorSegNum[b][j] == 1;
    ctx.DeleteHorSegment(b, j, k);
    return bLineGone;
}

bool RemoveVerSegment(CFormAnalyzer &ctx, int b, int j, int k)
{
    const bool bLineGone = ctx.n_ppnVerSegNum[b][j] == 1;
    ctx.DeleteVerSegment(b, j, k);
    return bLineGone;
}

// The crossing segments that a segment's junction fields name; null when it meets none.
const LineSegment *FirstVerCrossing(const CFormAnalyzer &ctx, int b, const LineSegment &s)
{
    return s.nStartCrossLine < 0 ? nullptr
                                 : &ctx.n_pppVerLines[b][s.nStartCrossLine][s.nStartCrossSeg];
}

const LineSegment *LastVerCrossing(const CFormAnalyzer &ctx, int b, const LineSegment &s)
{
    return s.nEndCrossLine < 0 ? nullptr : &ctx.n_pppVerLines[b][s.nEndCrossLine][s.nEndCrossSeg];
}

const LineSegment *FirstHorCrossing(const CFormAnalyzer &ctx, int b, const LineSegment &s)
{
    return s.nStartCrossLine < 0 ? nullptr
                                 : &ctx.n_pppHorLines[b][s.nStartCrossLine][s.nStartCrossSeg];
}

const LineSegment *LastHorCrossing(const CFormAnalyzer &ctx, int b, const LineSegment &s)
{
    return s.nEndCrossLine < 0 ? nullptr : &ctx.n_pppHorLines[b][s.nEndCrossLine][s.nEndCrossSeg];
}

// ---- the gap passes ----
// Each pair of neighbouring segments A, B of a line whose facing ends are not both held by a
// crossing is settled. The pair index then steps back by one for every segment deleted before it
// advances. Both return true when the line itself disappeared, so that the caller looks at the
// line that took its index.

bool HorGapPass(CFormAnalyzer &ctx, const CrossingIndex &crossings, int b, int j, bool &bChanged)
{
    const int F = ctx.n_nFourMM;
    int k = 0;
    while (k < ctx.n_ppnHorSegNum[b][j] - 1) {
        UpdateHorSegJunctions(ctx, crossings, b, j, k);
        UpdateHorSegJunctions(ctx, crossings, b, j, k + 1);
        LineSegment &a = ctx.n_pppHorLines[b][j][k];
        LineSegment &n = ctx.n_pppHorLines[b][j][k + 1];
        if (!a.nEndFree && !n.nStartFree) {
            ++k;
            continue;
        }
        const FormRect gap = {a.nX2 + 1, a.nY1, n.nX1 - 1, a.nY2};
        int l1 = -1, s1 = -1, l2 = -1, s2 = -1;
        bool bJoin = false, bDeleteA = false, bDeleteB = false;
        if (a.nEndFree) {
            FindFirstVerSegment(ctx, crossings, b, gap, &l1, &s1);
            if (l1 < 0) {
                bJoin = true;
            } else if (!n.nStartFree) {
                const LineSegment &v1 = ctx.n_pppVerLines[b][l1][s1];
                if (a.nStartCrossLine < 0)
                    bDeleteA = Attach(a, v1, kAlongHor, SIDE_END, F) == END_DELETE;
                else if (l1 == n.nStartCrossLine)
                    bJoin = true; // the first line in the gap is the one B starts on
                else
                    bDeleteA = Settle(a, v1, *LastVerCrossing(ctx, b, a), kAlongHor, SIDE_END, F) ==
                               END_DELETE;
            } else {
                FindLastVerSegment(ctx, crossings, b, gap, &l2, &s2);
                const EndOutcome ea =
                    TowardsGapCrossing(a, ctx.n_pppVerLines[b][l1][s1], LastVerCrossing(ctx, b, a),
                                       kAlongHor, SIDE_END, F);
                const EndOutcome eb = l2 < 0 ? END_UNTOUCHED
                                             : TowardsGapCrossing(n, ctx.n_pppVerLines[b][l2][s2],
                                                                  FirstVerCrossing(ctx, b, n),
                                                                  kAlongHor, SIDE_START, F);
                bDeleteA = ea == END_DELETE;
                bDeleteB = eb == END_DELETE;
                // Both pieces met across one line: they are one segment again.
                bJoin = l1 == l2 && ea == END_REACHED && eb == END_REACHED;
            }
        } else {
            FindLastVerSegment(ctx, crossings, b, gap, &l2, &s2);
            if (l2 < 0) {
                bJoin = true;
            } else {
                const LineSegment &v2 = ctx.n_pppVerLines[b][l2][s2];
                if (n.nStartCrossLine < 0)
                    bDeleteB = Attach(n, v2, kAlongHor, SIDE_START, F) == END_DELETE;
                else if (l2 == a.nEndCrossLine)
                    bJoin = true; // the last line in the gap is the one A ends on
                else
                    bDeleteB = Settle(n, v2, *FirstVerCrossing(ctx, b, n), kAlongHor, SIDE_START,
                                      F) == END_DELETE;
            }
        }
        if (bJoin) {
            a.nX2 = n.nX2;
            bDeleteB = true;
        }

        // B first, so that A's index still holds.
        int nDeleted = 0;
        bool bLineGone = false;
        if (bDeleteB) {
            bLineGone = RemoveHorSegment(ctx, b, j, k + 1) || bLineGone;
            ++nDeleted;
        }
        if (bDeleteA) {
            bLineGone = RemoveHorSegment(ctx, b, j, k) || bLineGone;
            ++nDeleted;
        }
        if (nDeleted > 0)
            bChanged = true;
        if (bLineGone)
            return true;
        k = std::max(k - nDeleted + 1, 0);
    }
    return false;
}

bool VerGapPass(CFormAnalyzer &ctx, const CrossingIndex &crossings, int b, int j, bool &bChanged)
{
    const int F = ctx.n_nFourMM;
    int k = 0;
    while (k < ctx.n_ppnVerSegNum[b][j] - 1) {
        UpdateVerSegJunctions(ctx, crossings, b, j, k);
        UpdateVerSegJunctions(ctx, crossings, b, j, k + 1);
        LineSegment &a = ctx.n_pppVerLines[b][j][k];
        LineSegment &n = ctx.n_pppVerLines[b][j][k + 1];
        if (!a.nEndFree && !n.nStartFree) {
            ++k;
            continue;
        }
        const FormRect gap = {a.nX1, a.nY2 + 1, a.nX2, n.nY1 - 1};
        int l1 = -1, s1 = -1, l2 = -1, s2 = -1;
        bool bJoin = false, bDeleteA = false, bDeleteB = false;
        if (a.nEndFree) {
            FindFirstHorSegment(ctx, crossings, b, gap, &l1, &s1);
            if (l1 < 0) {
                bJoin = true;
            } else if (!n.nStartFree) {
                const LineSegment &v1 = ctx.n_pppHorLines[b][l1][s1];
                if (a.nStartCrossLine < 0)
                    bDeleteA = Attach(a, v1, kAlongVer, SIDE_END, F) == END_DELETE;
                else if (l1 == n.nStartCrossLine)
                    bJoin = true; // the first line in the gap is the one B starts on
                else
                    bDeleteA = Settle(a, v1, *LastHorCrossing(ctx, b, a), kAlongVer, SIDE_END, F) ==
                               END_DELETE;
            } else {
                FindLastHorSegment(ctx, crossings, b, gap, &l2, &s2);
                const EndOutcome ea =
                    TowardsGapCrossing(a, ctx.n_pppHorLines[b][l1][s1], LastHorCrossing(ctx, b, a),
                                       kAlongVer, SIDE_END, F);
                const EndOutcome eb = l2 < 0 ? END_UNTOUCHED
                                             : TowardsGapCrossing(n, ctx.n_pppHorLines[b][l2][s2],
                                                                  FirstHorCrossing(ctx, b, n),
                                                                  kAlongVer, SIDE_START, F);
                bDeleteA = ea == END_DELETE;
                bDeleteB = eb == END_DELETE;
                // Both pieces met across one line: they are one segment again.
                bJoin = l1 == l2 && ea == END_REACHED && eb == END_REACHED;
            }
        } else {
            FindLastHorSegment(ctx, crossings, b, gap, &l2, &s2);
            if (l2 < 0) {
                bJoin = true;
            } else {
                const LineSegment &v2 = ctx.n_pppHorLines[b][l2][s2];
                if (n.nStartCrossLine < 0)
                    bDeleteB = Attach(n, v2, kAlongVer, SIDE_START, F) == END_DELETE;
                else if (l2 == a.nEndCrossLine)
                    bJoin = true; // the last line in the gap is the one A ends on
                else
                    bDeleteB = Settle(n, v2, *FirstHorCrossing(ctx, b, n), kAlongVer, SIDE_START,
                                      F) == END_DELETE;
            }
        }
        if (bJoin) {
            a.nY2 = n.nY2;
            bDeleteB = true;
        }

        // B first, so that A's index still holds.
        int nDeleted = 0;
        bool bLineGone = false;
        if (bDeleteB) {
            bLineGone = RemoveVerSegment(ctx, b, j, k + 1) || bLineGone;
            ++nDeleted;
        }
        if (bDeleteA) {
            bLineGone = RemoveVerSegment(ctx, b, j, k) || bLineGone;
            ++nDeleted;
        }
        if (nDeleted > 0)
            bChanged = true;
        if (bLineGone)
            return true;
        k = std::max(k - nDeleted + 1, 0);
    }
    return false;
}

// ---- the start and end passes ----
// The outer end of a line's first (last) segment, towards the nearest crossing segment in its
// band between it and the block's edge. Each returns true when the segment was deleted, so that
// the caller looks at the same line index again.

bool HorStartPass(CFormAnalyzer &ctx, const CrossingIndex &crossings, int b, int j, bool &bChanged)
{
    UpdateHorSegJunctions(ctx, crossings, b, j, 0);
    LineSegment &s = ctx.n_pppHorLines[b][j][0];
    if (!s.nStartFree)
        return false;
    const FormRect toEdge = {ctx.n_pComps[b].nLeft, s.nY1, std::max(s.nX1 - 1, 0), s.nY2};
    int nLine = -1, nSeg = -1;
    FindLastVerSegment(ctx, crossings, b, toEdge, &nLine, &nSeg);
    const LineSegment *v = nLine < 0 ? nullptr : &ctx.n_pppVerLines[b][nLine][nSeg];
    const int nOuterEdge = ctx.n_pppVerLines[b][0][0].nX1;
    if (TowardsOuterCrossing(s, v, FirstVerCrossing(ctx, b, s), nOuterEdge, kAlongHor, SIDE_START,
                             ctx.n_nFourMM) != END_DELETE)
        return false;
    ctx.DeleteHorSegment(b, j, 0);
    bChanged = true;
    return true;
}

bool HorEndPass(CFormAnalyzer &ctx, const CrossingIndex &crossings, int b, int j, bool &bChanged)
{
    const int k = ctx.n_ppnHorSegNum[b][j] - 1;
    UpdateHorSegJunctions(ctx, crossings, b, j, k);
    LineSegment &s = ctx.n_pppHorLines[b][j][k];
    if (!s.nEndFree)
        return false;
    const int nRight = ctx.n_pComps[b].nRight;
    const FormRect toEdge = {std::min(s.nX2 + 1, nRight), s.nY1, nRight, s.nY2};
    int nLine = -1, nSeg = -1;
    FindFirstVerSegment(ctx, crossings, b, toEdge, &nLine, &nSeg);
    const LineSegment *v = nLine < 0 ? nullptr : &ctx.n_pppVerLines[b][nLine][nSeg];
    const int nOuterEdge = ctx.n_pppVerLines[b][ctx.n_pnVerLineNum[b] - 1][0].nX2;
    if (TowardsOuterCrossing(s, v, LastVerCrossing(ctx, b, s), nOuterEdge, kAlongHor, SIDE_END,
                             ctx.n_nFourMM) != END_DELETE)
        return false;
    ctx.DeleteHorSegment(b, j, k);
    bChanged = true;
    return true;
}

bool VerStartPass(CFormAnalyzer &ctx, const CrossingIndex &crossings, int b, int j, bool &bChanged)
{
    UpdateVerSegJunctions(ctx, crossings, b, j, 0);
    LineSegment &s = ctx.n_pppVerLines[b][j][0];
    if (!s.nStartFree)
        return false;
    const FormRect toEdge = {s.nX1, ctx.n_pComps[b].nTop, s.nX2, std::max(s.nY1 - 1, 0)};
    int nLine = -1, nSeg = -1;
    FindLastHorSegment(ctx, crossings, b, toEdge, &nLine, &nSeg);
    const LineSegment *v = nLine < 0 ? nullptr : &ctx.n_pppHorLines[b][nLine][nSeg];
    const int nOuterEdge = ctx.n_pppHorLines[b][0][0].nY1;
    if (TowardsOuterCrossing(s, v, FirstHorCrossing(ctx, b, s), nOuterEdge, kAlongVer, SIDE_START,
                             ctx.n_nFourMM) != END_DELETE)
        return false;
    ctx.DeleteVerSegment(b, j, 0);
    bChanged = true;
    return true;
}

bool VerEndPass(CFormAnalyzer &ctx, const CrossingIndex &crossings, int b, int j, bool &bChanged)
{
    const int k = ctx.n_ppnVerSegNum[b][j] - 1;
    UpdateVerSegJunctions(ctx, crossings, b, j, k);
    LineSegment &s = ctx.n_pppVerLines[b][j][k];
    if (!s.nEndFree)
        return false;
    const int nBottom = ctx.n_pComps[b].nBottom;
    const FormRect toEdge = {s.nX1, std::min(s.nY2 + 1, nBottom), s.nX2, nBottom};
    int nLine = -1, nSeg = -1;
    FindFirstHorSegment(ctx, crossings, b, toEdge, &nLine, &nSeg);
    const LineSegment *v = nLine < 0 ? nullptr : &ctx.n_pppHorLines[b][nLine][nSeg];
    const int nOuterEdge = ctx.n_pppHorLines[b][ctx.n_pnHorLineNum[b] - 1][0].nY2;
    if (TowardsOuterCrossing(s, v, LastHorCrossing(ctx, b, s), nOuterEdge, kAlongVer, SIDE_END,
                             ctx.n_nFourMM) != END_DELETE)
        return false;
    ctx.DeleteVerSegment(b, j, k);
    bChanged = true;
    return true;
}

// One pass over one line, with the index of the block's crossing lines; returns true when the
// same line index is to be examined again.
typedef bool (*LinePass)(CFormAnalyzer &ctx, const CrossingIndex &crossings, int b, int j,
                         bool &bChanged);

struct PassInfo {
    LinePass pfnPass;
    bool bHorizontal;     // walks the horizontal lines (else the vertical ones)
    bool bNeedsCrossings; // skips a block without crossing lines
};

// In the order they run within a sweep.
const PassInfo kPasses[] = {
    {HorGapPass, true, false},  {HorStartPass, true, true},  {HorEndPass, true, true},
    {VerGapPass, false, false}, {VerStartPass, false, true}, {VerEndPass, false, true},
};

} // namespace

int CFormAnalyzer::ResolveFreeEnds()
{
    // Blocks whose segments are all deleted go one by one.
    BlockTableScope blocksOnly(*this);
    CrossingIndex crossings;
    bool bChanged = true;
    while (bChanged) {
        bChanged = false;
        for (const PassInfo &pass : kPasses) {
            for (int b = 0; b < n_nBlockNum; ++b) {
                const int *pnLines = pass.bHorizontal ? n_pnHorLineNum : n_pnVerLineNum;
                const int *pnCrossings = pass.bHorizontal ? n_pnVerLineNum : n_pnHorLineNum;
                if (pass.bNeedsCrossings && pnCrossings[b] <= 0)
                    continue;
                // Indexed afresh for each pass over a block, since the passes before it may have
                // edited these lines, and again when a removed block puts the next one here.
                bool bIndexed = false;
                int j = 0;
                while (j < pnLines[b]) {
                    if (!bIndexed || !crossings.Describes(*this, b)) {
                        // A horizontal pass looks for vertical crossings, and the reverse.
                        if (!crossings.Build(*this, b, pass.bHorizontal))
                            return 0;
                        bIndexed = true;
                    }
                    if (!pass.pfnPass(*this, crossings, b, j, bChanged))
                        ++j;
                }
            }
        }
    }
    return 1;
}
