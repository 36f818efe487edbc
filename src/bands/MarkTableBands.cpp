// The bands of the page that can hold a table, found before the component pass of the per-table
// analysis so that it links only theirs. A band is a stretch of rows with ink, set off from the
// next by a separating gap of white rows. A band lower than the smallest block (8 mm: a group of
// candidates under that height is no block) can hold no table, nor any part of one; its rows are
// left out of the component pass as if they were white. On a form those are the lines of writing
// above and below the tables: each stands between white gaps wider than the separating one.
//
// Nothing that a table is made of is lost, so that the tables are those of the whole page:
// - A component never crosses a white row, so every component of a band that is read is linked
//   in full, its box and runs as on the whole page, and the components keep their order. Writing
//   that touches a rule is part of the rule's component, and the writing in a table's cells lies
//   in the table's band.
// - The separating gap is wider than the nearness at which block selection groups candidates
//   (1 mm) and than the reach beyond a block's box at which the shading mode hides small
//   components or chains them into dotted rules, so that no component of a band left out joins
//   a block of another band, or is hidden or chained for it; a group is never taller than its
//   band, so a band left out makes no block of its own.
// - The stages that read the page itself (the line checks, the diagonal stroke test, the white
//   beside a dotted rule, the erasing) still read all of it: the page is not changed.
#include "bands/BandRows.h"
#include "context/FormAnalyzer.h"

void CFormAnalyzer::MarkTableBands(unsigned char *pbRead, int *pnSkippedWidth)
{
    const int nHeight = n_nHeight, bpl = n_nBytesPerLine;
    if (pnSkippedWidth)
        *pnSkippedWidth = -1;
    if (!n_pImage || bpl <= 0) {
        for (int y = 0; y < nHeight; ++y)
            pbRead[y] = 1;
        return;
    }
    // White rows between two bands, at least: more than the grouping nearness and that margin.
    const int nGap = (n_nOneMM > SHADING_BLOCK_MARGIN ? n_nOneMM : SHADING_BLOCK_MARGIN) + 2;
    const int nMinHeight = MinTableSide();
    int y = 0;
    while (y < nHeight) {
        // The band from its first inked row to its last, and the white rows after it.
        const int nStart = y;
        while (y < nHeight && !bands::RowInked(n_pImage + static_cast<size_t>(y) * bpl, bpl))
            ++y;
        for (int r = nStart; r < y; ++r)
            pbRead[r] = 0;
        const int nFirst = y;
        int nLast = y - 1, nWhite = 0;
        for (; y < nHeight && nWhite < nGap; ++y) {
            if (bands::RowInked(n_pImage + static_cast<size_t>(y) * bpl, bpl)) {
                nLast = y;
                nWhite = 0;
            } else {
                ++nWhite;
            }
        }
        const unsigned char bRead = nLast - nFirst + 1 >= nMinHeight ? 1 : 0;
        for (int r = nFirst; r < y; ++r)
            pbRead[r] = r <= nLast ? bRead : 0;
        if (!bRead && pnSkippedWidth && nFirst <= nLast) {
            bands::InkedColumns columns(bpl);
            for (int r = nFirst; r <= nLast; ++r)
                columns.Add(n_pImage + static_cast<size_t>(r) * bpl);
            const int nWidest = columns.WidestSpan();
            if (nWidest > *pnSkippedWidth)
                *pnSkippedWidth = nWidest;
        }
    }
}
