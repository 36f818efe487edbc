// Projection primitives: black pixels per row or per column of a rectangle of a packed 1-bit page,
// and the searches that read such a profile. They are the inner loop of line verification, so
// they mask only the two edge bytes of a row and never allocate. A row's bytes between its edge
// bytes are counted eight at a time, through the processor's bit counting where it has it.
#include "verify/Projection.h"

#include <cstddef>

#include "components/WordGaps.h"

namespace {

// An empty stretch this long ends the outward search for a line's continuation.
constexpr int END_GAP = 5;

// Bits of the byte that holds column `left` lying at or right of it (the MSB is the leftmost).
inline unsigned FirstByteMask(int left)
{
    return 0xFFu >> (left & 7);
}
// Bits of the byte that holds column `last` lying at or left of it.
inline unsigned LastByteMask(int last)
{
    return (0xFFu << (7 - (last & 7))) & 0xFFu;
}

} // namespace

// Set bits of each byte value, built up two bits at a time.
const uint8_t BitCountTable[256] = {
#define OSTRANE_B2(n) n, n + 1, n + 1, n + 2
#define OSTRANE_B4(n) OSTRANE_B2(n), OSTRANE_B2(n + 1), OSTRANE_B2(n + 1), OSTRANE_B2(n + 2)
#define OSTRANE_B6(n) OSTRANE_B4(n), OSTRANE_B4(n + 1), OSTRANE_B4(n + 1), OSTRANE_B4(n + 2)
    OSTRANE_B6(0), OSTRANE_B6(1), OSTRANE_B6(1), OSTRANE_B6(2)
#undef OSTRANE_B6
#undef OSTRANE_B4
#undef OSTRANE_B2
};

namespace {
template <typename Bits>
OSTRANE_ALWAYS_INLINE void ProjectRowsWith(int left, int top, int right, int bottom,
                                           int16_t *pCounters, int nWidth,
                                           const unsigned char *pImage)
{
    const int nRows = bottom - top;
    for (int i = 0; i < nRows; ++i)
        pCounters[i] = 0;
    if (nRows <= 0 || right <= left)
        return;

    const int nBytesPerRow = (nWidth + 7) / 8;
    const int first = left / 8;
    const int last = (right - 1) / 8;
    const unsigned firstMask = FirstByteMask(left);
    const unsigned lastMask = LastByteMask(right - 1);
    const unsigned char *row = pImage + static_cast<std::ptrdiff_t>(top) * nBytesPerRow;

    if (first == last) {
        const unsigned mask = firstMask & lastMask;
        for (int i = 0; i < nRows; ++i, row += nBytesPerRow)
            pCounters[i] = BitCountTable[row[first] & mask];
        return;
    }
    for (int i = 0; i < nRows; ++i, row += nBytesPerRow) {
        int n = BitCountTable[row[first] & firstMask] + BitCountTable[row[last] & lastMask];
        int x = first + 1;
        for (; x + 8 <= last; x += 8)
            n += Bits::Count(LoadRowBytes(row + x));
        for (; x < last; ++x)
            n += BitCountTable[row[x]];
        pCounters[i] = static_cast<int16_t>(n);
    }
}

using RowProjection = void (*)(int, int, int, int, int16_t *, int, const unsigned char *);

void ProjectRowsPortable(int left, int top, int right, int bottom, int16_t *pCounters, int nWidth,
                         const unsigned char *pImage)
{
    ProjectRowsWith<PortableBits>(left, top, right, bottom, pCounters, nWidth, pImage);
}

#if defined(OSTRANE_NATIVE_BITS)
__attribute__((target("popcnt,bmi"))) void ProjectRowsNative(int left, int top, int right,
                                                              int bottom, int16_t *pCounters,
                                                              int nWidth,
                                                              const unsigned char *pImage)
{
    ProjectRowsWith<NativeBits>(left, top, right, bottom, pCounters, nWidth, pImage);
}
#endif

RowProjection ChooseRowProjection()
{
#if defined(OSTRANE_NATIVE_BITS)
    if (ProcessorHasNativeBits())
        return ProjectRowsNative;
#endif
    return ProjectRowsPortable;
}

const RowProjection g_projectRows = ChooseRowProjection();
} // namespace

void ProjectRows(int left, int top, int right, int bottom, int16_t *pCounters, int nWidth,
                 int /*nHeight*/, const unsigned char *pImage)
{
    g_projectRows(left, top, right, bottom, pCounters, nWidth, pImage);
}

void ProjectColumns(int left, int top, int right, int bottom, int16_t *pCounters, int nWidth,
                    int /*nHeight*/, const unsigned char *pImage)
{
    if (bottom <= top)
        return;
    const int nCols = right - left;
    for (int i = 0; i < nCols; ++i)
        pCounters[i] = 0;
    if (nCols <= 0)
        return;

    const int nBytesPerRow = (nWidth + 7) / 8;
    const int first = left / 8;
    const int last = (right - 1) / 8;
    const unsigned firstMask = FirstByteMask(left);
    const unsigned lastMask = LastByteMask(right - 1);
    const unsigned char *row = pImage + static_cast<std::ptrdiff_t>(top) * nBytesPerRow;

    for (int y = top; y < bottom; ++y, row += nBytesPerRow) {
        for (int x = first; x <= last; ++x) {
            unsigned v = row[x];
            if (x == first)
                v &= firstMask;
            if (x == last)
                v &= lastMask;
            // Masked bits are outside the rectangle, so every set bit left has a counter; the
            // walk stops after the last set bit of the byte.
            int16_t *c = pCounters + (x * 8 - left);
            for (; v; v = (v << 1) & 0xFFu, ++c)
                if (v & 0x80u)
                    ++*c;
        }
    }
}

int LongestRun(const int16_t *pCounters, int n)
{
    int best = 0;
    int run = 0;
    for (int i = 0; i < n; ++i) {
        if (pCounters[i] > 0) {
            if (++run > best)
                best = run;
        } else {
            run = 0;
        }
    }
    return best;
}

// The count of empty entries is tested before each entry is examined, so an empty stretch that
// ends exactly on entry 0 does not stop the walk: the start then moves to the block's edge.
int FindLineStart(const int16_t *pCounters, int n, int *pnResult)
{
    int nEmpty = 0;
    int outer = n; // no ink seen: the start stays where it is
    for (int i = n - 1; i >= 0; --i) {
        if (nEmpty >= END_GAP) {
            *pnResult = outer;
            return 1;
        }
        if (pCounters[i] == 0) {
            ++nEmpty;
        } else {
            nEmpty = 0;
            outer = i;
        }
    }
    *pnResult = 0;
    return 1;
}

int FindLineEnd(const int16_t *pCounters, int n, int *pnResult)
{
    int nEmpty = 0;
    int taken = 0; // entries up to and including the outermost ink seen
    for (int i = 0; i < n; ++i) {
        if (nEmpty >= END_GAP) {
            *pnResult = taken;
            return 1;
        }
        if (pCounters[i] == 0) {
            ++nEmpty;
        } else {
            nEmpty = 0;
            taken = i + 1;
        }
    }
    *pnResult = n;
    return 1;
}
