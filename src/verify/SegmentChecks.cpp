// Segment checks: measures the mean thickness of the horizontal and of the vertical lines, then
// deletes every segment whose box does not look like a piece of a ruling (too short, too thick
// for its length, or a box that reads as text). Deletions cascade through the line tables: a
// line left without segments goes, and a block left without lines goes with its component.
#include <algorithm>

#include "context/FormAnalyzer.h"
#include "verify/SegmentWalk.h"

namespace {

// Sum of the thicknesses of every line's first segment over all blocks, and the line count.
// While verification runs, every segment of a line still has the line's band.
void SumHorThickness(const CFormAnalyzer &ctx, long *pnSum, int *pnLines)
{
    for (int b = 0; b < ctx.n_nBlockNum; ++b)
        for (int j = 0; j < ctx.n_pnHorLineNum[b]; ++j) {
            const LineSegment &s = ctx.n_pppHorLines[b][j][0];
            *pnSum += s.nY2 - s.nY1 + 1;
            ++*pnLines;
        }
}

void SumVerThickness(const CFormAnalyzer &ctx, long *pnSum, int *pnLines)
{
    for (int b = 0; b < ctx.n_nBlockNum; ++b)
        for (int j = 0; j < ctx.n_pnVerLineNum[b]; ++j) {
            const LineSegment &s = ctx.n_pppVerLines[b][j][0];
            *pnSum += s.nX2 - s.nX1 + 1;
            ++*pnLines;
        }
}

} // namespace

// The thicknesses are the mean band widths rounded down (integer quotients), plus one.
int CFormAnalyzer::ComputeLineThickness()
{
    long nSum = 0;
    int nLines = 0;
    SumHorThickness(*this, &nSum, &nLines);
    if (nLines > 0)
        n_nHorThick = static_cast<int>(nSum / nLines) + 1;

    nSum = 0;
    nLines = 0;
    SumVerThickness(*this, &nSum, &nLines);
    if (nLines > 0)
        n_nVerThick = static_cast<int>(nSum / nLines) + 1;
    return 1;
}

int CFormAnalyzer::VerifySegments()
{
    ComputeLineThickness();
    DeleteFailedSegments(
        *this,
        [this](int, const LineSegment &s) {
            return IsHorLineSegment(s.nX1, s.nY1, s.nX2, s.nY2) != 0;
        },
        [this](int, const LineSegment &s) {
            return IsVerLineSegment(s.nX1, s.nY1, s.nX2, s.nY2) != 0;
        });
    return 1;
}

// A horizontal segment is a ruling when it is long enough for its thickness, when one of its
// rows holds an unbroken run of at least twice its length over its thickness, or when the four
// rows above and below it hold little ink: a line of text has much there, a ruling little.
int CFormAnalyzer::IsHorLineSegment(int x1, int y1, int x2, int y2)
{
    const int len = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    const int t = std::min(n_nHorThick, n_nOneMM);
    const int F = n_nFourMM;

    // Shorter than 4 mm, not longer than thick, or an empty band.
    if (len <= F || len <= h || h < 1)
        return 0;
    // A thick block shorter than 8 mm.
    if (h > 2 * t && len < 2 * F)
        return 0;
    if (len > 4 * F)
        return 1;
    if (len > 2 * F && h < 2 * t)
        return 1;

    const int threshold = (2 * len) / h;
    for (int y = y1; y <= y2; ++y) {
        ProjectColumns(x1, y, x2 + 1, y + 1, n_wProfile, n_nImgWidth, n_nImgHeight, n_pImage);
        if (LongestRun(n_wProfile, len) >= threshold)
            return 1;
    }
    return CountBlackAboveBelow(x1, y1, x2, y2) < (len + 2) / 3 ? 1 : 0;
}

int CFormAnalyzer::IsVerLineSegment(int x1, int y1, int x2, int y2)
{
    const int len = y2 - y1 + 1;
    const int w = x2 - x1 + 1;
    const int t = std::min(n_nVerThick, n_nOneMM);
    const int F = n_nFourMM;

    if (len <= F || len <= w || w < 1)
        return 0;
    if (w > 2 * t && len < 2 * F)
        return 0;
    if (len > 4 * F)
        return 1;
    if (len > 2 * F && w < 2 * t)
        return 1;

    const int threshold = (2 * len) / w;
    for (int x = x1; x <= x2; ++x) {
        ProjectRows(x, y1, x + 1, y2 + 1, n_wProfile, n_nImgWidth, n_nImgHeight, n_pImage);
        if (LongestRun(n_wProfile, len) >= threshold)
            return 1;
    }
    return CountBlackLeftRight(x1, y1, x2, y2) < (len + 2) / 3 ? 1 : 0;
}
