#include <gtest/gtest.h>

#include "context/FormAnalyzer.h"
#include "support/LineTables.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
// Draws the page, finds its components and selects one block per table.
struct Selected {
    CFormAnalyzer ctx;
    int nResult = -1;
    explicit Selected(const TestPage &page)
    {
        EXPECT_EQ(LoadPage(ctx, page), 1);
        EXPECT_EQ(ctx.ExtractComponents(), 1);
        nResult = ctx.SelectTableBlocks();
    }
    FormRect Box(int b) const
    {
        const ComponentRecord &c = ctx.n_pComps[b];
        return {c.nLeft, c.nTop, c.nRight, c.nBottom};
    }
};

void ExpectBox(const FormRect &box, int l, int t, int r, int b)
{
    EXPECT_EQ(box.nLeft, l);
    EXPECT_EQ(box.nTop, t);
    EXPECT_EQ(box.nRight, r);
    EXPECT_EQ(box.nBottom, b);
}

TEST(SelectTableBlocks, EachTableIsABlockInReadingOrder)
{
    TestPage page(1200, 900);
    DrawGrid(page, {600, 800, 1000}, {100, 200, 300}, 3); // right, upper
    DrawGrid(page, {100, 300, 500}, {120, 220, 320}, 3);  // left, a little lower
    DrawGrid(page, {100, 400, 700}, {500, 600, 700}, 3);  // below both
    page.FillRect(900, 800, 905, 805);                    // a speck: not a candidate
    Selected s(page);
    ASSERT_EQ(s.nResult, 1);
    ASSERT_EQ(s.ctx.n_nBlockNum, 3);
    ExpectBox(s.Box(0), 600, 100, 1002, 302);
    ExpectBox(s.Box(1), 100, 120, 502, 322);
    ExpectBox(s.Box(2), 100, 500, 702, 702);
    // Each block holds the runs of all its rulings: 3 rows x 3 px of 403 plus the verticals.
    EXPECT_EQ(s.ctx.n_nCompNum, 4);
}

TEST(SelectTableBlocks, GroupsWithinOneMillimetreMerge)
{
    // n_nOneMM is 11 at 300 dpi: a gap of 11 columns joins, 12 keeps the tables apart.
    for (int gap : {10, 11, 12}) {
        TestPage page(1000, 500);
        DrawGrid(page, {100, 250, 400}, {100, 200, 300}, 3);
        const int x = 402 + gap;
        DrawGrid(page, {x, x + 150, x + 300}, {100, 200, 300}, 3);
        Selected s(page);
        ASSERT_EQ(s.nResult, 1);
        EXPECT_EQ(s.ctx.n_nBlockNum, gap <= 11 ? 1 : 2) << gap;
    }
}

TEST(SelectTableBlocks, StrayRulesAndSmallGroupsStayOrdinaryComponents)
{
    TestPage page(1200, 900);
    page.HLine(100, 1100, 50, 3);                         // a long rule: 3 rows high
    DrawGrid(page, {100, 300, 500}, {200, 300, 400}, 3);  // the table
    page.VLine(900, 200, 260, 2);                         // a lone short stroke
    Selected s(page);
    ASSERT_EQ(s.nResult, 1);
    ASSERT_EQ(s.ctx.n_nBlockNum, 1);
    ExpectBox(s.Box(0), 100, 200, 502, 402);
    EXPECT_EQ(s.ctx.n_nCompNum, 3); // the rule and the stroke follow the block
}

TEST(SelectTableBlocks, NoCandidateGivesNoBlock)
{
    TestPage page(300, 300);
    page.FillRect(10, 10, 40, 40);
    page.Set(200, 200); // a single pixel leaves the table
    Selected s(page);
    EXPECT_EQ(s.nResult, 1);
    EXPECT_EQ(s.ctx.n_nBlockNum, 0);
    EXPECT_EQ(s.ctx.n_nCompNum, 1);
}

TEST(SelectTableBlocks, OutOfMemoryStopsWithTheTableWhole)
{
    TestPage page(1200, 900);
    DrawGrid(page, {100, 300, 500}, {120, 220, 320}, 3);
    DrawGrid(page, {600, 800, 1000}, {500, 600, 700}, 3);
    for (long n = 1; n <= 9; ++n) {
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, page), 1);
        ASSERT_EQ(ctx.ExtractComponents(), 1);
        MessageCapture messages;
        PlatformFailAllocationAfter(n);
        const int r = ctx.SelectTableBlocks();
        PlatformFailAllocationAfter(-1);
        if (r == 1) {
            EXPECT_EQ(ctx.n_nBlockNum, 2) << n;
        } else {
            EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"}) << n;
        }
        // The destructor must release whatever the stage left behind.
    }
}
} // namespace
