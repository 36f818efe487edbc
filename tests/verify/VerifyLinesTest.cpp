// Line verification: which gaps are bridged (horizontal and vertical, with the two comparisons in
// which they differ), how far line ends move along the ink, and the stage's result. Every page is
// drawn in line coordinates (u along the line, v across it) and transposed for vertical lines,
// so one case exercises both twins.
#include <gtest/gtest.h>

#include "support/LineTables.h"
#include "support/TestPage.h"

namespace {

// Maps line coordinates to page coordinates for one orientation.
struct Axis {
    bool ver;

    void Put(TestPage &page, int u, int v) const { ver ? page.Set(v, u) : page.Set(u, v); }
    FormRect Rect(int u1, int v1, int u2, int v2) const
    {
        return ver ? FormRect{v1, u1, v2, u2} : FormRect{u1, v1, u2, v2};
    }
    LineSegment Segment(int u1, int v1, int u2, int v2) const
    {
        const FormRect r = Rect(u1, v1, u2, v2);
        return Seg(r.nLeft, r.nTop, r.nRight, r.nBottom);
    }
    void AddLine(CFormAnalyzer &ctx, const std::vector<LineSegment> &segs) const
    {
        ver ? AddVerLine(ctx, 0, segs) : AddHorLine(ctx, 0, segs);
    }
    std::vector<LineSegment> Line(const CFormAnalyzer &ctx, int j) const
    {
        return ver ? VerLine(ctx, 0, j) : HorLine(ctx, 0, j);
    }
    int LineNum(const CFormAnalyzer &ctx) const
    {
        return ver ? ctx.n_pnVerLineNum[0] : ctx.n_pnHorLineNum[0];
    }
    // The segment's extent along the line and its band, back in line coordinates.
    FormRect Span(const LineSegment &s) const
    {
        return ver ? FormRect{s.nY1, s.nX1, s.nY2, s.nX2} : FormRect{s.nX1, s.nY1, s.nX2, s.nY2};
    }
    int Bridge(CFormAnalyzer &ctx, FormRect a, FormRect gap, FormRect b) const
    {
        return ver ? ctx.CanBridgeVerGap(a, gap, b) : ctx.CanBridgeHorGap(a, gap, b);
    }
};

void ExpectSpan(const Axis &axis, const LineSegment &s, int u1, int v1, int u2, int v2)
{
    const FormRect r = axis.Span(s);
    EXPECT_EQ(r.nLeft, u1);
    EXPECT_EQ(r.nTop, v1);
    EXPECT_EQ(r.nRight, u2);
    EXPECT_EQ(r.nBottom, v2);
}

// Two segments of equal length on the band v = 50..51 with a gap between them; the gap's ink lies
// on the line, its band ink in the rows above the gap's widened band, the text beside a segment
// in the rows above that segment.
struct GapCase {
    const char *what;
    int g;        // gap length
    int len;      // length of each segment
    int ink;      // gap columns (rows) holding ink on the line
    int bandInk;  // black pixels in the four rows above the gap's band
    int textA;    // black pixels in the four rows above segment A
    int textB;    // the same above segment B
    int hor, ver; // expected answers
};

const GapCase kGapCases[] = {
    {"1 mm is always bridged", 11, 60, 0, 0, 20, 20, 1, 1},
    {"12 goes on to the tests", 12, 60, 0, 0, 20, 20, 0, 0},
    {"12 with ink in most columns", 12, 60, 10, 0, 20, 20, 1, 1},
    {"20 with 16 inked", 20, 60, 16, 0, 20, 0, 1, 1},
    {"20 with 15 inked: vertical only", 20, 60, 15, 0, 20, 0, 0, 1},
    {"20 with 14 inked", 20, 60, 14, 0, 20, 0, 0, 0},
    {"22: horizontal by the long segments, vertical by its ink", 22, 100, 0, 0, 0, 0, 1, 0},
    {"22 with a third inked", 22, 60, 8, 0, 20, 0, 0, 1},
    {"23 by its own ink", 23, 100, 0, 0, 0, 0, 0, 0},
    {"30 with ink in 9", 30, 100, 9, 0, 0, 0, 0, 0},
    {"30 with ink in 10 and 3 band pixels", 30, 100, 10, 3, 0, 0, 0, 0},
    {"30 with ink in 10 and 2 band pixels", 30, 100, 10, 2, 0, 0, 1, 1},
    {"short B without text", 15, 60, 0, 0, 0, 5, 1, 1},
    {"short B with text", 15, 60, 0, 0, 0, 6, 0, 0},
    {"short A with text", 15, 60, 0, 0, 6, 0, 0, 0},
    {"short A with little text", 15, 60, 0, 0, 5, 0, 1, 1},
};

TEST(CanBridgeGap, JudgesTheGapBetweenTwoSegments)
{
    for (bool ver : {false, true}) {
        const Axis axis{ver};
        for (const GapCase &c : kGapCases) {
            SCOPED_TRACE(std::string(ver ? "vertical: " : "horizontal: ") + c.what);
            TestPage page(300, 300);
            const int a1 = 20, a2 = a1 + c.len - 1, g1 = a2 + 1, g2 = g1 + c.g - 1;
            const int b1 = g2 + 1, b2 = b1 + c.len - 1;
            for (int u = a1; u <= b2; ++u)
                if (u < g1 || u > g2) {
                    axis.Put(page, u, 50);
                    axis.Put(page, u, 51);
                }
            for (int i = 0; i < c.ink; ++i)
                axis.Put(page, g1 + i, 50);
            for (int i = 0; i < c.bandInk; ++i)
                axis.Put(page, g1 + i, 46);
            for (int i = 0; i < c.textA; ++i)
                axis.Put(page, a1 + 2 * i, 47);
            for (int i = 0; i < c.textB; ++i)
                axis.Put(page, b1 + 2 * i, 47);

            CFormAnalyzer ctx;
            ASSERT_EQ(LoadPage(ctx, page), 1);
            EXPECT_EQ(axis.Bridge(ctx, axis.Rect(a1, 50, a2, 51), axis.Rect(g1, 49, g2, 52),
                                  axis.Rect(b1, 50, b2, 51)),
                      ver ? c.ver : c.hor);
        }
    }
}

class VerifyLinesTest : public ::testing::TestWithParam<bool> {
  protected:
    Axis axis{GetParam()};
};

// A line broken by two short gaps becomes one segment with the first segment's band, tested
// again against each new neighbour; a wide empty gap stays.
TEST_P(VerifyLinesTest, BridgesShortGapsAndKeepsTheFirstBand)
{
    TestPage page(400, 400);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    MakeBlocks(ctx, {axis.Rect(50, 40, 349, 90)});
    axis.AddLine(ctx, {axis.Segment(50, 50, 119, 51), axis.Segment(125, 49, 219, 52),
                       axis.Segment(225, 50, 349, 51)});
    axis.AddLine(ctx, {axis.Segment(50, 80, 149, 81), axis.Segment(250, 80, 349, 81)});

    EXPECT_EQ(ctx.VerifyLines(), 1);
    ASSERT_EQ(axis.LineNum(ctx), 2);
    const std::vector<LineSegment> joined = axis.Line(ctx, 0);
    ASSERT_EQ(joined.size(), 1u);
    ExpectSpan(axis, joined[0], 50, 50, 349, 51);
    const std::vector<LineSegment> apart = axis.Line(ctx, 1);
    ASSERT_EQ(apart.size(), 2u);
    ExpectSpan(axis, apart[0], 50, 80, 149, 81);
    ExpectSpan(axis, apart[1], 250, 80, 349, 81);
}

// Ends move along ink in the band widened by one row, across gaps of four empty columns, up to
// the block's edge; a start 5 columns from the edge is not examined, one 6 columns from it is.
TEST_P(VerifyLinesTest, ExtendsEndsAlongTheInkUpToTheBlockEdge)
{
    TestPage page(420, 420);
    // Line A: ink before its start, but only 5 columns of room.
    for (int u = 100; u <= 104; ++u)
        axis.Put(page, u, 30);
    // Line B: ink one row above its band before the start; ink one row below it after the end,
    // every fifth column up to the block's right edge.
    for (int u = 100; u <= 105; ++u)
        axis.Put(page, u, 49);
    for (int u = 305; u <= 399; u += 5)
        axis.Put(page, u, 52);
    // Line C: ink two rows above the band (outside the search); after the end, ink up to a stretch
    // of five empty columns.
    for (int u = 130; u <= 144; ++u)
        axis.Put(page, u, 68);
    for (int u = 301; u <= 320; ++u)
        axis.Put(page, u, 70);
    for (int u = 326; u <= 340; ++u)
        axis.Put(page, u, 70);

    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    MakeBlocks(ctx, {axis.Rect(100, 20, 399, 80)});
    axis.AddLine(ctx, {axis.Segment(105, 30, 300, 31)});
    axis.AddLine(ctx, {axis.Segment(106, 50, 300, 51)});
    axis.AddLine(ctx, {axis.Segment(150, 70, 300, 71)});

    EXPECT_EQ(ctx.VerifyLines(), 1);
    ASSERT_EQ(axis.LineNum(ctx), 3);
    ExpectSpan(axis, axis.Line(ctx, 0)[0], 105, 30, 300, 31);
    ExpectSpan(axis, axis.Line(ctx, 1)[0], 100, 50, 399, 51);
    ExpectSpan(axis, axis.Line(ctx, 2)[0], 150, 70, 320, 71);
}

// The five empty entries that stop a search can end exactly where the search has read 32
// entries out from the segment: the stop is still found there, and the ink beyond is not taken.
TEST_P(VerifyLinesTest, AStopJustPastTheFirstEntriesReadEndsTheExtension)
{
    TestPage page(420, 420);
    // Before the start (50 columns of room): ink over the 27 nearest columns, five empty, ink.
    for (int u = 100; u <= 117; ++u)
        axis.Put(page, u, 50);
    for (int u = 123; u <= 149; ++u)
        axis.Put(page, u, 50);
    // After the end: ink over 27 columns, five empty, ink up to the block's edge.
    for (int u = 301; u <= 327; ++u)
        axis.Put(page, u, 50);
    for (int u = 333; u <= 399; ++u)
        axis.Put(page, u, 50);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    MakeBlocks(ctx, {axis.Rect(100, 20, 399, 80)});
    axis.AddLine(ctx, {axis.Segment(150, 50, 300, 51)});

    EXPECT_EQ(ctx.VerifyLines(), 1);
    ExpectSpan(axis, axis.Line(ctx, 0)[0], 123, 50, 327, 51);
}

// Only the first segment's start and the last segment's end move: the ink after the first
// segment's end (too little to bridge the gap) is not taken in.
TEST_P(VerifyLinesTest, ExtendsOnlyTheOuterEndsOfALine)
{
    TestPage page(420, 420);
    for (int u = 100; u <= 199; ++u)
        axis.Put(page, u, 50);
    for (int u = 260; u <= 399; ++u)
        axis.Put(page, u, 50);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    MakeBlocks(ctx, {axis.Rect(100, 20, 399, 80)});
    axis.AddLine(ctx, {axis.Segment(120, 50, 180, 50), axis.Segment(260, 50, 380, 50)});

    EXPECT_EQ(ctx.VerifyLines(), 1);
    const std::vector<LineSegment> line = axis.Line(ctx, 0);
    ASSERT_EQ(line.size(), 2u);
    ExpectSpan(axis, line[0], 100, 50, 180, 50);
    ExpectSpan(axis, line[1], 260, 50, 399, 50);
}

TEST_P(VerifyLinesTest, FailsWhenBlockZeroLosesEveryLine)
{
    TestPage page(200, 200);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    MakeBlocks(ctx, {axis.Rect(10, 10, 150, 150)});
    axis.AddLine(ctx, {axis.Segment(10, 20, 40, 21)}); // 31 long: shorter than 4 mm
    EXPECT_EQ(ctx.VerifyLines(), 0);
    EXPECT_EQ(ctx.n_nBlockNum, 0);
    EXPECT_EQ(ctx.n_nCompNum, 0);
}

INSTANTIATE_TEST_SUITE_P(BothTwins, VerifyLinesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Vertical" : "Horizontal";
                         });

} // namespace
