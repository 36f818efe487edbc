// The byte run table against its rule: runs of set bits, neighbours at most 3 clear bits apart
// joined, at most two runs per byte.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "components/ByteRunTable.h"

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
