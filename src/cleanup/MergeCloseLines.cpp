// Close line merging: looks at each pair of neighbouring lines of a block, whatever their segment
// counts. Two entries whose first bands are less than 5 pixels apart are one ruling split by line
// extraction: they become one line holding the segments of both, in order, overlapping pieces
// joined, with one band over both. Two parallel rulings further apart but closer than 2 mm that
// run side by side for more than 4 mm are a duplicate: only the longer remains, and when the
// shorter was more than half as long the remaining line is widened over both and marked as a
// double rule. The only allocations are the segment appends; no block is ever removed.

#include <algorithm>

#include "context/FormAnalyzer.h"
#include "lines/StableOrder.h"

namespace {

// Bands whose gap (white rows or columns between them) is below this are one ruling.
constexpr int ONE_LINE_GAP = 5;

// The columns (rows) along which a segment of one line and a segment of the other both lie,
// summed over all such pairs. Both lines are in order along their axis; low and high pick the
// axis (nX1/nX2 for horizontal lines, nY1/nY2 for vertical ones). The walk for each segment of
// the first line starts at the last segment of the second that overlapped an earlier one.
int CommonLength(const LineSegment *pA, int nA, const LineSegment *pB, int nB,
                 int LineSegment::*low, int LineSegment::*high)
{
    int nCommon = 0;
    int k0 = 0;
    for (int i = 0; i < nA; ++i) {
        const LineSegment &a = pA[i];
        for (int k = k0; k < nB; ++k) {
            const LineSegment &c = pB[k];
            if (c.*low > a.*high)
                break;
            if (c.*high < a.*low)
                continue;
            nCommon += std::min(a.*high, c.*high) - std::max(a.*low, c.*low) + 1;
            k0 = k;
        }
    }
    return nCommon;
}

// The length of a line: the sum of its segments' extents, without the one pixel per segment.
int LineLength(const LineSegment *p, int n, int LineSegment::*low, int LineSegment::*high)
{
    int nLength = 0;
    for (int i = 0; i < n; ++i)
        nLength += p[i].*high - p[i].*low;
    return nLength;
}

void MergeCloseHor(CFormAnalyzer &ctx, int b)
{
    const int nNear = ctx.n_nFourMM / 2; // 2 mm: the widest gap of a possible duplicate
    int j = 0;
    while (j < ctx.n_pnHorLineNum[b] - 1) {
        const LineSegment a0 = ctx.n_pppHorLines[b][j][0];
        const LineSegment b0 = ctx.n_pppHorLines[b][j + 1][0];
        const int nGap = b0.nY1 - a0.nY2 - 1;

        if (nGap < ONE_LINE_GAP) {
            // A failed append has reported itself; line j keeps what it holds by then.
            const int nMoved = ctx.n_ppnHorSegNum[b][j + 1];
            for (int i = 0; i < nMoved; ++i)
                ctx.InsertHorSegment(b, j, ctx.n_ppnHorSegNum[b][j],
                                     ctx.n_pppHorLines[b][j + 1][i]);
            ctx.DeleteHorLine(b, j + 1);
            ctx.MergeHorSegments(b, j);
            LineSegment *p = ctx.n_pppHorLines[b][j];
            for (int i = 0; i < ctx.n_ppnHorSegNum[b][j]; ++i) {
                p[i].nY1 = a0.nY1;
                p[i].nY2 = b0.nY2;
            }
            continue; // the united line meets its new neighbour
        }
        if (nGap >= nNear) {
            ++j;
            continue;
        }

        const LineSegment *pA = ctx.n_pppHorLines[b][j];
        const LineSegment *pB = ctx.n_pppHorLines[b][j + 1];
        const int nA = ctx.n_ppnHorSegNum[b][j];
        const int nB = ctx.n_ppnHorSegNum[b][j + 1];
        if (CommonLength(pA, nA, pB, nB, &LineSegment::nX1, &LineSegment::nX2) <= ctx.n_nFourMM) {
            ++j;
            continue;
        }
        const int nLenA = LineLength(pA, nA, &LineSegment::nX1, &LineSegment::nX2);
        const int nLenB = LineLength(pB, nB, &LineSegment::nX1, &LineSegment::nX2);
        if (nLenA > nLenB) {
            if (nLenB > nLenA / 2) {
                for (int i = 0; i < nA; ++i) {
                    ctx.n_pppHorLines[b][j][i].nY2 = b0.nY2;
                    ctx.n_pppHorLines[b][j][i].nRuleKind = LINE_DOUBLE;
                }
            }
            ctx.DeleteHorLine(b, j + 1);
        } else { // on equal lengths the lower line remains
            if (nLenA > nLenB / 2) {
                for (int i = 0; i < nB; ++i) {
                    ctx.n_pppHorLines[b][j + 1][i].nY1 = a0.nY1;
                    ctx.n_pppHorLines[b][j + 1][i].nRuleKind = LINE_DOUBLE;
                }
            }
            ctx.DeleteHorLine(b, j);
        }
        // Stay on j: the remaining line meets its new neighbour.
    }
}

void MergeCloseVer(CFormAnalyzer &ctx, int b)
{
    const int nNear = ctx.n_nFourMM / 2; // 2 mm: the widest gap of a possible duplicate
    int j = 0;
    while (j < ctx.n_pnVerLineNum[b] - 1) {
        const LineSegment a0 = ctx.n_pppVerLines[b][j][0];
        const LineSegment b0 = ctx.n_pppVerLines[b][j + 1][0];
        const int nGap = b0.nX1 - a0.nX2 - 1;

        if (nGap < ONE_LINE_GAP) {
            // A failed append has reported itself; line j keeps what it holds by then.
            const int nMoved = ctx.n_ppnVerSegNum[b][j + 1];
            for (int i = 0; i < nMoved; ++i)
                ctx.InsertVerSegment(b, j, ctx.n_ppnVerSegNum[b][j],
                                     ctx.n_pppVerLines[b][j + 1][i]);
            ctx.DeleteVerLine(b, j + 1);
            ctx.MergeVerSegments(b, j);
            LineSegment *p = ctx.n_pppVerLines[b][j];
            for (int i = 0; i < ctx.n_ppnVerSegNum[b][j]; ++i) {
                p[i].nX1 = a0.nX1;
                p[i].nX2 = b0.nX2;
            }
            continue; // the united line meets its new neighbour
        }
        if (nGap >= nNear) {
            ++j;
            continue;
        }

        const LineSegment *pA = ctx.n_pppVerLines[b][j];
        const LineSegment *pB = ctx.n_pppVerLines[b][j + 1];
        const int nA = ctx.n_ppnVerSegNum[b][j];
        const int nB = ctx.n_ppnVerSegNum[b][j + 1];
        if (CommonLength(pA, nA, pB, nB, &LineSegment::nY1, &LineSegment::nY2) <= ctx.n_nFourMM) {
            ++j;
            continue;
        }
        const int nLenA = LineLength(pA, nA, &LineSegment::nY1, &LineSegment::nY2);
        const int nLenB = LineLength(pB, nB, &LineSegment::nY1, &LineSegment::nY2);
        if (nLenA > nLenB) {
            if (nLenB > nLenA / 2) {
                for (int i = 0; i < nA; ++i) {
                    ctx.n_pppVerLines[b][j][i].nX2 = b0.nX2;
                    ctx.n_pppVerLines[b][j][i].nRuleKind = LINE_DOUBLE;
                }
            }
            ctx.DeleteVerLine(b, j + 1);
        } else { // on equal lengths the right line remains
            if (nLenA > nLenB / 2) {
                for (int i = 0; i < nB; ++i) {
                    ctx.n_pppVerLines[b][j + 1][i].nX1 = a0.nX1;
                    ctx.n_pppVerLines[b][j + 1][i].nRuleKind = LINE_DOUBLE;
                }
            }
            ctx.DeleteVerLine(b, j);
        }
        // Stay on j: the remaining line meets its new neighbour.
    }
}

} // namespace

int CFormAnalyzer::MergeCloseLines()
{
    for (int b = 0; b < n_nBlockNum; ++b) {
        MergeCloseHor(*this, b);
        MergeCloseVer(*this, b);
    }
    return 1;
}

// Puts the segments of horizontal line j into order of nX1 (equal starts keep their order), then
// joins each segment with the next while they overlap. Segments that only abut stay apart; a
// joined segment keeps its own fields apart from the far end. The joins take one walk: each
// segment that stays moves down over the ones joined before it, and those leave from the end.
int CFormAnalyzer::MergeHorSegments(int b, int j)
{
    LineSegment *p = n_pppHorLines[b][j];
    const int n = n_ppnHorSegNum[b][j];
    SortStableInPlace(p, n,
                      [](const LineSegment &a, const LineSegment &c) { return a.nX1 < c.nX1; });
    int k = 0;
    for (int r = 1; r < n; ++r) {
        if (p[k].nX2 >= p[r].nX1)
            p[k].nX2 = std::max(p[k].nX2, p[r].nX2);
        else
            p[++k] = p[r];
    }
    while (n_ppnHorSegNum[b][j] > k + 1)
        DeleteHorSegment(b, j, n_ppnHorSegNum[b][j] - 1);
    return 1;
}

int CFormAnalyzer::MergeVerSegments(int b, int j)
{
    LineSegment *p = n_pppVerLines[b][j];
    const int n = n_ppnVerSegNum[b][j];
    SortStableInPlace(p, n,
                      [](const LineSegment &a, const LineSegment &c) { return a.nY1 < c.nY1; });
    int k = 0;
    for (int r = 1; r < n; ++r) {
        if (p[k].nY2 >= p[r].nY1)
            p[k].nY2 = std::max(p[k].nY2, p[r].nY2);
        else
            p[++k] = p[r];
    }
    while (n_ppnVerSegNum[b][j] > k + 1)
        DeleteVerSegment(b, j, n_ppnVerSegNum[b][j] - 1);
    return 1;
}

int CFormAnalyzer::SwapSegments(LineSegment *p, LineSegment *q)
{
    const LineSegment t = *p;
    *p = *q;
    *q = t;
    return 1;
}
