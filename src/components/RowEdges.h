// The edges of one row of the page: the columns where a pixel differs from the pixel on its left
// after the gap closing (the pixel left of the row counts as white), in column order. Edges
// alternately open and close a run, so the list is the row's runs as edge pairs [first column,
// one past the last]; a run still open at the end of the row ends at its last bit position. All
// 8 x bytes-per-row positions are read: black spare bits at the end of a row make runs too. Words
// that are white and have no run open are passed over.
#pragma once

#include "components/WordGaps.h"

// The edges of one word of closed pixels (x its first column) after the pixel nCarry left of it:
// listed at pnOut, and their count returned; nCarry becomes the word's last pixel.
template <typename Bits>
OSTRANE_ALWAYS_INLINE int ListWordEdges(uint64_t nClosed, uint64_t &nCarry, int x, int *pnOut)
{
    const int n = WriteBitColumns<Bits>(nClosed ^ ((nClosed << 1) | nCarry), x, pnOut);
    nCarry = nClosed >> 63;
    return n;
}

// The edges of the row from byte nFrom on (a multiple of 8), after nEdges listed already and the
// pixel nCarry left of byte nFrom, then the row's end; returns the row's edge count.
template <typename Bits>
OSTRANE_ALWAYS_INLINE int ListRowEdgesFrom(const unsigned char *pRow, int nBytes, int nFrom,
                                           uint64_t nCarry, int *pnEdges, int nEdges)
{
    const int nWhole = nBytes & ~7;
    for (int i = nFrom; i < nBytes; i += 8) {
        const uint64_t nWord = i < nWhole ? LoadRowBytes(pRow + i) : LoadRowEnd(pRow, i, nBytes);
        if ((nWord | nCarry) == 0)
            continue; // white, and no run open
        nEdges += ListWordEdges<Bits>(CloseGapsInBytes(ReverseByteBits(nWord)), nCarry, 8 * i,
                                      pnEdges + nEdges);
    }
    if (nEdges & 1)
        pnEdges[nEdges++] = 8 * nBytes;
    return nEdges;
}

// Lists the edges of the row of nBytes bytes at pRow into pnEdges and returns how many (always
// even). pnEdges needs room for 4 x nBytes + ROW_EDGES_OVERRUN entries: four edges a byte at
// most, the row's end among them, and those that listing a word may write past its count.
template <typename Bits>
OSTRANE_ALWAYS_INLINE int ListRowEdgesWith(const unsigned char *pRow, int nBytes, int *pnEdges)
{
    return ListRowEdgesFrom<Bits>(pRow, nBytes, 0, 0, pnEdges, 0);
}

// The entries past its count that listing a row may overwrite (see ListRowEdgesWith).
constexpr int ROW_EDGES_OVERRUN = 16;

// The ways the listing is compiled, each giving the same list: for any processor, with the bit
// counting instructions, with those and 32-byte vectors, and with those and the 64-byte vectors'
// compress and bit-matrix instructions.
enum RowEdgesBuild {
    ROW_EDGES_PORTABLE,
    ROW_EDGES_BIT_COUNTING,
    ROW_EDGES_VECTORS,
    ROW_EDGES_COMPRESSED
};

// Whether this processor (and this build of the library) can run a build of the listing.
bool RowEdgesBuildRuns(RowEdgesBuild build);

// The listing by one build that runs here.
int ListRowEdgesBy(RowEdgesBuild build, const unsigned char *pRow, int nBytes, int *pnEdges);

// The listing by the fastest build that runs here (chosen once).
int ListRowEdges(const unsigned char *pRow, int nBytes, int *pnEdges);
