// Cross points: the table's shape, which segment pair each builder keeps, and the drawing out of
// horizontal segments that end in an inner corner.
#include <string>

#include <gtest/gtest.h>

#include "grid/GridFixtures.h"

namespace {
const FormRect kBox = {50, 50, 600, 500};
} // namespace

TEST(CrossPoints, TableShapeFollowsTheLineCounts)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kBox, kBox});
    AddVerLine(ctx, 0, {VSeg(100, 100, 300)}); // block 0: vertical lines only
    AddVerLine(ctx, 0, {VSeg(200, 100, 300)});
    AddHorLine(ctx, 1, {HSeg(100, 300, 100)}); // block 1: horizontal lines only
    AddHorLine(ctx, 1, {HSeg(100, 300, 200)});

    ASSERT_EQ(ctx.AllocCrossPoints(), 1);
    ASSERT_NE(ctx.n_pppCrossPoints, nullptr);
    EXPECT_NE(ctx.n_pppCrossPoints[0], nullptr); // an empty array of rows, but an array
    ASSERT_NE(ctx.n_pppCrossPoints[1], nullptr);
    EXPECT_NE(ctx.n_pppCrossPoints[1][0], nullptr); // rows of no cross points
    EXPECT_NE(ctx.n_pppCrossPoints[1][1], nullptr);
    EXPECT_EQ(ctx.FillCrossPoints(), 1);
    ctx.FreeCrossPoints();
    EXPECT_EQ(ctx.ExtendCornerLines(), 1);
    EXPECT_EQ(ctx.n_pppCrossPoints, nullptr);
}

// Both segments of horizontal line 0 meet both segments of vertical line 0.
TEST(CrossPoints, FillKeepsTheLastPairAndUpdateTheFirst)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kBox});
    AddHorLine(ctx, 0, {Seg(100, 100, 198, 101), Seg(203, 100, 400, 101)});
    AddVerLine(ctx, 0, {Seg(200, 50, 201, 99), Seg(200, 103, 201, 300)});
    AddVerLine(ctx, 0, {Seg(590, 50, 591, 300)}); // far right of the horizontal line
    ASSERT_EQ(ctx.AllocCrossPoints(), 1);

    ctx.FillCrossPoints();
    const CrossPoint &cp = ctx.n_pppCrossPoints[0][0][0];
    EXPECT_EQ(cp.nCode, JUNCTION_TOPLEFT); // segment 1 begins where vertical segment 1 begins
    EXPECT_EQ(cp.nHorSeg, 1);
    EXPECT_EQ(cp.nVerSeg, 1);
    EXPECT_EQ(ctx.n_pppCrossPoints[0][0][1].nCode, 0);

    ctx.UpdateCrossPoint(0, 0, 0);
    EXPECT_EQ(cp.nCode, JUNCTION_BOTTOMRIGHT); // segment 0 ends where vertical segment 0 ends
    EXPECT_EQ(cp.nHorSeg, 0);
    EXPECT_EQ(cp.nVerSeg, 0);

    // No pair meets: the code falls to 0 and the indices stay.
    CrossPoint &far = ctx.n_pppCrossPoints[0][0][1];
    far.nCode = JUNCTION_CROSS;
    far.nHorSeg = 3;
    far.nVerSeg = 4;
    ctx.UpdateCrossPoint(0, 0, 1);
    EXPECT_EQ(far.nCode, 0);
    EXPECT_EQ(far.nHorSeg, 3);
    EXPECT_EQ(far.nVerSeg, 4);
}

TEST(CrossPoints, OneLineOfEachKindHasOnlyCornersAndChangesNothing)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kBox});
    AddHorLine(ctx, 0, {HSeg(200, 400, 100)});
    AddVerLine(ctx, 0, {VSeg(200, 100, 300)}); // a top-left corner
    const auto hor = HorLine(ctx, 0, 0);
    const auto ver = VerLine(ctx, 0, 0);

    EXPECT_EQ(ctx.ExtendCornerLines(), 1);

    EXPECT_EQ(RectOf(HorLine(ctx, 0, 0)[0]), RectOf(hor[0]));
    EXPECT_EQ(RectOf(VerLine(ctx, 0, 0)[0]), RectOf(ver[0]));
    EXPECT_EQ(ctx.n_pppCrossPoints, nullptr);
}

// Three horizontal lines; the middle one (line 1) ends in a corner at an inner vertical line, or
// in a corner facing inwards at the first one, and is drawn out.
struct CornerCase {
    const char *name;
    std::vector<LineSegment> middle;    // horizontal line 1
    std::vector<LineSegment> verticals; // one segment per vertical line
    std::array<int, 4> middleAfter;     // horizontal line 1 afterwards
    std::array<int, 4> firstVerAfter;   // first segment of vertical line 0 afterwards
};

TEST(CrossPoints, InnerCornersAreDrawnOut)
{
    const CornerCase cases[] = {
        {"top-left corner, nothing to its left: out to the first line, which reaches down",
         {HSeg(200, 301, 280)},
         {VSeg(100, 100, 250), VSeg(200, 280, 401), VSeg(300, 100, 401)},
         {100, 280, 301, 281},
         {100, 100, 101, 281}},
        {"top-left corner above the first line's top: the first line reaches up",
         {HSeg(200, 301, 150)},
         {VSeg(100, 250, 401), VSeg(200, 150, 401), VSeg(300, 100, 401)},
         {100, 150, 301, 151},
         {100, 150, 101, 401}},
        {"top-left corner with a line to its left in its band: out to that line",
         {HSeg(300, 401, 280)},
         {VSeg(100, 100, 401), VSeg(200, 100, 401), VSeg(300, 280, 401), VSeg(400, 100, 401)},
         {200, 280, 401, 281},
         {100, 100, 101, 401}},
        {"top-right corner on the first line: still drawn out to the right",
         {HSeg(60, 101, 280)},
         {VSeg(100, 280, 401), VSeg(200, 100, 401), VSeg(300, 100, 401)},
         {60, 280, 201, 281},
         {100, 280, 101, 401}},
    };
    for (const CornerCase &c : cases) {
        SCOPED_TRACE(c.name);
        CFormAnalyzer ctx;
        MakeBlocks(ctx, {kBox});
        const int right = c.verticals.back().nX2;
        AddHorLine(ctx, 0, {HSeg(100, right, 100)});
        AddHorLine(ctx, 0, c.middle);
        AddHorLine(ctx, 0, {HSeg(100, right, 400)});
        for (const LineSegment &v : c.verticals)
            AddVerLine(ctx, 0, {v});

        ASSERT_EQ(ctx.ExtendCornerLines(), 1);

        EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][1][0]), c.middleAfter);
        EXPECT_EQ(RectOf(ctx.n_pppVerLines[0][0][0]), c.firstVerAfter);
        // Only horizontal segments and the first segment of an outer line change.
        for (size_t j = 1; j < c.verticals.size(); ++j)
            EXPECT_EQ(RectOf(ctx.n_pppVerLines[0][j][0]), RectOf(c.verticals[j])) << j;
        EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][0][0]), (std::array<int, 4>{100, 100, right, 101}));
        EXPECT_EQ(ctx.n_pppCrossPoints, nullptr);
    }
}
