// Segment checks: the measured line thickness, the six tests of a ruling segment (run on both
// twins by transposing the page), and the deletion walk with its cascade.
#include <gtest/gtest.h>

#include <string>

#include "support/LineTables.h"
#include "support/TestPage.h"

namespace {

TEST(ComputeLineThickness, MeansTheFirstSegmentOfEveryLineOverAllBlocks)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {{0, 0, 300, 300}, {0, 0, 300, 300}});
    AddHorLine(ctx, 0, {Seg(0, 10, 100, 12), Seg(150, 10, 200, 30)}); // 3; the second is ignored
    AddHorLine(ctx, 0, {Seg(0, 50, 100, 53)});                        // 4
    AddHorLine(ctx, 1, {Seg(0, 90, 100, 93)});                        // 4
    EXPECT_EQ(ctx.ComputeLineThickness(), 1);
    EXPECT_EQ(ctx.n_nHorThick, 11 / 3 + 1);
    EXPECT_EQ(ctx.n_nVerThick, 11); // no vertical line: unchanged

    AddVerLine(ctx, 1, {Seg(40, 0, 45, 100)}); // 6
    ctx.n_nHorThick = 99;
    ctx.ComputeLineThickness();
    EXPECT_EQ(ctx.n_nVerThick, 7);
    EXPECT_EQ(ctx.n_nHorThick, 4);
}

// A segment box of len x h (along x thick) at (20, 100) on a 400 x 400 page, with optional ink:
// the whole box, one row run, or pixels in the band above the box.
struct SegCase {
    const char *what;
    int len, h;
    bool solid; // fill the box
    int run;    // a black run of this length on the box's first row
    int above;  // black pixels in the four rows above the box
    int expected;
};

const SegCase kSegCases[] = {
    {"4 mm is never a line", 47, 1, true, 0, 0, 0},
    {"not longer than thick", 60, 60, true, 0, 0, 0},
    {"thick and shorter than 8 mm", 60, 9, true, 0, 0, 0},
    {"just thin enough below 8 mm passes by the band test", 60, 8, false, 0, 0, 1},
    {"longer than 16 mm", 189, 188, false, 0, 400, 1},
    {"longer than 8 mm and thin", 100, 5, false, 0, 400, 1},
    {"longer than 8 mm but 2t thick goes on to the band test", 100, 8, false, 0, 400, 0},
    {"row threshold out of reach, 26 beside", 80, 1, true, 0, 26, 1},
    {"row threshold out of reach, 27 beside", 80, 1, true, 0, 27, 0},
    {"row run reaches (2 x 80) / 3", 80, 3, false, 53, 27, 1},
    {"row run one short", 80, 3, false, 52, 27, 0},
};

TEST(IsLineSegment, AppliesTheTestsInOrder)
{
    for (bool ver : {false, true}) {
        for (const SegCase &c : kSegCases) {
            SCOPED_TRACE(std::string(ver ? "vertical: " : "horizontal: ") + c.what);
            TestPage page(400, 400);
            auto put = [&](int u, int v) { ver ? page.Set(v, u) : page.Set(u, v); };
            const int u1 = 20, v1 = 100, u2 = u1 + c.len - 1, v2 = v1 + c.h - 1;
            for (int v = v1; v <= v2; ++v)
                for (int u = u1; u <= u2; ++u)
                    if (c.solid)
                        put(u, v);
            // The run sits at the box's right end, so that its start counts.
            for (int i = 0; i < c.run; ++i)
                put(u2 - i, v1);
            // Spread over the four rows above the box: at most len pixels a row.
            for (int i = 0; i < c.above; ++i)
                put(u1 + i % c.len, v1 - 1 - i / c.len);
            ASSERT_LE(c.above, 4 * c.len);

            CFormAnalyzer ctx;
            ASSERT_EQ(LoadPage(ctx, page), 1);
            ctx.n_nHorThick = ctx.n_nVerThick = 4;
            const int got =
                ver ? ctx.IsVerLineSegment(v1, u1, v2, u2) : ctx.IsHorLineSegment(u1, v1, u2, v2);
            EXPECT_EQ(got, c.expected);
        }
    }
}

// Thickness is capped at 1 mm: with a measured thickness above it the cap decides step 2.
TEST(IsLineSegment, CapsTheThicknessAtOneMillimetre)
{
    TestPage page(200, 200);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    ctx.n_nHorThick = ctx.n_nVerThick = 30;
    EXPECT_EQ(ctx.IsHorLineSegment(10, 10, 69, 32), 0); // 23 > 22 and 60 < 94
    EXPECT_EQ(ctx.IsVerLineSegment(10, 10, 32, 69), 0);
    EXPECT_EQ(ctx.IsHorLineSegment(10, 10, 69, 31), 1); // 22: on to the band test, blank page
    EXPECT_EQ(ctx.IsVerLineSegment(10, 10, 31, 69), 1);
}

// Bad segments (31 long) among good ones (200 long): every bad one goes, the walk re-examines
// the index a deletion filled, a line that loses its last segment goes, and a block that loses
// its last line goes with its component without the next block being skipped.
TEST(VerifySegments, DeletesNonRulingsAndFollowsTheCascade)
{
    TestPage page(400, 400);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    MakeBlocks(ctx, {{0, 0, 399, 399}, {0, 0, 399, 399}, {0, 0, 399, 399}});
    const LineSegment good = Seg(10, 0, 209, 1), bad = Seg(250, 0, 280, 1);
    auto at = [](LineSegment s, int y) {
        s.nY1 += y;
        s.nY2 += y;
        return s;
    };
    auto atx = [](LineSegment s, int x) { return Seg(x, s.nX1, x + 1, s.nX2); };
    // Block 0: lines [bad bad good bad], [bad], [bad, bad], [good]; verticals [bad], [good, bad].
    AddHorLine(ctx, 0, {at(bad, 10), at(bad, 10), at(good, 10), at(bad, 10)});
    AddHorLine(ctx, 0, {at(bad, 20)});
    AddHorLine(ctx, 0, {at(bad, 30), at(bad, 30)});
    AddHorLine(ctx, 0, {at(good, 40)});
    AddVerLine(ctx, 0, {atx(bad, 5)});
    AddVerLine(ctx, 0, {atx(good, 7), atx(bad, 7)});
    // Block 1: nothing survives, so it goes with its component.
    AddHorLine(ctx, 1, {at(bad, 10)});
    AddVerLine(ctx, 1, {atx(bad, 5), atx(bad, 5)});
    // Block 2 moves into place 1 and is checked from its first line.
    AddHorLine(ctx, 2, {at(bad, 50), at(good, 50)});
    AddVerLine(ctx, 2, {atx(bad, 9)});
    ctx.n_pComps[2].nLeft = 77; // marks the component that belongs to block 2

    EXPECT_EQ(ctx.VerifySegments(), 1);
    ASSERT_EQ(ctx.n_nBlockNum, 2);
    EXPECT_EQ(ctx.n_nCompNum, 2);
    EXPECT_EQ(ctx.n_pComps[1].nLeft, 77);

    ASSERT_EQ(ctx.n_pnHorLineNum[0], 2);
    ASSERT_EQ(HorLine(ctx, 0, 0).size(), 1u);
    EXPECT_EQ(HorLine(ctx, 0, 0)[0].nX1, good.nX1);
    EXPECT_EQ(HorLine(ctx, 0, 0)[0].nY1, 10);
    EXPECT_EQ(HorLine(ctx, 0, 1)[0].nY1, 40);
    ASSERT_EQ(ctx.n_pnVerLineNum[0], 1);
    ASSERT_EQ(VerLine(ctx, 0, 0).size(), 1u);
    EXPECT_EQ(VerLine(ctx, 0, 0)[0].nX1, 7);

    ASSERT_EQ(ctx.n_pnHorLineNum[1], 1);
    ASSERT_EQ(HorLine(ctx, 1, 0).size(), 1u);
    EXPECT_EQ(HorLine(ctx, 1, 0)[0].nY1, 50);
    EXPECT_EQ(ctx.n_pnVerLineNum[1], 0);
}

} // namespace
