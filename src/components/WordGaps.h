// The gap closing of the byte run table done on eight bytes of a row at once, for the row pass:
// a white pixel turns black when black pixels of its own byte lie on both sides of it with at
// most MAX_CLOSED_GAP white pixels between them. Closing every such gap at once gives the same
// byte as joining runs one after another, since joining two runs leaves the other gaps as they
// were. The runs of a byte in the table are the maximal black runs of its closed byte.
//
// A word holds eight bytes of a row in page order, the first byte in the most significant bits,
// so pixel x of the word is bit 63 - x. Shifts that move a pixel by k positions are masked so that
// no pixel crosses into a neighbouring byte.
#pragma once

#include <cstdint>
#include <cstring>

namespace word_gaps {
constexpr uint64_t EachByte(unsigned nByte)
{
    return 0x0101010101010101ull * nByte;
}

// The pixel k positions to the left (towards the byte's first pixel), inside the same byte.
constexpr uint64_t FromLeft(uint64_t w, int k)
{
    return (w >> k) & EachByte(0xFFu >> k);
}

// The pixel k positions to the right, inside the same byte.
constexpr uint64_t FromRight(uint64_t w, int k)
{
    return (w << k) & EachByte((0xFFu << k) & 0xFFu);
}
} // namespace word_gaps

// Every byte of the word with its white gaps of 1 to 3 pixels between black pixels closed.
constexpr uint64_t CloseGapsInBytes(uint64_t w)
{
    using namespace word_gaps;
    const uint64_t l1 = FromLeft(w, 1), l2 = FromLeft(w, 2), l3 = FromLeft(w, 3);
    const uint64_t r1 = FromRight(w, 1), r2 = FromRight(w, 2), r3 = FromRight(w, 3);
    // Black at distances a to the left and b to the right with a + b <= 4: a gap of at most 3.
    return w | (l1 & (r1 | r2 | r3)) | (l2 & (r1 | r2)) | (l3 & r1);
}

// Eight bytes of a row as a word in page order; past the end of the row (nAvailable < 8) the
// word is white.
inline uint64_t LoadRowWord(const unsigned char *p, int nAvailable)
{
    uint64_t w = 0;
    if (nAvailable >= 8)
        std::memcpy(&w, p, 8); // a fixed size: one load
    else
        std::memcpy(&w, p, static_cast<size_t>(nAvailable));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return w;
#elif defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(w);
#else
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i, w >>= 8)
        v = (v << 8) | (w & 0xFF);
    return v;
#endif
}

// Position of the leftmost black pixel of a word that is not white.
inline int FirstPixel(uint64_t w)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(w);
#else
    int n = 0;
    while (!(w & (uint64_t(1) << 63))) {
        w <<= 1;
        ++n;
    }
    return n;
#endif
}
