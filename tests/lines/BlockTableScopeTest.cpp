// Blocks removed while the other components are set aside leave the table exactly as the same
// removals leave it one by one: the blocks left in order, every other component after them in
// its order, each with its own run list.
#include <gtest/gtest.h>

#include <vector>

#include "lines/BlockTableScope.h"
#include "support/LineTables.h"

namespace {
// Five blocks of one line each, then seven other components; every box is different.
void MakeTable(CFormAnalyzer &ctx)
{
    std::vector<FormRect> boxes;
    for (int i = 0; i < 12; ++i)
        boxes.push_back({10 * i, i, 10 * i + 5, i + 3});
    MakeBlocks(ctx, boxes);
    ctx.n_nBlockNum = 5;
    for (int i = 0; i < 12; ++i)
        ctx.n_ppCompRuns[i][0].nX1 = 100 + i; // tells the run lists apart
    for (int b = 0; b < 5; ++b)
        AddHorLine(ctx, b, {Seg(10 * b, b, 10 * b + 5, b)});
}

std::vector<std::pair<FormRect, const CompRun *>> Table(const CFormAnalyzer &ctx)
{
    std::vector<std::pair<FormRect, const CompRun *>> t;
    for (int i = 0; i < ctx.n_nCompNum; ++i) {
        const ComponentRecord &c = ctx.n_pComps[i];
        t.push_back({{c.nLeft, c.nTop, c.nRight, c.nBottom}, ctx.n_ppCompRuns[i]});
    }
    return t;
}

bool operator==(const FormRect &a, const FormRect &b)
{
    return a.nLeft == b.nLeft && a.nTop == b.nTop && a.nRight == b.nRight && a.nBottom == b.nBottom;
}

TEST(BlockTableScope, RemovalsLeaveTheTableAsOneByOne)
{
    for (const std::vector<int> &doomed :
         std::vector<std::vector<int>>{{}, {0}, {4}, {1, 1, 1}, {3, 0}, {0, 0, 0, 0, 0}}) {
        CFormAnalyzer plain, scoped;
        MakeTable(plain);
        MakeTable(scoped);
        std::vector<std::pair<FormRect, const CompRun *>> expected;
        for (int b : doomed)
            plain.DeleteHorLine(b, 0); // the block's last line: the block goes with its component
        {
            BlockTableScope scope(scoped);
            for (int b : doomed)
                scoped.DeleteHorLine(b, 0);
            EXPECT_EQ(scoped.n_nCompNum, scoped.n_nBlockNum); // only blocks while it lives
        }
        ASSERT_EQ(scoped.n_nBlockNum, plain.n_nBlockNum);
        const auto a = Table(plain), b = Table(scoped);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(a[i].first == b[i].first) << i;
            EXPECT_EQ(a[i].second[0].nX1, b[i].second[0].nX1) << i; // the same run list
        }
        EXPECT_EQ(static_cast<int>(a.size()), 12 - static_cast<int>(doomed.size()));
    }
}
} // namespace
