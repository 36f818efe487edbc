// The grouping of table block selection against its plain definition: groups merge while any
// two of their boxes come within 1 mm, and every group at least 8 mm on both sides becomes a
// block, the blocks in reading order, every other component after them in its former order.
// Random strokes in crowds and chains, where boxes grown by a merge reach groups passed before,
// and chains that grow one stroke at a time against the order of the sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/LineTables.h"

namespace {
struct Box {
    int l, t, r, b;
};

bool Near(const Box &a, const Box &c, int d)
{
    return a.l <= c.r + d && c.l <= a.r + d && a.t <= c.b + d && c.t <= a.b + d;
}

// Merges any two groups that come near until none do; each group keeps its members' boxes'
// union and its lowest member.
std::vector<Box> PlainGroups(const std::vector<Box> &boxes, int d)
{
    std::vector<Box> groups = boxes;
    std::vector<int> first(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        first[i] = static_cast<int>(i);
    for (bool bMerged = true; bMerged;) {
        bMerged = false;
        for (size_t i = 0; i < groups.size() && !bMerged; ++i)
            for (size_t j = i + 1; j < groups.size() && !bMerged; ++j)
                if (Near(groups[i], groups[j], d)) {
                    groups[i] = {
                        std::min(groups[i].l, groups[j].l), std::min(groups[i].t, groups[j].t),
                        std::max(groups[i].r, groups[j].r), std::max(groups[i].b, groups[j].b)};
                    groups.erase(groups.begin() + static_cast<long>(j));
                    bMerged = true;
                }
    }
    return groups;
}

// Runs table block selection on the boxes and checks its blocks and the order of the rest
// against the plain definition.
void ExpectPlainGroups(const std::vector<Box> &boxes)
{
    CFormAnalyzer ctx;
    std::vector<FormRect> rects;
    for (const Box &b : boxes)
        rects.push_back({b.l, b.t, b.r, b.b});
    MakeBlocks(ctx, rects);
    ctx.n_nOneMM = 11;
    ctx.n_nFourMM = 47;
    ASSERT_EQ(ctx.SelectTableBlocks(), 1);

    std::vector<Box> expected;
    for (const Box &g : PlainGroups(boxes, 11))
        if (g.r - g.l + 1 >= 94 && g.b - g.t + 1 >= 94)
            expected.push_back(g);
    std::sort(expected.begin(), expected.end(),
              [](const Box &a, const Box &c) { return a.t != c.t ? a.t < c.t : a.l < c.l; });
    ASSERT_EQ(ctx.n_nBlockNum, static_cast<int>(expected.size()));
    for (int g = 0; g < ctx.n_nBlockNum; ++g) {
        const ComponentRecord &c = ctx.n_pComps[g];
        EXPECT_EQ(c.nLeft, expected[g].l) << g;
        EXPECT_EQ(c.nTop, expected[g].t) << g;
        EXPECT_EQ(c.nRight, expected[g].r) << g;
        EXPECT_EQ(c.nBottom, expected[g].b) << g;
    }
    // Every other stroke follows in its former order.
    std::vector<Box> rest;
    for (const Box &b : boxes) {
        bool bInBlock = false;
        for (const Box &g : expected)
            bInBlock = bInBlock || (b.l >= g.l && b.r <= g.r && b.t >= g.t && b.b <= g.b);
        if (!bInBlock)
            rest.push_back(b);
    }
    ASSERT_EQ(ctx.n_nCompNum - ctx.n_nBlockNum, static_cast<int>(rest.size()));
    for (size_t i = 0; i < rest.size(); ++i) {
        const ComponentRecord &c = ctx.n_pComps[ctx.n_nBlockNum + static_cast<int>(i)];
        EXPECT_TRUE(c.nLeft == rest[i].l && c.nTop == rest[i].t && c.nRight == rest[i].r &&
                    c.nBottom == rest[i].b)
            << i;
    }
}

TEST(TableGrouping, BlocksAreTheGroupsOfThePlainDefinition)
{
    unsigned state = 3;
    auto below = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    };
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Thin strokes (every one a candidate): crowds of short ones, and long chains.
        std::vector<Box> boxes;
        const int n = 20 + below(trial % 3 == 0 ? 600 : 120);
        for (int i = 0; i < n; ++i) {
            const int x = below(1500), y = below(1500), len = 3 + below(trial % 2 ? 40 : 150);
            boxes.push_back(below(2) ? Box{x, y, x + len, y + 1} : Box{x, y, x + 1, y + len});
        }
        ExpectPlainGroups(boxes);
    }
}

// Chains that grow against the sweep: two rows of dashes, those of one row under the gaps of
// the other, and an upright stroke at one end. No two dashes come near each other, but the
// stroke and its neighbour do, and each dash their grown box reaches brings the next one within
// reach, the whole chain one dash at a time. Chains of several lengths and both directions,
// mirrored up and down, side by side on one page, and the same page with rows and columns
// swapped.
TEST(TableGrouping, ChainsGrowingAgainstTheSweepAreTakenInWhole)
{
    std::vector<Box> boxes;
    const struct {
        int nDashes;
        bool bFromRight; // the stroke at the right end
        bool bFlipped;   // the dashed rows' order swapped
    } chains[] = {{3, true, false},   {12, true, false}, {40, true, true},
                  {25, false, false}, {17, false, true}, {60, true, false}};
    int y = 0;
    for (const auto &c : chains) {
        // Dashes of 19 pixels every 40, the lower row's starting 20 further right, 100 rows
        // apart: each dash comes within 11 pixels of its neighbours across only.
        const int top = y, bottom = y + 100;
        const int rowA = c.bFlipped ? bottom : top, rowB = c.bFlipped ? top : bottom;
        const int x0 = 30;
        for (int j = 0; j < c.nDashes; ++j) {
            boxes.push_back({x0 + 40 * j, rowA, x0 + 40 * j + 18, rowA + 1});
            boxes.push_back({x0 + 40 * j + 20, rowB, x0 + 40 * j + 38, rowB + 1});
        }
        const int xStroke = c.bFromRight ? x0 + 40 * c.nDashes : x0 - 12;
        boxes.push_back({xStroke, top, xStroke + 1, bottom + 1});
        y += 130;
    }
    std::vector<Box> swapped;
    for (const Box &b : boxes)
        swapped.push_back({b.t, b.l, b.b, b.r});
    for (const std::vector<Box> *pPage : {&boxes, &swapped}) {
        ExpectPlainGroups(*pPage);
        // Each chain is one block: its stroke took in every dash.
        CFormAnalyzer ctx;
        std::vector<FormRect> rects;
        for (const Box &b : *pPage)
            rects.push_back({b.l, b.t, b.r, b.b});
        MakeBlocks(ctx, rects);
        ctx.n_nOneMM = 11;
        ctx.n_nFourMM = 47;
        ASSERT_EQ(ctx.SelectTableBlocks(), 1);
        EXPECT_EQ(ctx.n_nBlockNum, 6);
        EXPECT_EQ(ctx.n_nCompNum, 6);
    }
}
} // namespace
