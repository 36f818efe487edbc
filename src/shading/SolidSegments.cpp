// The solid test of the shading mode: a ruling is drawn solid. After the segment checks, a
// segment stays only when one row of its band (horizontal) or one column (vertical) holds an
// unbroken black run of at least 4 mm. Gap bridging and end extension have already joined solid
// pieces across real breaks, so a broken ruling passes on its pieces; a segment made only of dots
// or letter stems, which the texture of shading joins, goes. A row of dashes is no shading but a
// dotted rule, and stays as one.
#include "context/FormAnalyzer.h"
#include "shading/PageWords.h"
#include "verify/SegmentWalk.h"

namespace {

bool HasSolidRowRun(const CFormAnalyzer &ctx, const LineSegment &s)
{
    for (int y = s.nY1; y <= s.nY2; ++y) {
        const unsigned char *pRow = ctx.n_pImage + static_cast<size_t>(y) * ctx.n_nBytesPerLine;
        if (HasRowRunOf(pRow, ctx.n_nBytesPerLine, s.nX1, s.nX2, ctx.n_nFourMM))
            return true;
    }
    return false;
}

bool HasSolidColumnRun(const CFormAnalyzer &ctx, const LineSegment &s)
{
    for (int x = s.nX1; x <= s.nX2; ++x) {
        const unsigned char *p = ctx.n_pImage + (x >> 3);
        const unsigned char bit = static_cast<unsigned char>(0x80u >> (x & 7));
        int nRun = 0;
        for (int y = s.nY1; y <= s.nY2; ++y) {
            nRun = (p[static_cast<size_t>(y) * ctx.n_nBytesPerLine] & bit) ? nRun + 1 : 0;
            if (nRun >= ctx.n_nFourMM)
                return true;
        }
    }
    return false;
}
} // namespace

// The solid runs are the same with the dots shown or hidden (a pixel of a 4 mm run lies in a run
// of 1 mm), but a dotted rule is told from shading by the dots beside it: the dotted test reads
// the page as it is, and the dots are shown when a segment first needs it.
int CFormAnalyzer::KeepSolidSegments()
{
    DeleteFailedSegments(
        *this,
        [this](int b, LineSegment &s) {
            if (HasSolidRowRun(*this, s))
                return true;
            ShowDots(true);
            if (!IsDottedHorSegment(b, s.nX1, s.nY1, s.nX2, s.nY2))
                return false;
            s.nRuleKind = LINE_DOTTED;
            return true;
        },
        [this](int b, LineSegment &s) {
            if (HasSolidColumnRun(*this, s))
                return true;
            ShowDots(true);
            if (!IsDottedVerSegment(b, s.nX1, s.nY1, s.nX2, s.nY2))
                return false;
            s.nRuleKind = LINE_DOTTED;
            return true;
        });
    ShowDots(false);
    return 1;
}
