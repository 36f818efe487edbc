// Segment ordering and joining of one line against the plain definition: an exchange sort of
// neighbours by start (equal starts keep their order), then each segment joined with the next
// while they overlap, one deletion at a time. Random lines of every shape, united lines (two
// ordered runs) among them; every field of every record must come out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/LineTables.h"

namespace {
std::vector<LineSegment> Reference(std::vector<LineSegment> p, int LineSegment::*lo,
                                   int LineSegment::*hi)
{
    for (bool bSwapped = true; bSwapped;) {
        bSwapped = false;
        for (size_t k = 0; k + 1 < p.size(); ++k)
            if (p[k].*lo > p[k + 1].*lo) {
                std::swap(p[k], p[k + 1]);
                bSwapped = true;
            }
    }
    size_t k = 0;
    while (k + 1 < p.size()) {
        if (p[k].*hi >= p[k + 1].*lo) {
            p[k].*hi = std::max(p[k].*hi, p[k + 1].*hi);
            p.erase(p.begin() + static_cast<long>(k) + 1);
        } else {
            ++k;
        }
    }
    return p;
}

bool Same(const std::vector<LineSegment> &a, const std::vector<LineSegment> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(LineSegment)) == 0);
}

TEST(SegmentOrder, MergingALineGivesTheExchangeSortAndOneByOneJoining)
{
    unsigned state = 7;
    auto below = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    };
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int n = 1 + below(trial % 5 == 0 ? 300 : 12);
        // Starts from a small range so that equal starts are common; nSpare tells records apart.
        std::vector<LineSegment> segs;
        const bool bUnited = trial % 2 == 0;
        for (int i = 0; i < n; ++i) {
            const int a =
                bUnited ? (i < n / 2 ? 2 * i : 2 * (i - n / 2) + 1) * 3 + below(2) : below(4 * n);
            LineSegment s = Seg(a, 10, a + below(8), 12);
            s.nSpare = i;
            segs.push_back(s);
        }
        for (bool bHorizontal : {true, false}) {
            CFormAnalyzer ctx;
            MakeBlocks(ctx, {FormRect{0, 0, 4000, 4000}});
            std::vector<LineSegment> line = segs;
            if (!bHorizontal)
                for (LineSegment &s : line) {
                    std::swap(s.nX1, s.nY1);
                    std::swap(s.nX2, s.nY2);
                }
            if (bHorizontal) {
                AddHorLine(ctx, 0, line);
                ASSERT_EQ(ctx.MergeHorSegments(0, 0), 1);
                EXPECT_TRUE(Same(HorLine(ctx, 0, 0),
                                 Reference(line, &LineSegment::nX1, &LineSegment::nX2)));
            } else {
                AddVerLine(ctx, 0, line);
                ASSERT_EQ(ctx.MergeVerSegments(0, 0), 1);
                EXPECT_TRUE(Same(VerLine(ctx, 0, 0),
                                 Reference(line, &LineSegment::nY1, &LineSegment::nY2)));
            }
        }
    }
}
} // namespace
