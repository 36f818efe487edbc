// Thickness trimming: a segment whose band is at least twice a line's thickness (a ruling that
// extraction merged with touching ink) is narrowed to about one line's thickness around its
// densest row (column). Near either edge of the band the trimmed band hugs that edge; in the
// middle it is centred on the densest row and kept inside the block. Every trimmed segment gets
// the measured thickness as its width. Nothing is deleted.
#include <algorithm>

#include "context/FormAnalyzer.h"

namespace {

// Share of the measured thickness kept when the densest row lies near an edge of the band, and
// the half-width kept around it elsewhere.
// Rounding: each share times T is rounded to the nearest double, then added to or subtracted
// from a whole row or column (exact), and the cast truncates the result toward zero (every value
// here is positive). Neither 0.8 nor 0.4 has an exact binary form (each double is a little
// above), but for a T that makes the share a whole number (0.8 * T when T is a multiple of 5) the
// rounded product is exactly that number, so (nY2 + 1) - 0.8 * T keeps exactly 0.8 * T rows.
// That holds only when every operation rounds to double, as SSE2 arithmetic does on every build
// (README, Windows DLL): kept at x87 extended precision the product stays a little above the
// whole number, the difference a little below one, and the trimmed edge moved by a pixel.
constexpr double EDGE_SHARE = 0.8;
constexpr double HALF_SHARE = 0.4;

// Index of the first largest entry (ties go to the lower index).
int DensestEntry(const int16_t *pProfile, int n)
{
    int p = 0;
    for (int i = 1; i < n; ++i)
        if (pProfile[i] > pProfile[p])
            p = i;
    return p;
}

void TrimHorSegment(CFormAnalyzer &ctx, LineSegment &s, const ComponentRecord &box)
{
    const int T = ctx.n_nHorThick;
    const int t = std::min(T, ctx.n_nOneMM);
    if (s.nY2 - s.nY1 < 2 * t)
        return;

    const int H = s.nY2 - s.nY1 + 1;
    ProjectRows(s.nX1, s.nY1, s.nX2 + 1, s.nY2 + 1, ctx.n_wProfile, ctx.n_nImgWidth,
                ctx.n_nImgHeight, ctx.n_pImage);
    const int p = DensestEntry(ctx.n_wProfile, H);

    if (p < T) {
        s.nY2 = static_cast<int>(s.nY1 + EDGE_SHARE * T);
    } else if (p > H - T) {
        // Measured from the row below the band, so an exact 0.8 * T keeps that many rows.
        s.nY1 = static_cast<int>((s.nY2 + 1) - EDGE_SHARE * T);
    } else {
        const int a = static_cast<int>(HALF_SHARE * T);
        const int y0 = s.nY1;
        s.nY1 = std::max(y0 + p - a, box.nTop);
        s.nY2 = std::min(y0 + p + a, box.nBottom - 1);
    }
    s.nLineWidth = ctx.n_nHorThick;
}

// The mirror, except that near the right edge the band is measured from the last column itself
// and so keeps one column more than its horizontal twin.
void TrimVerSegment(CFormAnalyzer &ctx, LineSegment &s, const ComponentRecord &box)
{
    const int T = ctx.n_nVerThick;
    const int t = std::min(T, ctx.n_nOneMM);
    if (s.nX2 - s.nX1 < 2 * t)
        return;

    const int W = s.nX2 - s.nX1 + 1;
    ProjectColumns(s.nX1, s.nY1, s.nX2 + 1, s.nY2 + 1, ctx.n_wProfile, ctx.n_nImgWidth,
                   ctx.n_nImgHeight, ctx.n_pImage);
    const int p = DensestEntry(ctx.n_wProfile, W);

    if (p < T) {
        s.nX2 = s.nX1 + static_cast<int>(EDGE_SHARE * T);
    } else if (p > W - T) {
        s.nX1 = s.nX2 - static_cast<int>(EDGE_SHARE * T);
    } else {
        const int a = static_cast<int>(HALF_SHARE * T);
        const int x0 = s.nX1;
        s.nX1 = std::max(x0 + p - a, box.nLeft);
        s.nX2 = std::min(x0 + p + a, box.nRight - 1);
    }
    s.nLineWidth = ctx.n_nVerThick;
}

} // namespace

int CFormAnalyzer::TrimThickSegments()
{
    for (int b = 0; b < n_nBlockNum; ++b) {
        const ComponentRecord &box = n_pComps[b];
        for (int j = 0; j < n_pnHorLineNum[b]; ++j)
            for (int k = 0; k < n_ppnHorSegNum[b][j]; ++k)
                TrimHorSegment(*this, n_pppHorLines[b][j][k], box);
        for (int j = 0; j < n_pnVerLineNum[b]; ++j)
            for (int k = 0; k < n_ppnVerSegNum[b][j]; ++k)
                TrimVerSegment(*this, n_pppVerLines[b][j][k], box);
    }
    return 1;
}
