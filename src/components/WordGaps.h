// The row pass reads eight bytes of a row at once, as a word that holds pixel x of its stretch at
// bit x, so that the lowest set bit is the leftmost black pixel and clearing it is one operation.
//
// The gap closing of the byte run table is done on the whole word: a white pixel turns black when
// black pixels of its own byte lie on both sides of it with at most MAX_CLOSED_GAP white pixels
// between them. Closing every such gap at once gives the same byte as joining runs one after
// another, since joining two runs leaves the other gaps as they were. The rule is the same read
// from either end of a byte, so it holds for a byte in page order as well as reversed. Shifts
// that move a pixel by k positions are masked so that no pixel crosses into a neighbouring byte.
#pragma once

#include <cstdint>
#include <cstring>

// Inlined whatever the compiler would choose, so that a caller compiled for particular
// instructions (see RowEdges.cpp) compiles these for them too.
#if defined(__GNUC__)
#define OSTRANE_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define OSTRANE_ALWAYS_INLINE inline
#endif

namespace word_gaps {
constexpr uint64_t EachByte(unsigned nByte)
{
    return 0x0101010101010101ull * nByte;
}

// The bit k places down, inside the same byte.
constexpr uint64_t FromAbove(uint64_t w, int k)
{
    return (w >> k) & EachByte(0xFFu >> k);
}

// The bit k places up, inside the same byte.
constexpr uint64_t FromBelow(uint64_t w, int k)
{
    return (w << k) & EachByte((0xFFu << k) & 0xFFu);
}
} // namespace word_gaps

// Every byte of the word with its white gaps of 1 to 3 pixels between black pixels closed.
constexpr uint64_t CloseGapsInBytes(uint64_t w)
{
    using namespace word_gaps;
    const uint64_t a1 = FromAbove(w, 1), a2 = FromAbove(w, 2), a3 = FromAbove(w, 3);
    const uint64_t b1 = FromBelow(w, 1), b2 = FromBelow(w, 2), b3 = FromBelow(w, 3);
    // Black at distances a on one side and b on the other with a + b <= 4: a gap of at most 3.
    return w | (a1 & (b1 | b2 | b3)) | (a2 & (b1 | b2)) | (a3 & b1);
}

// Eight bytes of a row, byte k in bits 8k to 8k + 7.
inline uint64_t LoadRowBytes(const unsigned char *p)
{
    uint64_t w;
    std::memcpy(&w, p, 8); // a fixed size: one load
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// The last nAvailable (1 to 7) bytes of a row the same way, white past the row.
inline uint64_t LoadRowTail(const unsigned char *p, int nAvailable)
{
    unsigned char abWord[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(abWord, p, static_cast<size_t>(nAvailable));
    return LoadRowBytes(abWord);
}

// The bytes of the nBytes-byte row at pRow from byte i (fewer than 8 left) on, the same way: in a
// row of eight bytes or more, the row's last eight bytes moved down past those before byte i,
// which is one load instead of a copy.
inline uint64_t LoadRowEnd(const unsigned char *pRow, int i, int nBytes)
{
    if (nBytes < 8)
        return LoadRowTail(pRow + i, nBytes - i);
    return LoadRowBytes(pRow + nBytes - 8) >> (8 * (8 - (nBytes - i)));
}

// A page byte holds its first pixel in its top bit: with each byte's bits reversed, pixel x of
// the eight bytes is bit x.
constexpr uint64_t ReverseByteBits(uint64_t w)
{
    using word_gaps::EachByte;
    w = ((w >> 1) & EachByte(0x55)) | ((w & EachByte(0x55)) << 1);
    w = ((w >> 2) & EachByte(0x33)) | ((w & EachByte(0x33)) << 2);
    return ((w >> 4) & EachByte(0x0F)) | ((w & EachByte(0x0F)) << 4);
}

// Bit counting and finding written for any processor.
struct PortableBits {
    // The number of set bits.
    static int Count(uint64_t w)
    {
        w = w - ((w >> 1) & 0x5555555555555555ull);
        w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
        w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int>((w * 0x0101010101010101ull) >> 56);
    }

    // The position of the lowest set bit; 63 for a word without one.
    static int Lowest(uint64_t w)
    {
        w |= uint64_t(1) << 63;
#if defined(__GNUC__) || defined(__clang__)
        return __builtin_ctzll(w);
#else
        int n = 0;
        while (!(w & 1)) {
            w >>= 1;
            ++n;
        }
        return n;
#endif
    }
};

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The same through the processor's own instructions, for code compiled for a processor that has
// them (see RowEdges.h).
struct NativeBits {
    static int Count(uint64_t w) { return __builtin_popcountll(w); }
#if defined(__x86_64__)
    // The instruction itself gives 64 for a word without a set bit, so the word needs no mark:
    // callers only ever read the position of a bit that is there.
    __attribute__((target("bmi"))) static int Lowest(uint64_t w)
    {
        return static_cast<int>(__builtin_ia32_tzcnt_u64(w));
    }
#else
    static int Lowest(uint64_t w) { return __builtin_ctzll(w | (uint64_t(1) << 63)); }
#endif
};
#define OSTRANE_NATIVE_BITS 1

// Whether this processor has the instructions NativeBits is compiled for (popcnt and bmi).
inline bool ProcessorHasNativeBits()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
}
#endif

// Writes column x + k for every set bit k of nBits, lowest first, and returns how many. Four are
// written per step whatever is left, so up to three entries past the count are overwritten: the
// buffer must have room for them.
template <typename Bits = PortableBits>
OSTRANE_ALWAYS_INLINE int WriteBitColumns(uint64_t nBits, int x, int *pnOut)
{
    const int n = Bits::Count(nBits);
    for (int k = 0; k < n; k += 4) {
        pnOut[k] = x + Bits::Lowest(nBits);
        nBits &= nBits - 1;
        pnOut[k + 1] = x + Bits::Lowest(nBits);
        nBits &= nBits - 1;
        pnOut[k + 2] = x + Bits::Lowest(nBits);
        nBits &= nBits - 1;
        pnOut[k + 3] = x + Bits::Lowest(nBits);
        nBits &= nBits - 1;
    }
    return n;
}
