// The row edge listing compiled four ways: for any processor; on x86, for processors with the bit
// counting instructions, which count a word's edges in one step instead of a dozen; and on 64-bit
// x86 outside Windows, also with 32-byte vectors, which reverse and close 32 bytes of a row at
// once, and with those, the 64-byte vectors' compress instruction, which writes a word's edge
// columns in a few steps without a branch per four of them, and the bit-matrix instruction, which
// reverses a byte's bits in one. (On 32-bit Windows the stack is not kept aligned for such
// vectors.) All give the same list; the choice is made once, from what the processor says it has.
#include "components/RowEdges.h"

#if defined(OSTRANE_NATIVE_BITS)
#define OSTRANE_BIT_COUNTING_BUILD 1
#endif
#if defined(OSTRANE_BIT_COUNTING_BUILD) && defined(__x86_64__) && !defined(_WIN32)
#define OSTRANE_VECTOR_BUILD 1
#include <immintrin.h>
// The instructions of the compressing build, on top of those of the vector build.
#define OSTRANE_COMPRESS_TARGET "avx2,popcnt,bmi,avx512f,avx512bw,avx512vl,avx512vbmi2,gfni"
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

// Bytes [32 - n, 64 - n) of this are 0xFF for the first n of 32 bytes and 0 for the others.
const unsigned char FIRST_BYTES[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The 32 bytes v with each byte's bits reversed, as ReverseByteBits has them.
__attribute__((target("avx2"))) OSTRANE_ALWAYS_INLINE __m256i ReversedBytes(__m256i v)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lowReversed =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(REVERSED_LOW_NIBBLE));
    const __m256i highReversed =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(REVERSED_HIGH_NIBBLE));
    return _mm256_or_si256(
        _mm256_shuffle_epi8(lowReversed, _mm256_and_si256(v, nibble)),
        _mm256_shuffle_epi8(highReversed, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
}

// The edges of 32 bytes of a row, given with each byte's bits reversed (r), after the pixel nCarry
// left of them, as four words of edge bits; nCarry becomes their last pixel. The bytes are closed
// as four words at once, the same operations as CloseGapsInBytes, and their edges found the way
// ListWordEdges finds them, each word's pixel on the left being the top bit of the word before.
__attribute__((target("avx2,popcnt,bmi"))) OSTRANE_ALWAYS_INLINE __m256i ChunkEdges(__m256i r,
                                                                                  uint64_t &nCarry)
{
    // The bit 1, 2 and 3 places down (up) inside each byte, as word_gaps has them, taken one
    // place at a time: one mask serves each way, and fewer constants than registers are needed.
    const __m256i down = _mm256_set1_epi8(0x7F);
    const __m256i up = _mm256_set1_epi8(static_cast<char>(0xFE));
    const __m256i a1 = _mm256_and_si256(_mm256_srli_epi16(r, 1), down);
    const __m256i a2 = _mm256_and_si256(_mm256_srli_epi16(a1, 1), down);
    const __m256i a3 = _mm256_and_si256(_mm256_srli_epi16(a2, 1), down);
    const __m256i b1 = _mm256_and_si256(_mm256_slli_epi16(r, 1), up);
    const __m256i b2 = _mm256_and_si256(_mm256_slli_epi16(b1, 1), up);
    const __m256i b3 = _mm256_and_si256(_mm256_slli_epi16(b2, 1), up);
    const __m256i closed = _mm256_or_si256(
        r, _mm256_or_si256(_mm256_and_si256(a1, _mm256_or_si256(b1, _mm256_or_si256(b2, b3))),
                           _mm256_or_si256(_mm256_and_si256(a2, _mm256_or_si256(b1, b2)),
                                           _mm256_and_si256(a3, b1))));
    // Each word's left neighbour pixel: the top bit of the word before, the carry for the first.
    const __m256i before = _mm256_blend_epi32(
        _mm256_srli_epi64(_mm256_permute4x64_epi64(closed, _MM_SHUFFLE(2, 1, 0, 3)), 63),
        _mm256_castsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(nCarry))), 0x03);
    nCarry = static_cast<uint64_t>(_mm256_extract_epi64(closed, 3)) >> 63;
    return _mm256_xor_si256(closed, _mm256_or_si256(_mm256_slli_epi64(closed, 1), before));
}

// Which of the four words of edge bits hold an edge, as bits 0 to 3.
__attribute__((target("avx2"))) OSTRANE_ALWAYS_INLINE unsigned WordsWithEdges(__m256i edges)
{
    return ~static_cast<unsigned>(_mm256_movemask_pd(
               _mm256_castsi256_pd(_mm256_cmpeq_epi64(edges, _mm256_setzero_si256())))) &
           0xFu;
}

// The edge words of 32 bytes of a row whose bits are reversed already (r), after the pixel
// nCarry left of them, stored to anEdges when any holds an edge; returns which words hold one,
// and nCarry becomes their last pixel.
__attribute__((target("avx2,popcnt,bmi"))) OSTRANE_ALWAYS_INLINE unsigned
StoreChunkEdges(__m256i r, uint64_t &nCarry, uint64_t *anEdges)
{
    const __m256i edges = ChunkEdges(r, nCarry);
    const unsigned nWithEdges = WordsWithEdges(edges);
    if (nWithEdges != 0)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(anEdges), edges);
    return nWithEdges;
}

// The edges of 32 bytes of a row, v, whose first pixel is column x, after the pixel nCarry left
// of them: listed at pnOut and their count returned; nCarry becomes their last pixel. Only the
// words that hold an edge are listed.
__attribute__((target("avx2,popcnt,bmi"))) OSTRANE_ALWAYS_INLINE int
ListChunkEdges(__m256i v, uint64_t &nCarry, int x, int *pnOut)
{
    uint64_t anEdges[4];
    unsigned nWithEdges = StoreChunkEdges(ReversedBytes(v), nCarry, anEdges);
    int n = 0;
    for (; nWithEdges != 0; nWithEdges &= nWithEdges - 1) {
        const int k = NativeBits::Lowest(nWithEdges);
        n += WriteBitColumns<NativeBits>(anEdges[k], x + 64 * k, pnOut + n);
    }
    return n;
}

// The compiler's own 64-byte vector headers start some results from an undefined value, which
// its flow analysis then takes for an uninitialized one (wrongly): the warning is off for the
// code that uses them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen bytes widened to sixteen ints.
__attribute__((target(OSTRANE_COMPRESS_TARGET))) OSTRANE_ALWAYS_INLINE __m512i Widen(__m128i v)
{
    return _mm512_cvtepu8_epi32(v);
}

// The same, each word's columns written by compressing the bit positions 0 to 63 to those of its
// edges and widening the first sixteen to columns: one step for all but the rare word with more.
// Up to ROW_EDGES_OVERRUN entries past the count are overwritten.
__attribute__((target(OSTRANE_COMPRESS_TARGET))) OSTRANE_ALWAYS_INLINE int
ListChunkEdgesCompressed(__m256i v, uint64_t &nCarry, int x, int *pnOut)
{
    // Each byte's bits reversed in one step: the affine map of the bit matrix that reverses them.
    const __m256i r = _mm256_gf2p8affine_epi64_epi8(v, _mm256_set1_epi64x(0x8040201008040201), 0);
    uint64_t anEdges[4];
    unsigned nWithEdges = StoreChunkEdges(r, nCarry, anEdges);
    int n = 0;
    if (nWithEdges == 0)
        return n;
    const __m512i positions = _mm512_set_epi8(
        63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
        40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
        17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    for (; nWithEdges != 0; nWithEdges &= nWithEdges - 1) {
        const int k = NativeBits::Lowest(nWithEdges);
        const uint64_t nBits = anEdges[k];
        const __m512i edgePositions = _mm512_maskz_compress_epi8(nBits, positions);
        const __m512i first = _mm512_set1_epi32(x + 64 * k);
        _mm512_storeu_si512(pnOut + n,
                            _mm512_add_epi32(Widen(_mm512_castsi512_si128(edgePositions)), first));
        const int nCount = NativeBits::Count(nBits);
        if (nCount > 16) // at most 32: a closed byte holds two runs, so four edges, at most
            _mm512_storeu_si512(
                pnOut + n + 16,
                _mm512_add_epi32(
                    Widen(_mm512_extracti32x4_epi32(edgePositions, 1)),
                    first));
        n += nCount;
    }
    return n;
}

// The last bytes of the row of nBytes bytes that the 32-byte steps up to byte i left, short of 32,
// as the row's last 32 bytes with those before them made all like the pixel nCarry left of them,
// so that they hold no edge and leave it as the last bytes' left neighbour.
__attribute__((target("avx2"))) OSTRANE_ALWAYS_INLINE __m256i LastChunk(const unsigned char *pRow,
                                                                       int nBytes, int i,
                                                                       uint64_t nCarry)
{
    const int nDone = i - (nBytes - 32); // bytes of the last 32 listed already
    const __m256i done =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(FIRST_BYTES + 32 - nDone));
    return _mm256_blendv_epi8(
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pRow + nBytes - 32)),
        _mm256_set1_epi8(static_cast<char>(nCarry ? 0xFF : 0)), done);
}

// The row 32 bytes at a time, each step listed by ListChunk, then its last bytes (see LastChunk).
// A row shorter than 32 bytes goes word by word. The two builds that use it each inline it whole.
#define OSTRANE_LIST_ROW_CHUNKS(ListChunk)                                                         \
    int nEdges = 0;                                                                                \
    uint64_t nCarry = 0;                                                                           \
    int i = 0;                                                                                     \
    for (; i + 32 <= nBytes; i += 32) {                                                            \
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pRow + i));         \
        if (_mm256_testz_si256(v, v) && nCarry == 0)                                               \
            continue; /* white, and no run open */                                                 \
        nEdges += ListChunk(v, nCarry, 8 * i, pnEdges + nEdges);                                   \
    }                                                                                              \
    if (i < nBytes && nBytes >= 32) {                                                              \
        const __m256i v = LastChunk(pRow, nBytes, i, nCarry);                                      \
        if (!_mm256_testz_si256(v, v)) /* else white, and no run open */                           \
            nEdges += ListChunk(v, nCarry, 8 * (nBytes - 32), pnEdges + nEdges);                   \
        i = nBytes;                                                                                \
    }                                                                                              \
    return ListRowEdgesFrom<NativeBits>(pRow, nBytes, i, nCarry, pnEdges, nEdges)

__attribute__((target("avx2,popcnt,bmi"))) int ListRowEdgesVectors(const unsigned char *pRow,
                                                                    int nBytes, int *pnEdges)
{
    OSTRANE_LIST_ROW_CHUNKS(ListChunkEdges);
}

__attribute__((target(OSTRANE_COMPRESS_TARGET))) int
ListRowEdgesCompressed(const unsigned char *pRow, int nBytes, int *pnEdges)
{
    OSTRANE_LIST_ROW_CHUNKS(ListChunkEdgesCompressed);
}
#pragma GCC diagnostic pop
#endif

RowEdgesBuild FastestBuild()
{
#if defined(OSTRANE_BIT_COUNTING_BUILD)
    if (ProcessorHasNativeBits()) {
#if defined(OSTRANE_VECTOR_BUILD)
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("gfni"))
            return ROW_EDGES_COMPRESSED;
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
    case ROW_EDGES_COMPRESSED:
        return ListRowEdgesCompressed(pRow, nBytes, pnEdges);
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
