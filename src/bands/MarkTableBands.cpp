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
#include <climits>
#include <cstdint>
#include <cstring>

#include "context/FormAnalyzer.h"

namespace {
// Whether row bytes p[0 .. n - 1] hold a black pixel: four words at a time, then the words left,
// then the last bytes as one word.
bool RowInked(const unsigned char *p, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t a, b, c, d;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        std::memcpy(&c, p + i + 16, 8);
        std::memcpy(&d, p + i + 24, 8);
        if (a | b | c | d)
            return true;
    }
    uint64_t nInk = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        nInk |= w;
    }
    uint64_t nLast = 0;
    std::memcpy(&nLast, p + i, static_cast<size_t>(n - i));
    return (nInk | nLast) != 0;
}

// Widens [*pnLeft, *pnRight] to the inked columns of row bytes p[0 .. n - 1], which hold ink. Ink
// in the bits past the page's width could only widen the span, which errs on the safe side.
void WidenToInk(const unsigned char *p, int n, int *pnLeft, int *pnRight)
{
    int i = 0;
    while (!p[i])
        ++i;
    int j = n - 1;
    while (!p[j])
        --j;
    const int nLeft = 8 * i + __builtin_clz(static_cast<unsigned>(p[i]) << 24);
    const int nRight = 8 * j + 7 - __builtin_ctz(static_cast<unsigned>(p[j]));
    *pnLeft = nLeft < *pnLeft ? nLeft : *pnLeft;
    *pnRight = nRight > *pnRight ? nRight : *pnRight;
}
} // namespace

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
        while (y < nHeight && !RowInked(n_pImage + static_cast<size_t>(y) * bpl, bpl))
            ++y;
        for (int r = nStart; r < y; ++r)
            pbRead[r] = 0;
        const int nFirst = y;
        int nLast = y - 1, nWhite = 0;
        for (; y < nHeight && nWhite < nGap; ++y) {
            if (RowInked(n_pImage + static_cast<size_t>(y) * bpl, bpl)) {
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
            int nLeft = INT_MAX, nRight = -1;
            for (int r = nFirst; r <= nLast; ++r) {
                const unsigned char *pRow = n_pImage + static_cast<size_t>(r) * bpl;
                if (RowInked(pRow, bpl))
                    WidenToInk(pRow, bpl, &nLeft, &nRight);
            }
            if (nRight - nLeft > *pnSkippedWidth)
                *pnSkippedWidth = nRight - nLeft;
        }
    }
}
