// The row edge listing compiled three ways: for any processor; on x86, for processors with the bit
// counting instructions, which count a word's edges in one step instead of a dozen; and on 64-bit
// x86 outside Windows, also with 32-byte vectors, which reverse and close 32 bytes of a row at
// once. (On 32-bit Windows the stack is not kept aligned for such vectors.) All give the same
// list; the choice is made once, from what the processor says it has.
#include "components/RowEdges.h"

#if defined(OSTRANE_NATIVE_BITS)
#define OSTRANE_BIT_COUNTING_BUILD 1
#endif
#if defined(OSTRANE_BIT_COUNTING_BUILD) && defined(__x86_64__) && !defined(_WIN32)
#define OSTRANE_VECTOR_BUILD 1
#include <immintrin.h>
#endif

namespace {
#if defined(OSTRANE_BIT_COUNTING_BUILD)
__attribute__((target("popcnt,bmi"))) int ListRowEdgesBitCounting(const unsigned char *pRow,
                                                                   int nBytes, int *pnEdges)
{
    return ListRowEdgesWith<NativeBits>(pRow, nBytes, pnEdges);
}
#endif

#if defined(OSTRANE_VECTOR_BUILD)
// Each byte's bits reversed, a nibble at a time: the low nibble's reverse goes to the high one
// and the high nibble's to the low one.
const unsigned char REVERSED_LOW_NIBBLE[32] = {
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0,
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0};
const unsigned char REVERSED_HIGH_NIBBLE[32] = {
    0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF,
    0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

// The bit k places down (up) inside each byte, as word_gaps does for one word.
#define OSTRANE_FROM_ABOVE(w, k) \
    _mm256_and_si256(_mm256_srli_epi16(w, k), _mm256_set1_epi8(static_cast<char>(0xFF >> (k))))
#define OSTRANE_FROM_BELOW(w, k)                 \
    _mm256_and_si256(_mm256_slli_epi16(w, k),    \
                     _mm256_set1_epi8(static_cast<char>((0xFF << (k)) & 0xFF)))

// Every 32 bytes are reversed and closed as four words at once, the same operations as
// ReverseByteBits and CloseGapsInBytes, and their edges found the same way as ListWordEdges
// finds them, each word's pixel on the left being the top bit of the word before; only the words
// that hold an edge are listed, one by one. The row's last bytes, short of 32, go word by word.
__attribute__((target("avx2,popcnt,bmi"))) int ListRowEdgesVectors(const unsigned char *pRow,
                                                                    int nBytes, int *pnEdges)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lowReversed =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(REVERSED_LOW_NIBBLE));
    const __m256i highReversed =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(REVERSED_HIGH_NIBBLE));
    const __m256i zero = _mm256_setzero_si256();
    int nEdges = 0;
    uint64_t nCarry = 0;
    int i = 0;
    for (; i + 32 <= nBytes; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pRow + i));
        if (_mm256_testz_si256(v, v) && nCarry == 0)
            continue; // white, and no run open
        const __m256i r = _mm256_or_si256(
            _mm256_shuffle_epi8(lowReversed, _mm256_and_si256(v, nibble)),
            _mm256_shuffle_epi8(highReversed, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
        const __m256i a1 = OSTRANE_FROM_ABOVE(r, 1), a2 = OSTRANE_FROM_ABOVE(r, 2);
        const __m256i a3 = OSTRANE_FROM_ABOVE(r, 3), b1 = OSTRANE_FROM_BELOW(r, 1);
        const __m256i b2 = OSTRANE_FROM_BELOW(r, 2), b3 = OSTRANE_FROM_BELOW(r, 3);
        const __m256i closed = _mm256_or_si256(
            r, _mm256_or_si256(
                   _mm256_and_si256(a1, _mm256_or_si256(b1, _mm256_or_si256(b2, b3))),
                   _mm256_or_si256(_mm256_and_si256(a2, _mm256_or_si256(b1, b2)),
                                   _mm256_and_si256(a3, b1))));
        // Each word's left neighbour pixel: the top bit of the word before, the carry for the
        // first.
        const __m256i before = _mm256_blend_epi32(
            _mm256_srli_epi64(_mm256_permute4x64_epi64(closed, _MM_SHUFFLE(2, 1, 0, 3)), 63),
            _mm256_castsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(nCarry))), 0x03);
        const __m256i edges =
            _mm256_xor_si256(closed, _mm256_or_si256(_mm256_slli_epi64(closed, 1), before));
        unsigned nWithEdges = ~static_cast<unsigned>(_mm256_movemask_pd(
                                  _mm256_castsi256_pd(_mm256_cmpeq_epi64(edges, zero)))) &
                              0xFu;
        nCarry = static_cast<uint64_t>(_mm256_extract_epi64(closed, 3)) >> 63;
        if (nWithEdges == 0)
            continue;
        uint64_t anEdges[4];
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(anEdges), edges);
        for (; nWithEdges != 0; nWithEdges &= nWithEdges - 1) {
            const int k = NativeBits::Lowest(nWithEdges);
            nEdges += WriteBitColumns<NativeBits>(anEdges[k], 8 * (i + 8 * k), pnEdges + nEdges);
        }
    }
    return ListRowEdgesFrom<NativeBits>(pRow, nBytes, i, nCarry, pnEdges, nEdges);
}
#undef OSTRANE_FROM_ABOVE
#undef OSTRANE_FROM_BELOW
#endif

RowEdgesBuild FastestBuild()
{
#if defined(OSTRANE_BIT_COUNTING_BUILD)
    if (ProcessorHasNativeBits()) {
#if defined(OSTRANE_VECTOR_BUILD)
        if (__builtin_cpu_supports("avx2"))
            return ROW_EDGES_VECTORS;
#endif
        return ROW_EDGES_BIT_COUNTING;
    }
#endif
    return ROW_EDGES_PORTABLE;
}

const RowEdgesBuild g_fastest = FastestBuild();
} // namespace

bool RowEdgesBuildRuns(RowEdgesBuild build)
{
    return build <= g_fastest;
}

int ListRowEdgesBy(RowEdgesBuild build, const unsigned char *pRow, int nBytes, int *pnEdges)
{
    switch (build) {
#if defined(OSTRANE_VECTOR_BUILD)
    case ROW_EDGES_VECTORS:
        return ListRowEdgesVectors(pRow, nBytes, pnEdges);
#endif
#if defined(OSTRANE_BIT_COUNTING_BUILD)
    case ROW_EDGES_BIT_COUNTING:
        return ListRowEdgesBitCounting(pRow, nBytes, pnEdges);
#endif
    default:
        return ListRowEdgesWith<PortableBits>(pRow, nBytes, pnEdges);
    }
}

int ListRowEdges(const unsigned char *pRow, int nBytes, int *pnEdges)
{
    return ListRowEdgesBy(g_fastest, pRow, nBytes, pnEdges);
}
