// The edges of one row of the page: the columns where a pixel differs from the pixel on its left
// after the gap closing (the pixel left of the row counts as white), in column order. Edges
// alternately open and close a run, so the list is the row's runs as edge pairs [first column,
// one past the last]; a run still open at the end of the row ends at its last bit position. All
// 8 x bytes-per-row positions are read: black spare bits at the end of a row make runs too. Words
// that are white and have no run open are passed over.
#pragma once

#include "components/WordGaps.h"

// Lists the edges of the row of nBytes bytes at pRow into pnEdges and returns how many (always
// even). pnEdges needs room for 4 x nBytes + 4 entries: four edges a byte at most, the row's end,
// and the three that listing a word may write past its count.
#if defined(__GNUC__)
#define OSTRANE_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define OSTRANE_ALWAYS_INLINE inline
#endif

// Always inlined, so that a caller compiled for particular instructions compiles it for them too.
template <typename Bits>
OSTRANE_ALWAYS_INLINE int ListRowEdgesWith(const unsigned char *pRow, int nBytes, int *pnEdges)
{
    int nEdges = 0;
    uint64_t nCarry = 0; // the previous word's last pixel, in bit 0
    const int nWhole = nBytes & ~7;
    for (int i = 0; i < nBytes; i += 8) {
        const uint64_t nWord =
            i < nWhole ? LoadRowBytes(pRow + i) : LoadRowTail(pRow + i, nBytes - i);
        if ((nWord | nCarry) == 0)
            continue; // white, and no run open
        const uint64_t nClosed = CloseGapsInBytes(ReverseByteBits(nWord));
        nEdges += WriteBitColumns<Bits>(nClosed ^ ((nClosed << 1) | nCarry), 8 * i,
                                        pnEdges + nEdges);
        nCarry = nClosed >> 63;
    }
    if (nEdges & 1)
        pnEdges[nEdges++] = 8 * nBytes;
    return nEdges;
}

// The same, through the processor's bit counting instructions when it has them (chosen once).
int ListRowEdges(const unsigned char *pRow, int nBytes, int *pnEdges);
