// Line extraction at 300 dpi (4 mm = 47 px, about 4.8 twips per pixel): the band and run searches
// on profiles, the segments of a ruled block, the two length filters, the block cascade and the
// out-of-memory paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ComponentTables.h"
#include "context/FormAnalyzer.h"
#include "support/LineTables.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

Ranges Bands(CFormAnalyzer &ctx, const std::vector<int> &profile)
{
    std::vector<ProfileRange> out(profile.size() + 1);
    int n = -1;
    EXPECT_EQ(1,
              ctx.FindLineBands(profile.data(), static_cast<int>(profile.size()), out.data(), &n));
    Ranges r;
    for (int i = 0; i < n; ++i)
        r.push_back({out[i].nFirst, out[i].nLast});
    return r;
}

Ranges Runs(const std::vector<int> &profile)
{
    std::vector<ProfileRange> out(profile.size() + 1);
    int n = -1;
    EXPECT_EQ(1, FindProfileRuns(profile.data(), static_cast<int>(profile.size()), out.data(), &n));
    Ranges r;
    for (int i = 0; i < n; ++i)
        r.push_back({out[i].nFirst, out[i].nLast});
    return r;
}

TEST(FindLineBandsTest, BandsCloseTogetherMergeAndDistantOnesStayApart)
{
    CFormAnalyzer ctx;
    std::vector<int> profile(50, 0);
    for (int r : {10, 11, 12, 16, 17})
        profile[r] = 60;
    profile[38] = profile[39] = 50;
    // mean 8, 3 / 2 of it 12, so the threshold is 4 mm (47).
    EXPECT_EQ((Ranges{{10, 17}, {38, 39}}), Bands(ctx, profile));
    // Five entries apart is too far.
    std::fill(profile.begin(), profile.end(), 0);
    profile[10] = profile[16] = 60;
    EXPECT_EQ((Ranges{{10, 10}, {16, 16}}), Bands(ctx, profile));
    // A band that reaches the last entry ends there.
    profile[49] = 60;
    EXPECT_EQ((Ranges{{10, 10}, {16, 16}, {49, 49}}), Bands(ctx, profile));
}

TEST(FindLineBandsTest, ShortProfilesHalveTheThresholdButNeverBelowFourMillimetres)
{
    CFormAnalyzer ctx;
    // All 100: 3 / 2 of the mean is 150; halved (75) for 20 entries, not for 21.
    EXPECT_EQ((Ranges{{0, 19}}), Bands(ctx, std::vector<int>(20, 100)));
    EXPECT_EQ(Ranges{}, Bands(ctx, std::vector<int>(21, 100)));
    // All 40: the halved threshold 30 is raised to 47.
    EXPECT_EQ(Ranges{}, Bands(ctx, std::vector<int>(20, 40)));
    std::vector<int> profile(10, 0);
    profile[2] = 47;
    EXPECT_EQ((Ranges{{2, 2}}), Bands(ctx, profile));
    profile[2] = 46;
    EXPECT_EQ(Ranges{}, Bands(ctx, profile));
    // 20 entries of 100 except a dip of 70 at 5 and one of 80 at 12, with a 2 at 15: halved
    // threshold (3 * 93 / 2) / 2 = 69, so only entry 15 is below it.
    profile.assign(20, 100);
    profile[5] = 70;
    profile[12] = 80;
    profile[15] = 2;
    EXPECT_EQ((Ranges{{0, 19}}), Bands(ctx, profile));
}

TEST(FindProfileRunsTest, BridgesGapsOfAtMostFourEmptyEntries)
{
    EXPECT_EQ((Ranges{{0, 2}, {8, 9}, {16, 16}}),
              Runs({1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ((Ranges{{1, 7}}), Runs({0, 2, 2, 0, 0, 0, 0, 2}));
    EXPECT_EQ((Ranges{{2, 3}}), Runs({-1, 0, 5, 1, -3}));
    EXPECT_EQ(Ranges{}, Runs({0, 0, -2}));
    EXPECT_EQ(Ranges{}, Runs({}));
}

class ExtractLinesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Only the lengths and the twips of 300 dpi come from the page: extraction never reads it.
        TestPage blank(8, 8);
        ASSERT_EQ(1, LoadPage(ctx, blank, 11811));
        ASSERT_EQ(47, ctx.n_nFourMM);
    }
    void TearDown() override { PlatformFailAllocationAfter(-1); }

    void SetBlocks(const std::vector<Shape> &shapes, int nBlocks)
    {
        SetComponents(ctx, shapes);
        ctx.n_nBlockNum = nBlocks;
    }

    CFormAnalyzer ctx;
};

// A block 600 x 400 at (100, 200): horizontal rules at rows 200, 400 and 597 and vertical rules at
// columns 100, 400 and 697, all 3 pixels thick. The middle rule has a break of ten columns, the
// bottom one a break of four.
std::vector<Shape> RuledBlock()
{
    Shape s = {{100, 200, 699, 202}, {100, 400, 249, 402}, {260, 400, 699, 402},
               {100, 597, 499, 599}, {504, 597, 699, 599}, {100, 200, 102, 599},
               {400, 200, 402, 599}, {697, 200, 699, 599}};
    return {s};
}

TEST_F(ExtractLinesTest, RuledBlockGivesItsLinesSegmentsAndWidths)
{
    SetBlocks(RuledBlock(), 1);
    ASSERT_EQ(1, ctx.ExtractLines());
    ASSERT_EQ(1, ctx.n_nBlockNum);
    ASSERT_EQ(3, ctx.n_pnHorLineNum[0]);
    ASSERT_EQ(3, ctx.n_pnVerLineNum[0]);

    const auto top = HorLine(ctx, 0, 0);
    ASSERT_EQ(1u, top.size());
    EXPECT_EQ(100, top[0].nX1);
    EXPECT_EQ(200, top[0].nY1);
    EXPECT_EQ(699, top[0].nX2);
    EXPECT_EQ(202, top[0].nY2);
    EXPECT_EQ(LINE_SINGLE, top[0].nRuleKind);
    EXPECT_EQ(14, top[0].nLineWidth); // 3 pixels at 4.80001 twips
    EXPECT_EQ(0, top[0].nStartJunction);
    EXPECT_EQ(0, top[0].nEndCrossLine);
    EXPECT_EQ(0, top[0].nSpare);

    // The break of ten columns splits the middle rule; vertical rules inside the band count too.
    const auto mid = HorLine(ctx, 0, 1);
    ASSERT_EQ(2u, mid.size());
    EXPECT_EQ(100, mid[0].nX1);
    EXPECT_EQ(249, mid[0].nX2);
    EXPECT_EQ(260, mid[1].nX1);
    EXPECT_EQ(699, mid[1].nX2);
    EXPECT_EQ(400, mid[1].nY1);
    EXPECT_EQ(402, mid[1].nY2);

    // The break of four is bridged; the mean thickness drops to (596 x 3) / 600 = 2 pixels.
    const auto bottom = HorLine(ctx, 0, 2);
    ASSERT_EQ(1u, bottom.size());
    EXPECT_EQ(100, bottom[0].nX1);
    EXPECT_EQ(699, bottom[0].nX2);
    EXPECT_EQ(597, bottom[0].nY1);
    EXPECT_EQ(9, bottom[0].nLineWidth);

    const int cols[] = {100, 400, 697};
    for (int j = 0; j < 3; ++j) {
        const auto v = VerLine(ctx, 0, j);
        ASSERT_EQ(1u, v.size());
        EXPECT_EQ(cols[j], v[0].nX1);
        EXPECT_EQ(cols[j] + 2, v[0].nX2);
        EXPECT_EQ(200, v[0].nY1);
        EXPECT_EQ(599, v[0].nY2);
        EXPECT_EQ(14, v[0].nLineWidth);
        EXPECT_EQ(LINE_SINGLE, v[0].nRuleKind);
    }
}

TEST_F(ExtractLinesTest, RunListIsLeftSortedByRowAndColumn)
{
    SetBlocks(RuledBlock(), 1);
    CompRun *pRuns = ctx.n_ppCompRuns[0];
    const int n = ctx.n_pComps[0].nRunNum;
    std::vector<CompRun> before(pRuns, pRuns + n);
    std::reverse(pRuns, pRuns + n);
    std::rotate(pRuns, pRuns + n / 3, pRuns + n);
    ASSERT_EQ(1, ctx.ExtractLines());
    ASSERT_EQ(n, ctx.n_pComps[0].nRunNum);
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(before[k].nY, pRuns[k].nY);
        EXPECT_EQ(before[k].nX1, pRuns[k].nX1);
        EXPECT_EQ(before[k].nX2, pRuns[k].nX2);
    }
}

// Ink of another component inside the block's box is not counted: only block 0's runs are.
TEST_F(ExtractLinesTest, OtherComponentsInsideTheBoxDoNotCount)
{
    std::vector<Shape> shapes = RuledBlock();
    shapes.push_back({{120, 300, 380, 310}}); // a dense bar of writing inside the first cell
    SetBlocks(shapes, 1);
    ASSERT_EQ(1, ctx.ExtractLines());
    EXPECT_EQ(3, ctx.n_pnHorLineNum[0]);
    EXPECT_EQ(3, ctx.n_pnVerLineNum[0]);
}

struct FilterCase {
    const char *name;
    Shape shape;
    int nHor; // horizontal lines left
    int nVer; // vertical lines left
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each block: the stroke under test, 3 pixels thick at the top left, and a long vertical rule at
// the right that sets the block's height and is never dropped.
Shape WithRule(Shape s, int nBottom)
{
    s.push_back({600, 10, 602, nBottom});
    return s;
}

const FilterCase kFilterCases[] = {
    // Longest segment 70 = (3 x 47) / 2: kept whatever the height.
    {"Hor70NeverDropped", WithRule({{0, 0, 69, 2}}, 1000), 1, 1},
    // 69 in a block 400 high: 400 / 69 > 2.5.
    {"Hor69DroppedInTallBlock", WithRule({{0, 0, 68, 2}}, 400), 0, 1},
    // 172 / 69 < 2.5.
    {"Hor69KeptInLowBlock", WithRule({{0, 0, 68, 2}}, 172), 1, 1},
    // Two segments of 50: ratio 250 / 100 exactly 2.5 stays, 251 / 100 goes.
    {"HorRatioExactlyTwoAndAHalfKept", WithRule({{0, 0, 49, 2}, {60, 0, 109, 2}}, 250), 1, 1},
    {"HorRatioAboveTwoAndAHalfDropped", WithRule({{0, 0, 49, 2}, {60, 0, 109, 2}}, 251), 0, 1},
    // Vertical: two pieces in the same columns (so the columns reach the threshold), the longer
    // one 47 rows, in a block 400 rows high.
    {"Ver47NeverDropped", WithRule({{0, 0, 2, 46}, {0, 300, 2, 309}}, 400), 0, 2},
};

class LengthFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LengthFilter, KeepsOrDrops)
{
    CFormAnalyzer ctx;
    TestPage blank(8, 8);
    ASSERT_EQ(1, LoadPage(ctx, blank, 11811));
    SetComponents(ctx, {GetParam().shape});
    ctx.n_nBlockNum = 1;
    ASSERT_EQ(1, ctx.ExtractLines());
    ASSERT_EQ(1, ctx.n_nBlockNum);
    EXPECT_EQ(GetParam().nHor, ctx.n_pnHorLineNum[0]);
    ASSERT_EQ(GetParam().nVer, ctx.n_pnVerLineNum[0]);
    // The rule at the right is always the last vertical line.
    EXPECT_EQ(600, VerLine(ctx, 0, GetParam().nVer - 1)[0].nX1);
}

INSTANTIATE_TEST_SUITE_P(At300Dpi, LengthFilter, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase> &info) {
                             return std::string(info.param.name);
                         });

// The vertical filter compares with the block's height, not its width: a 46-row line in a block
// 400 high and 50 wide goes.
TEST_F(ExtractLinesTest, VerticalFilterUsesTheHeightOfANarrowBlock)
{
    SetBlocks({{{0, 0, 2, 45}, {0, 300, 2, 309}, {47, 0, 49, 400}}}, 1);
    ASSERT_EQ(1, ctx.ExtractLines());
    ASSERT_EQ(1, ctx.n_pnVerLineNum[0]);
    EXPECT_EQ(47, VerLine(ctx, 0, 0)[0].nX1);
}

// Block 0 holds only two short strokes far apart: both go, and the block with its component.
// The next block takes its place and is extracted in its turn.
TEST_F(ExtractLinesTest, BlockLeftWithoutLinesGoesAndTheNextTakesItsPlace)
{
    const Shape strokes = {{0, 0, 59, 2}, {0, 398, 59, 400}};
    SetBlocks({strokes, RuledBlock()[0], {{5000, 5000, 5020, 5020}}}, 2);
    ASSERT_EQ(1, ctx.ExtractLines());
    EXPECT_EQ(1, ctx.n_nBlockNum);
    EXPECT_EQ(2, ctx.n_nCompNum);
    EXPECT_EQ(100, ctx.n_pComps[0].nLeft);
    EXPECT_EQ(3, ctx.n_pnHorLineNum[0]);
    EXPECT_EQ(3, ctx.n_pnVerLineNum[0]);

    // Alone, the same block ends the stage with 0.
    ctx.FreeLines();
    SetBlocks({strokes}, 1);
    EXPECT_EQ(0, ctx.ExtractLines());
    EXPECT_EQ(0, ctx.n_nBlockNum);
    EXPECT_EQ(0, ctx.n_nCompNum);
}

// A block without any band keeps empty tables; when it is block 0 the stage says 0.
TEST_F(ExtractLinesTest, BlockWithoutBandsKeepsEmptyTables)
{
    SetBlocks({{{0, 0, 30, 30}}}, 1);
    EXPECT_EQ(0, ctx.ExtractLines());
    ASSERT_EQ(1, ctx.n_nBlockNum);
    EXPECT_EQ(0, ctx.n_pnHorLineNum[0]);
    EXPECT_EQ(0, ctx.n_pnVerLineNum[0]);
}

TEST_F(ExtractLinesTest, NoBlockGivesZero)
{
    SetBlocks({{{0, 0, 30, 30}}}, 0);
    EXPECT_EQ(0, ctx.ExtractLines());
    EXPECT_NE(nullptr, ctx.n_pppHorLines);
}

// Every allocation of the stage fails in turn: each failure reports one text, ends the stage
// with 0 and leaves tables that the destructor releases (checked under the sanitizers).
TEST(ExtractLinesMemoryTest, EveryFailedAllocationStopsWithTablesValidForRelease)
{
    const std::set<std::string> allowed = {"Not enough memory!--n_pppHorLines",
                                           "Not enough memory!--n_pppVerLines",
                                           "Not enough memory!", " Not enough memory ---vek!"};
    std::vector<std::string> seen;
    int step = 1;
    for (;; ++step) {
        CFormAnalyzer ctx;
        TestPage blank(8, 8);
        ASSERT_EQ(1, LoadPage(ctx, blank, 11811));
        SetComponents(ctx, {RuledBlock()[0], RuledBlock()[0]});
        ctx.n_nBlockNum = 2;
        MessageCapture messages;
        PlatformFailAllocationAfter(step);
        const int result = ctx.ExtractLines();
        PlatformFailAllocationAfter(-1);
        if (result == 1) {
            EXPECT_TRUE(messages.texts.empty());
            break;
        }
        ASSERT_EQ(1u, messages.texts.size()) << "step " << step;
        EXPECT_EQ(1u, allowed.count(messages.texts[0])) << messages.texts[0];
        seen.push_back(messages.texts[0]);
        ASSERT_LT(step, 200);
    }
    EXPECT_EQ("Not enough memory!--n_pppHorLines", seen.at(0));
    EXPECT_EQ("Not enough memory!--n_pppVerLines", seen.at(3));
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), " Not enough memory ---vek!"));
}

} // namespace
