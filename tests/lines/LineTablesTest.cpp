// The line table operations: inserts at either end, the deletion cascade from segment to line to
// block and component, and inserts that run out of memory.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "support/LineTables.h"
#include "support/Messages.h"

namespace {

// Compares the four corners only. nRuleKind, nLineWidth, the junction fields and nSpare may
// differ, so a test that cares about them has to check them itself.
bool SameRect(const LineSegment &a, const LineSegment &b)
{
    return a.nX1 == b.nX1 && a.nY1 == b.nY1 && a.nX2 == b.nX2 && a.nY2 == b.nY2;
}

// Both sides of the tables through one interface, so each case runs on the horizontal operations
// and on their vertical twins.
struct Side {
    // Becomes the suffix of the generated test names, so it must be unique and hold only
    // characters that a test name allows.
    const char *name;
    // Arguments: block, position of the new line, number of segments, the segments. insertSegment
    // takes block, line, position and then the record by value.
    int (CFormAnalyzer::*insertLine)(int, int, int, const LineSegment *);
    int (CFormAnalyzer::*insertSegment)(int, int, int, LineSegment);
    int (CFormAnalyzer::*deleteSegment)(int, int, int);
    int (CFormAnalyzer::*deleteLine)(int, int);
    void (*addLine)(CFormAnalyzer &, int, const std::vector<LineSegment> &);
    // Adds a line of the crossing direction. A block goes only when both directions are empty, so
    // this is how a test keeps one alive.
    void (*addOtherLine)(CFormAnalyzer &, int, const std::vector<LineSegment> &);
    std::vector<LineSegment> (*line)(const CFormAnalyzer &, int, int);
    // The table members are reached through pointers to members, so each use reads the context's
    // current pointer, even after an operation has replaced an array.
    LineSegment ***CFormAnalyzer::*lines;
    int *CFormAnalyzer::*lineNum;
    int *CFormAnalyzer::*otherLineNum;
    int **CFormAnalyzer::*segNum;
    // Texts expected when the first and the third allocation of insertLine fail. The second
    // reports the same text on both sides and therefore has no field here.
    const char *msgLineArray;
    const char *msgSegments;
    // Text expected when insertSegment cannot get its memory.
    const char *msgGrowSegments;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const Side &c, std::ostream *os)
{
    *os << c.name;
}

// Initialised by position, so the order must follow the members of Side. In the second entry the
// add functions and the two line counts are swapped, which makes the horizontal lines the crossing
// ones. The texts are compared exactly, including the index names inside them.
const Side kSides[] = {
    {"Hor", &CFormAnalyzer::InsertHorLine, &CFormAnalyzer::InsertHorSegment,
     &CFormAnalyzer::DeleteHorSegment, &CFormAnalyzer::DeleteHorLine, AddHorLine, AddVerLine,
     HorLine, &CFormAnalyzer::n_pppHorLines, &CFormAnalyzer::n_pnHorLineNum,
     &CFormAnalyzer::n_pnVerLineNum, &CFormAnalyzer::n_ppnHorSegNum,
     "Not enough memory!--n_pppHorLines[nCurBlock]",
     "Not enough memory!--n_pppHorLines[nCurBlock][nCurHor]",
     "Not enough memory!--n_pppHorLines[i][j]"},
    {"Ver", &CFormAnalyzer::InsertVerLine, &CFormAnalyzer::InsertVerSegment,
     &CFormAnalyzer::DeleteVerSegment, &CFormAnalyzer::DeleteVerLine, AddVerLine, AddHorLine,
     VerLine, &CFormAnalyzer::n_pppVerLines, &CFormAnalyzer::n_pnVerLineNum,
     &CFormAnalyzer::n_pnHorLineNum, &CFormAnalyzer::n_ppnVerSegNum,
     "Not enough memory!--n_pppVerLines[nCurBlock]",
     "Not enough memory!--n_pppVerLines[nCurBlock][nCurVer]",
     "Not enough memory!--n_pppVerLines[i][j]"},
};

class LineTablesTest : public ::testing::TestWithParam<Side> {
  protected:
    // The failure setting lives outside the context. Resetting it here keeps a test that leaves
    // early from making allocations fail in the next one.
    void TearDown() override { PlatformFailAllocationAfter(-1); }

    // The inner parentheses are needed: [] binds tighter than .*, so without them the index would
    // apply to the member pointer.
    int LineNum(int b) const { return (ctx.*(GetParam().lineNum))[b]; }
    int OtherLineNum(int b) const { return (ctx.*(GetParam().otherLineNum))[b]; }
    int SegNum(int b, int j) const { return (ctx.*(GetParam().segNum))[b][j]; }
    // Returns a copy, so the result stays usable after the tables change.
    std::vector<LineSegment> Line(int b, int j) const { return GetParam().line(ctx, b, j); }
    void Add(int b, const std::vector<LineSegment> &segs) { GetParam().addLine(ctx, b, segs); }
    void AddOther(int b, const std::vector<LineSegment> &segs)
    {
        GetParam().addOtherLine(ctx, b, segs);
    }
    int InsertLine(int b, int p, const std::vector<LineSegment> &segs)
    {
        return (ctx.*(GetParam().insertLine))(b, p, static_cast<int>(segs.size()), segs.data());
    }
    int InsertSegment(int b, int j, int p, const LineSegment &s)
    {
        return (ctx.*(GetParam().insertSegment))(b, j, p, s);
    }
    int DeleteSegment(int b, int j, int k) { return (ctx.*(GetParam().deleteSegment))(b, j, k); }
    int DeleteLine(int b, int j) { return (ctx.*(GetParam().deleteLine))(b, j); }

    CFormAnalyzer ctx;
};

// A position runs from 0 to the current line count, and the count itself appends: with two lines,
// 0 puts the new one in front; with three, 3 puts it last.
TEST_P(LineTablesTest, InsertLineAtFrontAndAtEnd)
{
    MakeBlocks(ctx, {{0, 0, 500, 500}});
    Add(0, {Seg(10, 10, 20, 12)});
    Add(0, {Seg(30, 30, 40, 32)});

    // Two segments against one in the existing lines, so a segment count that did not move along
    // with its line would show.
    const std::vector<LineSegment> first = {Seg(1, 1, 5, 2), Seg(7, 1, 9, 2)};
    ASSERT_EQ(1, InsertLine(0, 0, first));
    ASSERT_EQ(3, LineNum(0));
    EXPECT_EQ(2, SegNum(0, 0));
    EXPECT_TRUE(SameRect(first[1], Line(0, 0)[1]));
    EXPECT_TRUE(SameRect(Seg(10, 10, 20, 12), Line(0, 1)[0]));
    EXPECT_TRUE(SameRect(Seg(30, 30, 40, 32), Line(0, 2)[0]));

    ASSERT_EQ(1, InsertLine(0, 3, {Seg(50, 50, 60, 51)}));
    ASSERT_EQ(4, LineNum(0));
    EXPECT_EQ(1, SegNum(0, 3));
    EXPECT_TRUE(SameRect(Seg(50, 50, 60, 51), Line(0, 3)[0]));
    EXPECT_TRUE(SameRect(Seg(30, 30, 40, 32), Line(0, 2)[0]));
    EXPECT_EQ(0, OtherLineNum(0));
}

TEST_P(LineTablesTest, InsertSegmentFirstAndAppended)
{
    MakeBlocks(ctx, {{0, 0, 500, 500}});
    Add(0, {Seg(20, 0, 30, 1)});
    LineSegment s = Seg(0, 0, 10, 1);
    s.nSpare = 77; // whole records travel
    ASSERT_EQ(1, InsertSegment(0, 0, 0, s));
    // The line holds two segments by now, so position 2 is its end.
    ASSERT_EQ(1, InsertSegment(0, 0, 2, Seg(40, 0, 50, 1)));
    const auto segs = Line(0, 0);
    ASSERT_EQ(3u, segs.size());
    EXPECT_TRUE(SameRect(s, segs[0]));
    // SameRect ignores nSpare, hence the separate check.
    EXPECT_EQ(77, segs[0].nSpare);
    EXPECT_TRUE(SameRect(Seg(20, 0, 30, 1), segs[1]));
    EXPECT_TRUE(SameRect(Seg(40, 0, 50, 1), segs[2]));
}

TEST_P(LineTablesTest, DeletingSegmentZeroOfThreeMovesTheOthersDown)
{
    MakeBlocks(ctx, {{0, 0, 500, 500}});
    Add(0, {Seg(0, 0, 10, 1), Seg(20, 0, 30, 1), Seg(40, 0, 50, 1)});
    // Kept only to compare addresses; the records are read afresh through Line().
    const LineSegment *pArray = (ctx.*(GetParam().lines))[0][0];
    EXPECT_EQ(1, DeleteSegment(0, 0, 0));
    EXPECT_EQ(pArray, (ctx.*(GetParam().lines))[0][0]); // not shrunk or moved
    ASSERT_EQ(1, LineNum(0));
    const auto segs = Line(0, 0);
    ASSERT_EQ(2u, segs.size());
    EXPECT_TRUE(SameRect(Seg(20, 0, 30, 1), segs[0]));
    EXPECT_TRUE(SameRect(Seg(40, 0, 50, 1), segs[1]));
}

// The only segment of the only line of a block without crossing lines: segment, line, block and
// component go, and the next block takes the place with everything it had.
TEST_P(LineTablesTest, LastSegmentCascadesToBlockAndComponent)
{
    MakeBlocks(ctx, {{0, 0, 100, 100}, {200, 210, 300, 310}});
    Add(0, {Seg(5, 5, 50, 6)});
    Add(1, {Seg(200, 210, 300, 211)});
    // Block 1 differs from block 0 in line count, segment count and crossing lines, so the checks
    // on place 0 below can only pass if all of these moved with it.
    Add(1, {Seg(200, 300, 300, 301), Seg(220, 300, 230, 301)});
    AddOther(1, {Seg(200, 210, 201, 310)});
    const int nComps = ctx.n_nCompNum;

    EXPECT_EQ(1, DeleteSegment(0, 0, 0));
    EXPECT_EQ(1, ctx.n_nBlockNum);
    EXPECT_EQ(nComps - 1, ctx.n_nCompNum);
    EXPECT_EQ(200, ctx.n_pComps[0].nLeft);
    EXPECT_EQ(310, ctx.n_pComps[0].nBottom);
    ASSERT_EQ(2, LineNum(0));
    ASSERT_EQ(1, OtherLineNum(0));
    EXPECT_EQ(2, SegNum(0, 1));
    EXPECT_TRUE(SameRect(Seg(220, 300, 230, 301), Line(0, 1)[1]));
}

// The cascade stops at the line here: the block has no lines left in this direction, but one
// crossing line still holds it and its component.
TEST_P(LineTablesTest, LastLineOfOneSideLeavesTheBlockWhileTheOtherSideHasLines)
{
    MakeBlocks(ctx, {{0, 0, 100, 100}});
    Add(0, {Seg(0, 0, 100, 1)});
    AddOther(0, {Seg(0, 0, 1, 100)});
    EXPECT_EQ(1, DeleteLine(0, 0));
    EXPECT_EQ(1, ctx.n_nBlockNum);
    EXPECT_EQ(1, ctx.n_nCompNum);
    EXPECT_EQ(0, LineNum(0));
    EXPECT_EQ(1, OtherLineNum(0));
}

TEST_P(LineTablesTest, DeletingTheLastBlockKeepsTheOthersInPlace)
{
    MakeBlocks(ctx, {{0, 0, 100, 100}, {200, 0, 300, 100}, {400, 0, 500, 100}});
    for (int b = 0; b < 3; ++b)
        Add(b, {Seg(100 * 2 * b, 0, 100 * 2 * b + 100, 1)});
    // The block's only line, with nothing crossing it, so block 2 goes too. No later block has to
    // move.
    EXPECT_EQ(1, DeleteLine(2, 0));
    ASSERT_EQ(2, ctx.n_nBlockNum);
    ASSERT_EQ(2, ctx.n_nCompNum);
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(200 * b, ctx.n_pComps[b].nLeft);
        ASSERT_EQ(1, LineNum(b));
        EXPECT_EQ(200 * b, Line(b, 0)[0].nX1);
    }
}

TEST_P(LineTablesTest, DeletingAMiddleBlockRenumbersTheLaterOnes)
{
    MakeBlocks(ctx, {{0, 0, 100, 100}, {200, 0, 300, 100}, {400, 0, 500, 100}});
    for (int b = 0; b < 3; ++b)
        Add(b, {Seg(200 * b, 0, 200 * b + 100, 1)});
    // Only block 2 gets a crossing line. After the deletion it must be counted at place 1 and not
    // at place 0, which shows that the other direction's tables are renumbered as well.
    AddOther(2, {Seg(400, 0, 401, 100)});
    EXPECT_EQ(1, DeleteLine(1, 0));
    ASSERT_EQ(2, ctx.n_nBlockNum);
    ASSERT_EQ(2, ctx.n_nCompNum);
    EXPECT_EQ(400, ctx.n_pComps[1].nLeft);
    EXPECT_EQ(400, Line(1, 0)[0].nX1);
    EXPECT_EQ(1, OtherLineNum(1));
    EXPECT_EQ(0, OtherLineNum(0));
}

// Each allocation of an insert in turn fails: the message is the one of that step, the result 0,
// and the tables are exactly as before (the context's destructor then releases them).
TEST_P(LineTablesTest, FailedInsertLineLeavesTablesAsTheyWere)
{
    // In the order in which the insert allocates: step n must report texts[n - 1].
    const char *texts[] = {GetParam().msgLineArray, "Not enough memory!", GetParam().msgSegments};
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        // Rebuilds the tables for each step, since the successful insert at the end of the
        // previous one left three lines.
        MakeBlocks(ctx, {{0, 0, 500, 500}});
        Add(0, {Seg(10, 10, 20, 12)});
        Add(0, {Seg(30, 30, 40, 32), Seg(50, 30, 60, 32)});
        MessageCapture messages;
        // Armed only after the setup, so that step 1 is the insert's own first allocation.
        PlatformFailAllocationAfter(step);
        EXPECT_EQ(0, InsertLine(0, 0, {Seg(1, 1, 5, 2)}));
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(std::vector<std::string>{texts[step - 1]}, messages.texts);
        ASSERT_EQ(2, LineNum(0));
        // The lines have one and two segments, so counts already shifted for the new line at
        // position 0 would be noticed.
        EXPECT_EQ(1, SegNum(0, 0));
        EXPECT_EQ(2, SegNum(0, 1));
        EXPECT_TRUE(SameRect(Seg(10, 10, 20, 12), Line(0, 0)[0]));
        EXPECT_TRUE(SameRect(Seg(50, 30, 60, 32), Line(0, 1)[1]));
        // The tables still take an insert.
        EXPECT_EQ(1, InsertLine(0, 1, {Seg(1, 20, 5, 21)}));
        EXPECT_EQ(3, LineNum(0));
        // The insert at position 1 pushed the old second line to place 2.
        EXPECT_TRUE(SameRect(Seg(30, 30, 40, 32), Line(0, 2)[0]));
    }
}

TEST_P(LineTablesTest, FailedInsertSegmentLeavesTheLineAsItWas)
{
    MakeBlocks(ctx, {{0, 0, 500, 500}});
    Add(0, {Seg(10, 10, 20, 12), Seg(30, 10, 40, 12)});
    MessageCapture messages;
    PlatformFailAllocationAfter(1);
    // Inserting at the front would move both records, so finding them in place shows that a failed
    // insert leaves no shift behind.
    EXPECT_EQ(0, InsertSegment(0, 0, 0, Seg(0, 10, 5, 12)));
    PlatformFailAllocationAfter(-1);
    EXPECT_EQ(std::vector<std::string>{GetParam().msgGrowSegments}, messages.texts);
    ASSERT_EQ(2, SegNum(0, 0));
    EXPECT_TRUE(SameRect(Seg(10, 10, 20, 12), Line(0, 0)[0]));
    EXPECT_TRUE(SameRect(Seg(30, 10, 40, 12), Line(0, 0)[1]));
}

// Runs each case above once per entry of kSides, under the entry's name.
INSTANTIATE_TEST_SUITE_P(BothSides, LineTablesTest, ::testing::ValuesIn(kSides),
                         [](const ::testing::TestParamInfo<Side> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
