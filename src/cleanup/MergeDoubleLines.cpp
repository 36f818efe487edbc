// Double line merging: a border drawn as two or three close parallel strokes comes out of line
// extraction as neighbouring one-segment lines of a block. Each such group is joined into the
// first line of the group, whose band then covers every stroke and whose rule kind says what
// kind of multiple rule it was; the absorbed lines are removed. Broken (multi-segment) lines are
// left to close line merging. Nothing is allocated and no block is ever removed.

#include <algorithm>
#include <cstdlib>

#include "context/FormAnalyzer.h"

namespace {

// The rule kind after one more stroke of thickness tB joins a line of thickness tA (both taken
// before the join). A double or thick/thin pair that takes a third stroke becomes a triple; a
// single line, or a triple taking a fourth stroke, is typed by the ratio of the two thicknesses.
int JoinedRuleKind(int nKind, int tA, int tB)
{
    if (nKind == LINE_DOUBLE || nKind == LINE_THICKTHIN || nKind == LINE_THINTHICK)
        return LINE_TRIPLE;
    if (tA > (3 * tB) / 2)
        return LINE_THICKTHIN;
    if (tB > (3 * tA) / 2)
        return LINE_THINTHICK;
    return LINE_DOUBLE;
}

// Two strokes belong to one rule when the gap between their bands is at most their joint
// thickness (and never more than a millimetre), and both pairs of ends lie within twice that
// thickness of each other. nGap is 1 for touching bands and 0 or less for overlapping ones.
bool IsOneRule(int nGap, int nStartDiff, int nEndDiff, int s, int nOneMM)
{
    return nGap <= std::min(s, nOneMM) && std::abs(nStartDiff) <= 2 * s &&
           std::abs(nEndDiff) <= 2 * s;
}

void MergeHorDoubles(CFormAnalyzer &ctx, int b)
{
    int j = 0;
    while (j < ctx.n_pnHorLineNum[b] - 1) {
        if (ctx.n_ppnHorSegNum[b][j] > 1 || ctx.n_ppnHorSegNum[b][j + 1] > 1) {
            ++j;
            continue;
        }
        LineSegment &a = ctx.n_pppHorLines[b][j][0];
        const LineSegment &next = ctx.n_pppHorLines[b][j + 1][0];
        const int tA = a.nY2 - a.nY1 + 1;
        const int tB = next.nY2 - next.nY1 + 1;
        if (!IsOneRule(next.nY1 - a.nY2, next.nX1 - a.nX1, next.nX2 - a.nX2, tA + tB,
                       ctx.n_nOneMM)) {
            ++j;
            continue;
        }
        a.nX1 = std::min(a.nX1, next.nX1);
        a.nX2 = std::max(a.nX2, next.nX2);
        a.nY2 = next.nY2; // the lower stroke's bottom, even when its band lies inside a's
        a.nLineWidth = std::max(a.nLineWidth, next.nLineWidth);
        a.nRuleKind = JoinedRuleKind(a.nRuleKind, tA, tB);
        ctx.DeleteHorLine(b, j + 1);
        // Stay on j: the joined line may take a third stroke.
    }
}

void MergeVerDoubles(CFormAnalyzer &ctx, int b)
{
    int j = 0;
    while (j < ctx.n_pnVerLineNum[b] - 1) {
        if (ctx.n_ppnVerSegNum[b][j] > 1 || ctx.n_ppnVerSegNum[b][j + 1] > 1) {
            ++j;
            continue;
        }
        LineSegment &a = ctx.n_pppVerLines[b][j][0];
        const LineSegment &next = ctx.n_pppVerLines[b][j + 1][0];
        const int tA = a.nX2 - a.nX1 + 1;
        const int tB = next.nX2 - next.nX1 + 1;
        if (!IsOneRule(next.nX1 - a.nX2, next.nY1 - a.nY1, next.nY2 - a.nY2, tA + tB,
                       ctx.n_nOneMM)) {
            ++j;
            continue;
        }
        a.nY1 = std::min(a.nY1, next.nY1);
        a.nY2 = std::max(a.nY2, next.nY2);
        a.nX2 = next.nX2; // the right stroke's right edge, even when its band lies inside a's
        a.nLineWidth = std::max(a.nLineWidth, next.nLineWidth);
        a.nRuleKind = JoinedRuleKind(a.nRuleKind, tA, tB);
        ctx.DeleteVerLine(b, j + 1);
        // Stay on j: the joined line may take a third stroke.
    }
}

} // namespace

int CFormAnalyzer::MergeDoubleLines()
{
    for (int b = 0; b < n_nBlockNum; ++b) {
        MergeHorDoubles(*this, b);
        MergeVerDoubles(*this, b);
    }
    return 1;
}
