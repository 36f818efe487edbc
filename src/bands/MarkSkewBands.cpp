// The stretches of the page that can hold the skew's main component, found before its component
// pass so that the pass links only theirs. The skew is measured on the widest component alone,
// and only when it spans 32 mm; a stretch of inked rows between white rows whose ink leaves no
// run of columns that wide (a line of writing: its words stand apart) holds no such component,
// and its rows are left out as if they were white.
//
// The estimate is the one of the whole page: a component never crosses a white row, nor a column
// white in all rows of its stretch, so every component of a stretch that is read is linked in
// full and in its order on the page, and every component left out is narrower than 32 mm. The
// first of the widest components is then the same; a page where nothing of 32 mm was read has no
// such component at all, and the skew driver stops on it as it would have.
#include "bands/BandRows.h"
#include "context/FormAnalyzer.h"

namespace {
// A stretch's columns are measured every this many rows while it is gathered: once they hold a
// wide enough run, the rest of the stretch is only followed to its end.
constexpr int MEASURE_EVERY_ROWS = 32;
} // namespace

bool CFormAnalyzer::MarkSkewBands(unsigned char *pbRead)
{
    const int nHeight = n_nHeight, bpl = n_nBytesPerLine;
    if (!n_pImage || bpl <= 0) {
        for (int y = 0; y < nHeight; ++y)
            pbRead[y] = 1;
        return false;
    }
    const int nMinWidth = MinMainWidth();
    bool bLeftOut = false;
    int y = 0;
    while (y < nHeight) {
        if (!bands::RowInked(n_pImage + static_cast<size_t>(y) * bpl, bpl)) {
            pbRead[y++] = 0;
            continue;
        }
        const int nFirst = y;
        bands::InkedColumns columns(bpl);
        bool bWide = false;
        for (; y < nHeight; ++y) {
            const unsigned char *pRow = n_pImage + static_cast<size_t>(y) * bpl;
            if (bWide ? !bands::RowInked(pRow, bpl) : !columns.Add(pRow))
                break;
            if (!bWide && (y - nFirst) % MEASURE_EVERY_ROWS == MEASURE_EVERY_ROWS - 1)
                bWide = columns.WidestSpan() >= nMinWidth;
        }
        if (!bWide)
            bWide = columns.WidestSpan() >= nMinWidth;
        for (int r = nFirst; r < y; ++r)
            pbRead[r] = bWide ? 1 : 0;
        bLeftOut |= !bWide;
        if (y < nHeight)
            pbRead[y++] = 0; // the white row that ended the stretch
    }
    return bLeftOut;
}
