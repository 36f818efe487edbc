// The byte run table against its rule: runs of set bits, neighbours at most 3 clear bits apart
// joined, at most two runs per byte.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "components/ByteRunTable.h"
#include "components/RowEdges.h"
#include "components/WordGaps.h"

namespace {
// The runs of a byte by the rule, found the slow way: list the runs of set bits, then join
// neighbours that are 3 or fewer clear bits apart until none are.
std::vector<std::pair<int, int>> RunsByRule(unsigned b)
{
    std::vector<std::pair<int, int>> runs;
    for (int pos = 0; pos < 8; ++pos) {
        if (!((b >> (7 - pos)) & 1u))
            continue;
        if (!runs.empty() && runs.back().second == pos - 1)
            runs.back().second = pos;
        else
            runs.push_back({pos, pos});
    }
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i + 1 < runs.size(); ++i) {
            if (runs[i + 1].first - runs[i].second - 1 <= 3) {
                runs[i].second = runs[i + 1].second;
                runs.erase(runs.begin() + static_cast<long>(i) + 1);
                joined = true;
                break;
            }
        }
    }
    return runs;
}
} // namespace

TEST(ByteRunTable, DocumentedBytes)
{
    const ByteRuns &b99 = ByteRunTable[0x99];
    EXPECT_EQ(b99.nCount, 1);
    EXPECT_EQ(b99.nStart0, 0);
    EXPECT_EQ(b99.nEnd0, 7);

    const ByteRuns &b81 = ByteRunTable[0x81];
    EXPECT_EQ(b81.nCount, 2);
    EXPECT_EQ(b81.nStart0, 0);
    EXPECT_EQ(b81.nEnd0, 0);
    EXPECT_EQ(b81.nStart1, 7);
    EXPECT_EQ(b81.nEnd1, 7);
    EXPECT_EQ(b81.nTouchesLeft, 1);
    EXPECT_EQ(b81.nTouchesRight, 1);

    const ByteRuns &b90 = ByteRunTable[0x90];
    EXPECT_EQ(b90.nCount, 1);
    EXPECT_EQ(b90.nStart0, 0);
    EXPECT_EQ(b90.nEnd0, 3);
    EXPECT_EQ(b90.nTouchesRight, 0);

    const ByteRuns &b00 = ByteRunTable[0x00];
    EXPECT_EQ(b00.nCount, 0);
    EXPECT_EQ(b00.nTouchesLeft, 0);
    EXPECT_EQ(b00.nTouchesRight, 0);
}

TEST(ByteRunTable, EveryEntryFollowsTheRule)
{
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::vector<std::pair<int, int>> runs = RunsByRule(b);
        ASSERT_LE(runs.size(), 2u);
        const ByteRuns &e = ByteRunTable[b];
        ASSERT_EQ(e.nCount, runs.size());
        EXPECT_EQ(e.nStart0, runs.size() > 0 ? runs[0].first : 0);
        EXPECT_EQ(e.nEnd0, runs.size() > 0 ? runs[0].second : 0);
        EXPECT_EQ(e.nStart1, runs.size() > 1 ? runs[1].first : 0);
        EXPECT_EQ(e.nEnd1, runs.size() > 1 ? runs[1].second : 0);
        EXPECT_EQ(e.nTouchesLeft, (b >> 7) & 1u);
        EXPECT_EQ(e.nTouchesRight, b & 1u);
    }
}

// The word form of the closing: every byte value in every byte of a word, among neighbours that
// would join it if the closing leaked across a byte boundary, closes to the runs of the rule.
TEST(ByteRunTable, WordClosingMatchesTheRule)
{
    const uint64_t neighbours[] = {0, ~uint64_t(0), 0x8181818181818181ull};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned filled = 0;
        for (const auto &run : RunsByRule(b))
            for (int p = run.first; p <= run.second; ++p)
                filled |= 0x80u >> p;
        for (int pos = 0; pos < 8; ++pos)
            for (uint64_t around : neighbours) {
                SCOPED_TRACE(testing::Message() << b << " in byte " << pos << " among " << around);
                const int shift = 8 * (7 - pos);
                const uint64_t w = (around & ~(uint64_t(0xFF) << shift)) | (uint64_t(b) << shift);
                const uint64_t closed = CloseGapsInBytes(w);
                EXPECT_EQ((closed >> shift) & 0xFF, filled);
                for (int q = 0; q < 8; ++q) // the other bytes close on their own
                    if (q != pos) {
                        const int s = 8 * (7 - q);
                        EXPECT_EQ((closed >> s) & 0xFF, CloseGapsInBytes((w >> s) & 0xFF));
                    }
            }
    }
}

// A word holds pixel x of its eight bytes at bit x, the row's tail white past its end; the bit
// helpers list set bits lowest first, four at a time, and count them.
TEST(ByteRunTable, RowWordsHoldPixelXAtBitX)
{
    const unsigned char row[10] = {0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xAA, 0xFF};
    EXPECT_EQ(ReverseByteBits(LoadRowBytes(row)), (1ull << 0) | (1ull << 15) | (1ull << 57));
    EXPECT_EQ(ReverseByteBits(LoadRowTail(row + 8, 2)), 0x55ull | (0xFFull << 8));
    const uint64_t words[] = {0, 1, 1ull << 63, 0xF00000000000000Full, ~0ull, 0x8000000100010001ull};
    for (uint64_t w : words) {
        SCOPED_TRACE(w);
        int columns[68];
        const int n = WriteBitColumns(w, 100, columns);
        std::vector<int> expected;
        for (int b = 0; b < 64; ++b)
            if ((w >> b) & 1)
                expected.push_back(100 + b);
        EXPECT_EQ(n, static_cast<int>(expected.size()));
        EXPECT_EQ(std::vector<int>(columns, columns + n), expected);
    }
}

// Whole rows of random bytes (sparse, dense and mixed, every length up to a hundred bytes): the
// edge list of every build of the listing that runs here, and of the one chosen, is the row's runs
// by the rule, each byte closed on its own and runs joined only where black pixels meet across a
// byte. Some rows hold the most edges a row can have, in a buffer of just the documented room.
TEST(ByteRunTable, RowEdgesFollowTheRule)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 3000; ++trial) {
        const int nBytes = 1 + trial % 100;
        std::vector<unsigned char> row(static_cast<size_t>(nBytes));
        const unsigned density = static_cast<unsigned>(trial % 3);
        for (unsigned char &b : row) {
            const unsigned r = rng();
            b = density == 0 ? (r % 5 == 0 ? r >> 8 : 0) : density == 1 ? r >> 8 : (r >> 8) | (r >> 16);
        }
        if (trial % 7 == 0) // a white stretch of 32 bytes or more with a run open into it
            for (size_t k = 1; k + 1 < row.size(); ++k)
                row[k] = k < 40 ? 0 : row[k];
        if (trial % 11 == 0) // the most edges a row can have: two runs apart in every byte
            for (unsigned char &b : row)
                b = 0x84;
        std::vector<int> closed;
        for (unsigned char b : row) {
            std::vector<int> pixels(8, 0);
            for (const auto &run : RunsByRule(b))
                for (int p = run.first; p <= run.second; ++p)
                    pixels[static_cast<size_t>(p)] = 1;
            closed.insert(closed.end(), pixels.begin(), pixels.end());
        }
        std::vector<int> expected;
        for (size_t x = 0; x <= closed.size(); ++x) {
            const int here = x < closed.size() ? closed[x] : 0;
            const int left = x > 0 ? closed[x - 1] : 0;
            if (here != left)
                expected.push_back(static_cast<int>(x));
        }
        SCOPED_TRACE(trial);
        std::vector<int> edges(4 * static_cast<size_t>(nBytes) + ROW_EDGES_OVERRUN);
        for (RowEdgesBuild build :
             {ROW_EDGES_PORTABLE, ROW_EDGES_BIT_COUNTING, ROW_EDGES_VECTORS, ROW_EDGES_COMPRESSED}) {
            if (!RowEdgesBuildRuns(build))
                continue;
            SCOPED_TRACE(build);
            const int n = ListRowEdgesBy(build, row.data(), nBytes, edges.data());
            ASSERT_EQ(std::vector<int>(edges.begin(), edges.begin() + n), expected);
        }
        const int n = ListRowEdges(row.data(), nBytes, edges.data());
        ASSERT_EQ(std::vector<int>(edges.begin(), edges.begin() + n), expected);
    }
}
