// Grid completion: junction fields, free ends moved onto the outer lines or making new border
// lines, continuous outer lines, and the stop on a failed insertion.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "grid/GridFixtures.h"
#include "platform/Platform.h"
#include "support/Messages.h"

namespace {
// A page-sized context with the default lengths (4 mm = 47 pixels) and one block.
void MakeContext(CFormAnalyzer &ctx, FormRect box = {50, 50, 600, 500})
{
    ctx.n_nWidth = ctx.n_nImgWidth = 1000;
    ctx.n_nHeight = ctx.n_nImgHeight = 1000;
    MakeBlocks(ctx, {box});
}

// Two horizontal and two vertical lines 2 pixels thick framing (100, 100) .. (301, 301), with a
// middle horizontal line at row 200 from column x1 to x2.
void FrameWithMiddleLine(CFormAnalyzer &ctx, int x1, int x2)
{
    AddHorLine(ctx, 0, {HSeg(100, 301, 100)});
    AddHorLine(ctx, 0, {HSeg(x1, x2, 200)});
    AddHorLine(ctx, 0, {HSeg(100, 301, 300)});
    AddVerLine(ctx, 0, {VSeg(100, 100, 301)});
    AddVerLine(ctx, 0, {VSeg(300, 100, 301)});
}
} // namespace

TEST(CompleteGrid, SegmentJunctionsNameFirstAndLastCrossing)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    AddHorLine(ctx, 0, {HSeg(100, 301, 100)});
    AddHorLine(ctx, 0, {HSeg(130, 170, 200)}); // between the vertical lines, touching none
    AddHorLine(ctx, 0, {HSeg(100, 301, 300)});
    AddVerLine(ctx, 0, {VSeg(100, 100, 301)});
    AddVerLine(ctx, 0, {VSeg(200, 100, 301)});
    AddVerLine(ctx, 0, {VSeg(300, 100, 301)});
    ctx.n_pppHorLines[0][1][0].nStartJunction = 42;
    ctx.n_pppHorLines[0][1][0].nEndJunction = 42;

    ASSERT_EQ(ctx.ComputeSegmentJunctions(), 1);

    const LineSegment &top = ctx.n_pppHorLines[0][0][0];
    EXPECT_EQ(top.nStartJunction, JUNCTION_TOPLEFT);
    EXPECT_EQ(top.nStartCrossLine, 0);
    EXPECT_EQ(top.nStartFree, 0);
    EXPECT_EQ(top.nEndJunction, JUNCTION_TOPRIGHT);
    EXPECT_EQ(top.nEndCrossLine, 2);
    EXPECT_EQ(top.nEndFree, 0);

    // The forward scan tries every pair and meets nothing: the last code tried (0) is kept, the
    // backward scan never runs, so the end junction keeps what it held.
    const LineSegment &loose = ctx.n_pppHorLines[0][1][0];
    EXPECT_EQ(loose.nStartJunction, 0);
    EXPECT_EQ(loose.nEndJunction, 42);
    EXPECT_EQ(loose.nStartCrossLine, -1);
    EXPECT_EQ(loose.nEndCrossLine, -1);
    EXPECT_EQ(loose.nStartFree, 1);
    EXPECT_EQ(loose.nEndFree, 1);

    // The middle vertical line starts in a T under the top line and ends on the bottom line.
    const LineSegment &mid = ctx.n_pppVerLines[0][1][0];
    EXPECT_EQ(mid.nStartJunction, JUNCTION_TOPTEE);
    EXPECT_EQ(mid.nStartCrossLine, 0);
    EXPECT_EQ(mid.nStartFree, 0);
    EXPECT_EQ(mid.nEndJunction, JUNCTION_BOTTOMTEE);
    EXPECT_EQ(mid.nEndCrossLine, 2);
    EXPECT_EQ(mid.nEndFree, 0);
}

// The middle line's start lies d pixels left of the first vertical line.
TEST(CompleteGrid, OvershootOfFourMillimetresMakesNewLeftLine)
{
    {
        SCOPED_TRACE("one pixel less than 4 mm: moved onto the vertical line");
        CFormAnalyzer ctx;
        MakeContext(ctx);
        FrameWithMiddleLine(ctx, 100 - 46, 301);
        ASSERT_EQ(ctx.CompleteGrid(), 1);
        EXPECT_EQ(ctx.n_pnVerLineNum[0], 2);
        EXPECT_EQ(ctx.n_pnHorLineNum[0], 3);
        EXPECT_EQ(ctx.n_pppHorLines[0][1][0].nX1, 100);
        EXPECT_EQ(RectOf(ctx.n_pppVerLines[0][0][0]), (std::array<int, 4>{100, 100, 101, 301}));
    }
    {
        SCOPED_TRACE("exactly 4 mm: a new left line");
        CFormAnalyzer ctx;
        MakeContext(ctx);
        FrameWithMiddleLine(ctx, 100 - 47, 301);
        ASSERT_EQ(ctx.CompleteGrid(), 1);
        EXPECT_EQ(ctx.n_nVerThick, 3);
        ASSERT_EQ(ctx.n_pnVerLineNum[0], 3);
        ASSERT_EQ(ctx.n_ppnVerSegNum[0][0], 1);
        const LineSegment &added = ctx.n_pppVerLines[0][0][0];
        // Three pixels (the mean thickness) left of the overshooting end, from the top line to
        // the bottom line.
        EXPECT_EQ(RectOf(added), (std::array<int, 4>{50, 100, 53, 301}));
        EXPECT_EQ(added.nRuleKind, LINE_NONE);
        EXPECT_EQ(added.nLineWidth, 3);
        EXPECT_EQ(added.nStartFree, 0);
        EXPECT_EQ(added.nEndFree, 0);
        // The free start is drawn out to the new line's edge; the outer lines, which begin in
        // corners, are widened to reach across it.
        EXPECT_EQ(ctx.n_pppHorLines[0][1][0].nX1, 50);
        EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][0][0]), (std::array<int, 4>{53, 100, 301, 101}));
        EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][2][0]), (std::array<int, 4>{53, 300, 301, 301}));
        EXPECT_EQ(RectOf(ctx.n_pppVerLines[0][1][0]), (std::array<int, 4>{100, 100, 101, 301}));
    }
}

TEST(CompleteGrid, NoFreeEndsJoinsOuterLinesIntoSingleSegments)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    AddHorLine(ctx, 0, {HSeg(100, 180, 100), HSeg(220, 301, 100)});
    AddHorLine(ctx, 0, {HSeg(100, 301, 200)});
    AddHorLine(ctx, 0, {HSeg(100, 150, 300), HSeg(160, 301, 300)});
    AddVerLine(ctx, 0, {VSeg(100, 100, 140), VSeg(100, 170, 301)});
    AddVerLine(ctx, 0, {VSeg(300, 100, 250), VSeg(300, 260, 301)});

    ASSERT_EQ(ctx.CompleteGrid(), 1);

    EXPECT_EQ(ctx.n_pnHorLineNum[0], 3);
    EXPECT_EQ(ctx.n_pnVerLineNum[0], 2);
    for (int j : {0, 2})
        ASSERT_EQ(ctx.n_ppnHorSegNum[0][j], 1) << "horizontal line " << j;
    for (int j : {0, 1})
        ASSERT_EQ(ctx.n_ppnVerSegNum[0][j], 1) << "vertical line " << j;
    EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][0][0]), (std::array<int, 4>{100, 100, 301, 101}));
    EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][2][0]), (std::array<int, 4>{100, 300, 301, 301}));
    EXPECT_EQ(RectOf(ctx.n_pppVerLines[0][0][0]), (std::array<int, 4>{100, 100, 101, 301}));
    EXPECT_EQ(RectOf(ctx.n_pppVerLines[0][1][0]), (std::array<int, 4>{300, 100, 301, 301}));
    // The joined segment keeps its other fields.
    EXPECT_EQ(ctx.n_pppHorLines[0][0][0].nRuleKind, LINE_SINGLE);
    EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][1][0]), (std::array<int, 4>{100, 200, 301, 201}));
}

// A block with lines of one kind only is not completed, but its junction fields and the
// thickness of that kind are measured; the other kind's thickness keeps its value.
TEST(CompleteGrid, BlockWithOneKindOfLineIsLeftAlone)
{
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal lines only" : "vertical lines only");
        CFormAnalyzer ctx;
        MakeContext(ctx);
        LineSegment a = horizontal ? HSeg(100, 300, 100, 3) : VSeg(100, 100, 300, 3);
        LineSegment b = horizontal ? HSeg(120, 280, 200, 5) : VSeg(200, 120, 280, 5);
        a.nStartJunction = b.nStartJunction = 42;
        a.nStartCrossLine = b.nEndCrossLine = 7;
        (horizontal ? AddHorLine : AddVerLine)(ctx, 0, {a});
        (horizontal ? AddHorLine : AddVerLine)(ctx, 0, {b});

        ASSERT_EQ(ctx.CompleteGrid(), 1);

        EXPECT_EQ(horizontal ? ctx.n_nHorThick : ctx.n_nVerThick, (3 + 5) / 2 + 1);
        EXPECT_EQ(horizontal ? ctx.n_nVerThick : ctx.n_nHorThick, 11);
        EXPECT_EQ(horizontal ? ctx.n_pnVerLineNum[0] : ctx.n_pnHorLineNum[0], 0);
        const std::vector<LineSegment> lines[2] = {
            horizontal ? HorLine(ctx, 0, 0) : VerLine(ctx, 0, 0),
            horizontal ? HorLine(ctx, 0, 1) : VerLine(ctx, 0, 1)};
        const LineSegment *before[2] = {&a, &b};
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(lines[k].size(), 1u);
            const LineSegment &s = lines[k][0];
            EXPECT_EQ(RectOf(s), RectOf(*before[k]));
            EXPECT_EQ(s.nStartCrossLine, -1);
            EXPECT_EQ(s.nEndCrossLine, -1);
            EXPECT_EQ(s.nStartFree, 1);
            EXPECT_EQ(s.nEndFree, 1);
            EXPECT_EQ(s.nStartJunction, 42); // no crossing line, so no pair was tried
        }
    }
}

// A line between the vertical lines that touches neither has both ends free: both end checks
// take it and, within 4 mm, move each end onto its outer line.
TEST(CompleteGrid, LineMeetingNoVerticalLineTakesPartInBothEndChecks)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    FrameWithMiddleLine(ctx, 130, 270);

    ASSERT_EQ(ctx.CompleteGrid(), 1);

    const LineSegment &s = ctx.n_pppHorLines[0][1][0];
    EXPECT_EQ(s.nStartCrossLine, -1);
    EXPECT_EQ(s.nEndCrossLine, -1);
    EXPECT_EQ(RectOf(s), (std::array<int, 4>{100, 200, 301, 201}));
    EXPECT_EQ(ctx.n_pnVerLineNum[0], 2);
}

// A middle line overshooting on the left and the last vertical line overshooting at the bottom,
// in a block whose box cuts both new lines short.
TEST(CompleteGrid, NewBorderLinesAreClippedToTheBlock)
{
    CFormAnalyzer ctx;
    MakeContext(ctx, FormRect{52, 50, 600, 362});
    AddHorLine(ctx, 0, {HSeg(100, 301, 100)});
    AddHorLine(ctx, 0, {HSeg(53, 301, 200)});
    AddHorLine(ctx, 0, {HSeg(100, 301, 300)});
    AddVerLine(ctx, 0, {VSeg(100, 100, 301)});
    AddVerLine(ctx, 0, {VSeg(300, 100, 361)});

    ASSERT_EQ(ctx.CompleteGrid(), 1);

    ASSERT_EQ(ctx.n_pnVerLineNum[0], 3);
    ASSERT_EQ(ctx.n_pnHorLineNum[0], 4);
    // 53 - 3 would be 50, left of the block.
    EXPECT_EQ(RectOf(ctx.n_pppVerLines[0][0][0]), (std::array<int, 4>{52, 100, 53, 361}));
    EXPECT_EQ(ctx.n_pppHorLines[0][1][0].nX1, 52);
    // 361 + 3 would be 364, below the block. The new line goes after the old bottom line.
    EXPECT_EQ(RectOf(ctx.n_pppHorLines[0][3][0]), (std::array<int, 4>{53, 361, 301, 362}));
    EXPECT_EQ(ctx.n_pppHorLines[0][3][0].nLineWidth, 3);
    EXPECT_EQ(ctx.n_pppVerLines[0][2][0].nY2, 362);
    // The first vertical line ends in a corner: not drawn out.
    EXPECT_EQ(ctx.n_pppVerLines[0][1][0].nY2, 301);
    // The right line, a border without overshoot, is stretched over the corner of the new
    // bottom line.
    EXPECT_EQ(ctx.n_ppnVerSegNum[0][2], 1);
}

// Whichever insertion runs out of memory, the stage stops with 0 after the insertion's own
// message, and the tables stay valid for release.
TEST(CompleteGrid, FailedInsertionStopsTheStage)
{
    const std::vector<std::string> texts = {
        "Not enough memory!--n_pppVerLines[nCurBlock]", "Not enough memory!",
        "Not enough memory!--n_pppVerLines[nCurBlock][nCurVer]",
        "Not enough memory!--n_pppHorLines[nCurBlock]",
        "Not enough memory!--n_pppHorLines[nCurBlock][nCurHor]"};
    bool succeeded = false;
    for (long n = 1; n <= 20 && !succeeded; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        CFormAnalyzer ctx;
        MakeContext(ctx, FormRect{52, 50, 600, 362});
        AddHorLine(ctx, 0, {HSeg(100, 301, 100)});
        AddHorLine(ctx, 0, {HSeg(53, 301, 200)});
        AddHorLine(ctx, 0, {HSeg(100, 301, 300)});
        AddVerLine(ctx, 0, {VSeg(100, 100, 301)});
        AddVerLine(ctx, 0, {VSeg(300, 100, 361)});
        MessageCapture messages;
        PlatformFailAllocationAfter(n);
        const int result = ctx.CompleteGrid();
        PlatformFailAllocationAfter(-1);
        if (result == 1) {
            succeeded = true;
            EXPECT_TRUE(messages.texts.empty());
            continue;
        }
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(std::find(texts.begin(), texts.end(), messages.texts[0]), texts.end())
            << messages.texts[0];
        if (n == 1) {
            // The left line never came: nothing was drawn out to it.
            EXPECT_EQ(ctx.n_pnVerLineNum[0], 2);
            EXPECT_EQ(ctx.n_pppHorLines[0][1][0].nX1, 53);
        }
    }
    EXPECT_TRUE(succeeded);
}
