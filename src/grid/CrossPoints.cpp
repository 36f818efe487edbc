// The cross point table: for every horizontal line i and vertical line j of every block, whether
// and how the two lines meet (the junction code) and which segment of each does the meeting. The
// table is sized by the line counts when it is allocated and is never resized.
//
// ExtendCornerLines builds the table for its own use: wherever a horizontal segment ends in a
// corner at a vertical line that is not the outer line on that side, it is drawn out to the next
// vertical line its band meets, or to the outer line, which is then stretched to reach it. The
// table is released again at the end; the cell stage builds it afresh from the final lines.
#include "context/FormAnalyzer.h"
#include "lines/CrossingIndex.h"

namespace {
FormRect RectOf(const LineSegment &s)
{
    return FormRect{s.nX1, s.nY1, s.nX2, s.nY2};
}

size_t CountOf(int n)
{
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// The lines of both sides of the block the corner walk is on.
struct CornerIndexes {
    CrossingIndex horLines;
    CrossingIndex verLines;
};

// Stretches the first segment of an outer vertical line up or down to the band of h.
void StretchOuterLine(LineSegment &w, const LineSegment &h)
{
    if (h.nY1 > w.nY1)
        w.nY2 = h.nY2;
    else
        w.nY1 = h.nY1;
}

// h begins at vertical line j in a corner: the band of h left of v is searched for the nearest
// vertical line to the left, and h's start goes to that line's left edge. With none, h goes to
// the first vertical line, which is stretched to meet it. The indexes are widened over both.
void DrawOutStart(CFormAnalyzer &ctx, CornerIndexes &ix, int b, int i, int j, int s,
                  const LineSegment &v)
{
    LineSegment &h = ctx.n_pppHorLines[b][i][s];
    const FormRect probe{ctx.n_pComps[b].nLeft, h.nY1, v.nX1 - 1, h.nY2};
    LineSegment *const *ppVer = ctx.n_pppVerLines[b];
    const LineSegment *pFound = nullptr;
    ix.verLines.WalkFrom(j - 1, probe, false, [&](int k, int t) {
        if (ctx.GetJunctionCode(probe, RectOf(ppVer[k][t])) == 0)
            return false;
        pFound = &ppVer[k][t];
        return true;
    });
    if (pFound) {
        h.nX1 = pFound->nX1;
    } else {
        LineSegment &w = ctx.n_pppVerLines[b][0][0];
        h.nX1 = w.nX1;
        StretchOuterLine(w, h);
        ix.verLines.Widen(0, 0);
    }
    ix.horLines.Widen(i, s);
}

// The mirror: h ends at vertical line j in a corner and is drawn out to the right.
void DrawOutEnd(CFormAnalyzer &ctx, CornerIndexes &ix, int b, int i, int j, int s,
                const LineSegment &v)
{
    LineSegment &h = ctx.n_pppHorLines[b][i][s];
    const int nLast = ctx.n_pnVerLineNum[b] - 1;
    const FormRect probe{v.nX2 + 1, h.nY1, ctx.n_pComps[b].nRight, h.nY2};
    LineSegment *const *ppVer = ctx.n_pppVerLines[b];
    const LineSegment *pFound = nullptr;
    ix.verLines.WalkFrom(j + 1, probe, true, [&](int k, int t) {
        if (ctx.GetJunctionCode(probe, RectOf(ppVer[k][t])) == 0)
            return false;
        pFound = &ppVer[k][t];
        return true;
    });
    if (pFound) {
        h.nX2 = pFound->nX2;
    } else {
        LineSegment &w = ctx.n_pppVerLines[b][nLast][0];
        h.nX2 = w.nX2;
        StretchOuterLine(w, h);
        ix.verLines.Widen(nLast, 0);
    }
    ix.horLines.Widen(i, s);
}

// The first pair of a segment of horizontal line i and one of vertical line j that meets, in the
// order of the horizontal segments, then the vertical ones. Only the horizontal segments that
// come near the columns of line j are tried, and against each only the vertical segments that
// come near it. When none meets, the code is 0 and the segment indices keep whatever they held.
void FindCrossPoint(CFormAnalyzer &ctx, const CornerIndexes &ix, int b, int i, int j)
{
    CrossPoint &cp = ctx.n_pppCrossPoints[b][i][j];
    cp.nCode = 0;
    const LineSegment *pHor = ctx.n_pppHorLines[b][i];
    const LineSegment *pVer = ctx.n_pppVerLines[b][j];
    ix.horLines.WalkLine(i, ix.verLines.Extent(j), [&](int, int s) {
        const FormRect hor = RectOf(pHor[s]);
        return ix.verLines.WalkLine(j, hor, [&](int, int t) {
            const JunctionCode c = ctx.GetJunctionCode(hor, RectOf(pVer[t]));
            if (c == 0)
                return false;
            cp.nCode = c;
            cp.nHorSeg = s;
            cp.nVerSeg = t;
            return true;
        });
    });
}
} // namespace

// Every level is zero-filled, so a cross point never written reads "no meeting". On a failure
// what was obtained stays in the table (the row-pointer arrays are zero-filled before their rows
// are obtained, and later blocks keep a null entry), so the release can walk it as it is.
int CFormAnalyzer::AllocCrossPoints()
{
    n_pppCrossPoints =
        static_cast<CrossPoint ***>(PlatformCalloc(CountOf(n_nBlockNum), sizeof(CrossPoint **)));
    if (!n_pppCrossPoints) {
        PlatformReport("Not enough memory!--n_pppCrossPoints");
        return 0;
    }
    for (int b = 0; b < n_nBlockNum; ++b) {
        CrossPoint **ppRows = static_cast<CrossPoint **>(
            PlatformCalloc(CountOf(n_pnHorLineNum[b]), sizeof(CrossPoint *)));
        if (!ppRows) {
            PlatformReport("Not enough memory!--n_pppCrossPoints[i]");
            return 0;
        }
        n_pppCrossPoints[b] = ppRows;
        for (int i = 0; i < n_pnHorLineNum[b]; ++i) {
            ppRows[i] = static_cast<CrossPoint *>(
                PlatformCalloc(CountOf(n_pnVerLineNum[b]), sizeof(CrossPoint)));
            if (!ppRows[i]) {
                PlatformReport("Not enough memory!--n_pppCrossPoints[i][j]");
                return 0;
            }
        }
    }
    return 1;
}

// Every pair of a horizontal and a vertical segment is tried; a later meeting overwrites an
// earlier one, so each cross point names the last segments of the two lines that meet. The
// vertical lines of a block are indexed, so that each horizontal segment is tried only against
// the vertical segments that come near it, in the same order. Returns 0 after "Not enough
// memory!" when a large block's index can't be had.
int CFormAnalyzer::FillCrossPoints()
{
    CrossingIndex verLines;
    for (int b = 0; b < n_nBlockNum; ++b) {
        if (!verLines.Build(*this, b, true))
            return 0;
        LineSegment *const *ppVer = n_pppVerLines[b];
        for (int i = 0; i < n_pnHorLineNum[b]; ++i) {
            CrossPoint *pRow = n_pppCrossPoints[b][i];
            for (int s = 0; s < n_ppnHorSegNum[b][i]; ++s) {
                const FormRect hor = RectOf(n_pppHorLines[b][i][s]);
                verLines.Walk(hor, true, [&](int j, int t) {
                    const JunctionCode c = GetJunctionCode(hor, RectOf(ppVer[j][t]));
                    if (c != 0) {
                        pRow[j].nCode = c;
                        pRow[j].nHorSeg = s;
                        pRow[j].nVerSeg = t;
                    }
                    return false;
                });
            }
        }
    }
    return 1;
}

// Unlike the fill, the first meeting pair counts. When none meets, the code is 0 and the segment
// indices keep whatever they held.
int CFormAnalyzer::UpdateCrossPoint(int b, int i, int j)
{
    CornerIndexes ix;
    ix.horLines.Plain(*this, b, false);
    ix.verLines.Plain(*this, b, true);
    FindCrossPoint(*this, ix, b, i, j);
    return 1;
}

// Segments are changed in place as the walk goes, and each cross point is recomputed from the
// current rectangles, so a later one sees the segments already drawn out. The indexes of both
// sides are widened over every segment drawn out or stretched, so they hold for the whole walk
// over a block. The four corners of the grid are left alone. Stops with 0 (and no table left
// behind) when the table, or a large block's index, can't be obtained.
int CFormAnalyzer::ExtendCornerLines()
{
    if (!AllocCrossPoints()) {
        FreeCrossPoints();
        return 0;
    }
    CornerIndexes ix;
    for (int b = 0; b < n_nBlockNum; ++b) {
        if (!ix.horLines.Build(*this, b, false) || !ix.verLines.Build(*this, b, true)) {
            FreeCrossPoints();
            return 0;
        }
        const int nLastHor = n_pnHorLineNum[b] - 1;
        const int nLastVer = n_pnVerLineNum[b] - 1;
        for (int i = 0; i <= nLastHor; ++i) {
            for (int j = 0; j <= nLastVer; ++j) {
                if ((i == 0 || i == nLastHor) && (j == 0 || j == nLastVer))
                    continue;
                FindCrossPoint(*this, ix, b, i, j);
                const CrossPoint &cp = n_pppCrossPoints[b][i][j];
                const int c = cp.nCode;
                const bool beginsHere = c == JUNCTION_TOPLEFT || c == JUNCTION_BOTTOMLEFT;
                const bool endsHere = c == JUNCTION_TOPRIGHT || c == JUNCTION_BOTTOMRIGHT;
                if (beginsHere && j != 0)
                    DrawOutStart(*this, ix, b, i, j, cp.nHorSeg, n_pppVerLines[b][j][cp.nVerSeg]);
                else if (endsHere && j != nLastVer)
                    DrawOutEnd(*this, ix, b, i, j, cp.nHorSeg, n_pppVerLines[b][j][cp.nVerSeg]);
            }
        }
    }
    FreeCrossPoints();
    return 1;
}
