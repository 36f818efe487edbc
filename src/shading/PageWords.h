// Reading a packed row of the page a word at a time: its words, and its black runs between two
// columns. Pixels are 1 = black, the most significant bit of a byte leftmost; bpl is the row's
// byte count, and the spare bits of its last byte count as columns, as in the component pass.
#pragma once

#include <cstdint>
#include <cstring>

// Eight bytes as they lie in memory turned into a word of the order below, the first byte in the
// top bits, and back (the same swap both ways).
inline uint64_t SwapRowOrder(uint64_t w)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(w);
#else
    return w;
#endif
}

// Bytes b .. b + 7 of the row as one word, the first byte's leftmost pixel in the top bit;
// bytes past the row's end read as white.
inline uint64_t LoadRowWord(const unsigned char *pRow, int bpl, int b)
{
    uint64_t w = 0;
    if (b + 8 <= bpl) {
        std::memcpy(&w, pRow + b, 8);
        return SwapRowOrder(w);
    }
    for (int i = 0; i < 8; ++i)
        w = (w << 8) | (b + i < bpl ? pRow[b + i] : 0u);
    return w;
}

// Writes w back to bytes b .. b + 7 of the row, in LoadRowWord's order; bytes past the row's end
// are left alone.
inline void StoreRowWord(unsigned char *pRow, int bpl, int b, uint64_t w)
{
    if (b + 8 <= bpl) {
        w = SwapRowOrder(w);
        std::memcpy(pRow + b, &w, 8);
        return;
    }
    for (int i = 0; i < 8 && b + i < bpl; ++i)
        pRow[b + i] = static_cast<unsigned char>(w >> (56 - 8 * i));
}

// Bits p .. 63 of a word (p from the top, 0 .. 63).
inline uint64_t FromBit(int p) { return ~0ull >> p; }

// Bytes b .. b + 7 of the row as LoadRowWord reads them, with only columns x0 .. x1 kept, which
// the word reaches (x0 at most 8b + 63, x1 at least 8b).
inline uint64_t RowWordWithin(const unsigned char *pRow, int bpl, int b, int x0, int x1)
{
    const int base = b * 8;
    uint64_t w = LoadRowWord(pRow, bpl, b);
    if (base < x0)
        w &= FromBit(x0 - base);
    if (base + 63 > x1)
        w &= ~0ull << (base + 63 - x1);
    return w;
}

// Calls fn(start, end) for every maximal black run of the row within columns x0 .. x1, in
// order; a run that crosses x0 or x1 is reported cut there.
template <typename Fn>
void ForEachRowRun(const unsigned char *pRow, int bpl, int x0, int x1, Fn fn)
{
    int nOpen = -1;
    for (int b = (x0 >> 3); b <= (x1 >> 3); b += 8) {
        const int base = b * 8;
        const uint64_t w = RowWordWithin(pRow, bpl, b, x0, x1);
        int p = 0;
        while (p < 64) {
            if (nOpen < 0) {
                const uint64_t black = w & FromBit(p);
                if (!black)
                    break;
                p = __builtin_clzll(black);
                nOpen = base + p;
            }
            const uint64_t white = ~w & FromBit(p);
            if (!white)
                break; // the run goes on into the next word
            const int q = __builtin_clzll(white);
            fn(nOpen, base + q - 1);
            nOpen = -1;
            p = q;
        }
    }
    if (nOpen >= 0)
        fn(nOpen, x1);
}

// Whether the row holds a black run of at least nLength pixels within columns x0 .. x1 (a run
// that crosses x0 or x1 counted cut there), a word at a time: a run within a word is found by
// eroding it, one across words by the black at their ends.
inline bool HasRowRunOf(const unsigned char *pRow, int bpl, int x0, int x1, int nLength)
{
    int nOpen = 0; // the black run that reaches the word's start from the words before
    for (int b = (x0 >> 3); b <= (x1 >> 3); b += 8) {
        const uint64_t w = RowWordWithin(pRow, bpl, b, x0, x1);
        if (w == ~0ull) {
            nOpen += 64;
            if (nOpen >= nLength)
                return true;
            continue;
        }
        if (nOpen + __builtin_clzll(~w) >= nLength)
            return true;
        if (nLength <= 64) {
            uint64_t e = w;
            int k = 1;
            for (; e && 2 * k <= nLength; k *= 2)
                e &= e << k; // e: black in the 2k columns from each of its bits on
            if (k < nLength)
                e &= e << (nLength - k);
            if (e)
                return true;
        }
        nOpen = __builtin_ctzll(~w);
    }
    return false;
}

