#include <gtest/gtest.h>

#include "support/LineTables.h"

namespace {

const FormRect kPage = {0, 0, 999, 999};

// Junction fields set to values that the update must overwrite.
LineSegment Stale(LineSegment s)
{
    s.nStartJunction = s.nEndJunction = 9;
    s.nStartCrossSeg = s.nEndCrossSeg = 5;
    s.nStartCrossLine = s.nEndCrossLine = 5;
    s.nStartFree = s.nEndFree = 0;
    return s;
}

TEST(SegmentJunctions, NoCrossingLeavesBothEndsFree)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddHorLine(ctx, 0, {Stale(Seg(100, 100, 300, 101))});
    AddVerLine(ctx, 0, {Seg(307, 0, 308, 400)}); // 6 right of the end: no meeting
    EXPECT_EQ(1, ctx.ComputeHorSegJunctions(0, 0, 0));
    const LineSegment s = HorLine(ctx, 0, 0)[0];
    EXPECT_EQ(-1, s.nStartCrossLine);
    EXPECT_EQ(-1, s.nEndCrossLine);
    EXPECT_EQ(1, s.nStartFree);
    EXPECT_EQ(1, s.nEndFree);
    EXPECT_EQ(0, s.nStartJunction); // the code of the last pair tried
    EXPECT_EQ(0, s.nEndJunction);
}

TEST(SegmentJunctions, WithoutCrossingLinesTheCodesKeepTheirValues)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddHorLine(ctx, 0, {Stale(Seg(100, 100, 300, 101))});
    ctx.ComputeHorSegJunctions(0, 0, 0);
    const LineSegment s = HorLine(ctx, 0, 0)[0];
    EXPECT_EQ(-1, s.nStartCrossLine);
    EXPECT_EQ(-1, s.nEndCrossLine);
    EXPECT_EQ(1, s.nStartFree);
    EXPECT_EQ(1, s.nEndFree);
    EXPECT_EQ(9, s.nStartJunction);
    EXPECT_EQ(9, s.nEndJunction);
}

TEST(SegmentJunctions, ASingleTeeIsBothTheFirstAndTheLastCrossing)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddHorLine(ctx, 0, {Stale(Seg(100, 100, 300, 101))});
    AddVerLine(ctx, 0, {Seg(200, 100, 201, 400)});
    ctx.ComputeHorSegJunctions(0, 0, 0);
    const LineSegment s = HorLine(ctx, 0, 0)[0];
    EXPECT_EQ(JUNCTION_TOPTEE, s.nStartJunction);
    EXPECT_EQ(JUNCTION_TOPTEE, s.nEndJunction);
    EXPECT_EQ(0, s.nStartCrossLine);
    EXPECT_EQ(0, s.nEndCrossLine);
    EXPECT_EQ(0, s.nStartCrossSeg);
    EXPECT_EQ(0, s.nEndCrossSeg);
    EXPECT_EQ(1, s.nStartFree); // a T has arms on both sides
    EXPECT_EQ(1, s.nEndFree);
}

TEST(SegmentJunctions, CornersOnTheOuterLinesHoldBothEnds)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddHorLine(ctx, 0, {Seg(0, 0, 50, 1)}); // another line: must not be touched
    AddHorLine(ctx, 0, {Stale(Seg(100, 100, 301, 101))});
    AddVerLine(ctx, 0, {Seg(100, 100, 101, 400)});
    AddVerLine(ctx, 0, {Seg(200, 100, 201, 400)});
    // The last line meets through its second segment.
    AddVerLine(ctx, 0, {Seg(300, 0, 301, 20), Seg(300, 100, 301, 400)});
    ctx.ComputeHorSegJunctions(0, 1, 0);
    const LineSegment s = HorLine(ctx, 0, 1)[0];
    EXPECT_EQ(JUNCTION_TOPLEFT, s.nStartJunction);
    EXPECT_EQ(JUNCTION_TOPRIGHT, s.nEndJunction);
    EXPECT_EQ(0, s.nStartCrossLine);
    EXPECT_EQ(0, s.nStartCrossSeg);
    EXPECT_EQ(2, s.nEndCrossLine);
    EXPECT_EQ(1, s.nEndCrossSeg);
    EXPECT_EQ(0, s.nStartFree);
    EXPECT_EQ(0, s.nEndFree);
    EXPECT_EQ(0, HorLine(ctx, 0, 0)[0].nStartFree);
}

TEST(SegmentJunctions, VerticalSegmentsReadTheUpAndDownArms)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddHorLine(ctx, 0, {Seg(100, 100, 400, 101)});
    AddHorLine(ctx, 0, {Seg(100, 299, 400, 300)});
    AddVerLine(ctx, 0, {Stale(Seg(100, 100, 101, 300))}); // corners 1 and 3
    AddVerLine(ctx, 0, {Stale(Seg(200, 50, 201, 350))});  // crosses both
    ctx.ComputeVerSegJunctions(0, 0, 0);
    ctx.ComputeVerSegJunctions(0, 1, 0);
    const LineSegment edge = VerLine(ctx, 0, 0)[0];
    EXPECT_EQ(JUNCTION_TOPLEFT, edge.nStartJunction);
    EXPECT_EQ(JUNCTION_BOTTOMLEFT, edge.nEndJunction);
    EXPECT_EQ(0, edge.nStartCrossLine);
    EXPECT_EQ(1, edge.nEndCrossLine);
    EXPECT_EQ(0, edge.nStartFree);
    EXPECT_EQ(0, edge.nEndFree);
    const LineSegment inner = VerLine(ctx, 0, 1)[0];
    EXPECT_EQ(JUNCTION_CROSS, inner.nStartJunction);
    EXPECT_EQ(JUNCTION_CROSS, inner.nEndJunction);
    EXPECT_EQ(1, inner.nStartFree);
    EXPECT_EQ(1, inner.nEndFree);
}

// ---- searches ----

struct Found {
    int nLine = -1;
    int nSeg = -1;
};

TEST(SegmentSearch, FirstAndLastInTheirWalkingOrder)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddVerLine(ctx, 0, {Seg(100, 0, 101, 300)});
    AddVerLine(ctx, 0, {Seg(200, 0, 201, 30), Seg(200, 40, 201, 100), Seg(200, 110, 201, 300)});
    AddVerLine(ctx, 0, {Seg(300, 0, 301, 300)});
    AddVerLine(ctx, 0, {Seg(400, 0, 401, 300)});
    const FormRect r = {150, 50, 350, 120};
    Found first, last;
    EXPECT_EQ(1, ctx.FindFirstVerSegment(0, r, &first.nLine, &first.nSeg));
    ctx.FindLastVerSegment(0, r, &last.nLine, &last.nSeg);
    EXPECT_EQ(1, first.nLine);
    EXPECT_EQ(1, first.nSeg); // the first overlapping segment along the line, not the nearest
    EXPECT_EQ(2, last.nLine);
    EXPECT_EQ(0, last.nSeg);

    AddHorLine(ctx, 0, {Seg(0, 100, 300, 101)});
    AddHorLine(ctx, 0, {Seg(0, 200, 30, 201), Seg(40, 200, 100, 201), Seg(110, 200, 300, 201)});
    AddHorLine(ctx, 0, {Seg(0, 300, 300, 301)});
    AddHorLine(ctx, 0, {Seg(0, 400, 300, 401)});
    const FormRect c = {50, 150, 120, 350};
    Found top, bottom;
    EXPECT_EQ(1, ctx.FindFirstHorSegment(0, c, &top.nLine, &top.nSeg));
    ctx.FindLastHorSegment(0, c, &bottom.nLine, &bottom.nSeg);
    EXPECT_EQ(1, top.nLine);
    EXPECT_EQ(1, top.nSeg);
    EXPECT_EQ(2, bottom.nLine);
    EXPECT_EQ(0, bottom.nSeg);
}

TEST(SegmentSearch, NothingFoundLeavesTheOutputs)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddVerLine(ctx, 0, {Seg(100, 0, 101, 300)});
    AddHorLine(ctx, 0, {Seg(0, 100, 300, 101)});
    Found f;
    f.nLine = 7;
    f.nSeg = 8;
    // Reversed rectangles (left > right, top > bottom) around the lines.
    ctx.FindFirstVerSegment(0, FormRect{150, 0, 50, 300}, &f.nLine, &f.nSeg);
    ctx.FindLastVerSegment(0, FormRect{150, 0, 50, 300}, &f.nLine, &f.nSeg);
    ctx.FindFirstHorSegment(0, FormRect{0, 150, 300, 50}, &f.nLine, &f.nSeg);
    ctx.FindLastHorSegment(0, FormRect{0, 150, 300, 50}, &f.nLine, &f.nSeg);
    EXPECT_EQ(7, f.nLine);
    EXPECT_EQ(8, f.nSeg);
}

TEST(SegmentSearch, AReversedRectangleFindsOnlyASegmentSpanningBoth)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddVerLine(ctx, 0, {Seg(100, 0, 101, 300)});
    AddVerLine(ctx, 0, {Seg(140, 0, 260, 300)}); // a band across both 150 and 250
    const FormRect r = {250, 50, 150, 60};
    Found first, last;
    ctx.FindFirstVerSegment(0, r, &first.nLine, &first.nSeg);
    ctx.FindLastVerSegment(0, r, &last.nLine, &last.nSeg);
    EXPECT_EQ(1, first.nLine);
    EXPECT_EQ(1, last.nLine);
}

TEST(SegmentSearch, ALinesPositionIsItsSegmentZero)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    // Line 0 starts left of the rectangle but drifts into it further down: passed over.
    AddVerLine(ctx, 0, {Seg(100, 0, 101, 100), Seg(160, 200, 161, 300)});
    AddVerLine(ctx, 0, {Seg(200, 0, 201, 300)});
    Found f;
    ctx.FindFirstVerSegment(0, FormRect{150, 250, 350, 260}, &f.nLine, &f.nSeg);
    EXPECT_EQ(1, f.nLine);
    EXPECT_EQ(0, f.nSeg);

    // Mirror: the last line starts right of the rectangle but drifts into it: passed over.
    CFormAnalyzer ctx2;
    MakeBlocks(ctx2, {kPage});
    AddVerLine(ctx2, 0, {Seg(100, 0, 101, 300)});
    AddVerLine(ctx2, 0, {Seg(200, 0, 201, 100), Seg(140, 200, 141, 300)});
    Found g;
    ctx2.FindLastVerSegment(0, FormRect{0, 250, 150, 260}, &g.nLine, &g.nSeg);
    EXPECT_EQ(0, g.nLine);
}

TEST(SegmentSearch, ALineBeyondTheRectangleEndsTheSearch)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    // Out of order on purpose: line 0 lies right of the rectangle, so line 1 is never reached.
    AddVerLine(ctx, 0, {Seg(400, 0, 401, 300)});
    AddVerLine(ctx, 0, {Seg(200, 0, 201, 300)});
    Found f;
    ctx.FindFirstVerSegment(0, FormRect{150, 50, 250, 60}, &f.nLine, &f.nSeg);
    EXPECT_EQ(-1, f.nLine);

    AddHorLine(ctx, 0, {Seg(0, 100, 300, 101)});
    AddHorLine(ctx, 0, {Seg(0, 20, 300, 21)}); // the last line lies above: the upward walk ends
    ctx.FindLastHorSegment(0, FormRect{50, 50, 60, 150}, &f.nLine, &f.nSeg);
    EXPECT_EQ(-1, f.nLine);
}

TEST(SegmentSearch, PassedOverIsTestedBeforeTheEnd)
{
    // With a reversed rectangle, segment 0 of line 0 lies both left of its left (passed over)
    // and right of its right (would end the search): the walk goes on to line 1.
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddVerLine(ctx, 0, {Seg(200, 0, 201, 300)});
    AddVerLine(ctx, 0, {Seg(140, 0, 260, 300)});
    Found f;
    ctx.FindFirstVerSegment(0, FormRect{250, 50, 150, 60}, &f.nLine, &f.nSeg);
    EXPECT_EQ(1, f.nLine);

    AddHorLine(ctx, 0, {Seg(0, 140, 300, 260)});
    AddHorLine(ctx, 0, {Seg(0, 200, 300, 201)});
    Found g;
    ctx.FindLastHorSegment(0, FormRect{50, 250, 60, 150}, &g.nLine, &g.nSeg);
    EXPECT_EQ(0, g.nLine);
}

} // namespace
