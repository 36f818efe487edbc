// Projection primitives over a 1-bit page and the searches on their profiles. None allocates.
#pragma once

#include <cstdint>

// Number of set bits of each byte value.
extern const uint8_t BitCountTable[256];

// pCounters[y - top] = black pixels of row y in columns left..right-1, for rows top..bottom-1
// (right and bottom exclusive). nHeight is not used.
void ProjectRows(int left, int top, int right, int bottom, int16_t *pCounters, int nWidth,
                 int nHeight, const unsigned char *pImage);
// pCounters[x - left] = black pixels of column x in rows top..bottom-1, for columns
// left..right-1. Does nothing when bottom <= top.
void ProjectColumns(int left, int top, int right, int bottom, int16_t *pCounters, int nWidth,
                    int nHeight, const unsigned char *pImage);

// Length of the longest stretch of entries above 0.
int LongestRun(const int16_t *pCounters, int n);
// Walks out from entry n-1 towards entry 0 and stores how far a line's start may move: the
// outermost non-empty entry before five empty ones, n when none is seen, 0 when it runs out.
int FindLineStart(const int16_t *pCounters, int n, int *pnResult);
// The mirror: walks from entry 0 outwards and stores how many entries the end may take in.
int FindLineEnd(const int16_t *pCounters, int n, int *pnResult);
