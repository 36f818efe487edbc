// Junction update of one segment: brings the junction fields of a single segment up to date with
// the crossing lines as they stand now. The first crossing is found scanning the crossing lines
// from the first one on, the last crossing scanning them from the last one back; the free flags
// say whether the segment runs on past them. A segment that meets no crossing line has no cross
// lines (-1) and both ends free. Free end resolution calls this before every decision.

#include "context/FormAnalyzer.h"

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
// is stored, so a segment that meets none keeps the code of the last pair tried (0).
int CFormAnalyzer::ComputeHorSegJunctions(int b, int j, int k)
{
    LineSegment &s = n_pppHorLines[b][j][k];
    const FormRect hor = RectOf(s);
    const int nLines = n_pnVerLineNum[b];

    bool bMet = false;
    for (int v = 0; v < nLines && !bMet; ++v) {
        for (int i = 0; i < n_ppnVerSegNum[b][v]; ++i) {
            const int c = GetJunctionCode(hor, RectOf(n_pppVerLines[b][v][i]));
            s.nStartJunction = c;
            if (c != JUNCTION_NONE) {
                s.nStartCrossSeg = i;
                s.nStartCrossLine = v;
                s.nStartFree = HasLeftArm(c);
                bMet = true;
                break;
            }
        }
    }
    if (!bMet)
        MarkUncrossed(s);

    bMet = false;
    for (int v = nLines - 1; v >= 0 && !bMet; --v) {
        for (int i = 0; i < n_ppnVerSegNum[b][v]; ++i) {
            const int c = GetJunctionCode(hor, RectOf(n_pppVerLines[b][v][i]));
            s.nEndJunction = c;
            if (c != JUNCTION_NONE) {
                s.nEndCrossSeg = i;
                s.nEndCrossLine = v;
                s.nEndFree = HasRightArm(c);
                bMet = true;
                break;
            }
        }
    }
    if (!bMet)
        MarkUncrossed(s);
    return 1;
}

// The mirror: the crossing lines are the horizontal lines, from the top down and from the bottom
// up. The classification still takes the horizontal rectangle first.
int CFormAnalyzer::ComputeVerSegJunctions(int b, int j, int k)
{
    LineSegment &s = n_pppVerLines[b][j][k];
    const FormRect ver = RectOf(s);
    const int nLines = n_pnHorLineNum[b];

    bool bMet = false;
    for (int h = 0; h < nLines && !bMet; ++h) {
        for (int i = 0; i < n_ppnHorSegNum[b][h]; ++i) {
            const int c = GetJunctionCode(RectOf(n_pppHorLines[b][h][i]), ver);
            s.nStartJunction = c;
            if (c != JUNCTION_NONE) {
                s.nStartCrossSeg = i;
                s.nStartCrossLine = h;
                s.nStartFree = HasUpArm(c);
                bMet = true;
                break;
            }
        }
    }
    if (!bMet)
        MarkUncrossed(s);

    bMet = false;
    for (int h = nLines - 1; h >= 0 && !bMet; --h) {
        for (int i = 0; i < n_ppnHorSegNum[b][h]; ++i) {
            const int c = GetJunctionCode(RectOf(n_pppHorLines[b][h][i]), ver);
            s.nEndJunction = c;
            if (c != JUNCTION_NONE) {
                s.nEndCrossSeg = i;
                s.nEndCrossLine = h;
                s.nEndFree = HasDownArm(c);
                bMet = true;
                break;
            }
        }
    }
    if (!bMet)
        MarkUncrossed(s);
    return 1;
}
