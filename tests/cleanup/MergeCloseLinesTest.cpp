#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/LineTables.h"
#include "support/Messages.h"

namespace {

const FormRect kPage = {0, 0, 999, 999};

// A horizontal segment of columns x1..x2 on rows y, y + 1.
LineSegment H(int x1, int x2, int y)
{
    return Seg(x1, y, x2, y + 1);
}

struct Fixture {
    CFormAnalyzer ctx;
    explicit Fixture(int nFourMM = 47)
    {
        ctx.n_nFourMM = nFourMM;
        MakeBlocks(ctx, {kPage});
    }
};

TEST(MergeCloseLines, FourWhiteRowsUniteFiveAreADuplicateCandidate)
{
    {
        Fixture f;
        AddHorLine(f.ctx, 0, {H(100, 500, 100)});
        AddHorLine(f.ctx, 0, {H(100, 500, 106)}); // rows 102..105 white
        EXPECT_EQ(1, f.ctx.MergeCloseLines());
        ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
        ASSERT_EQ(1, f.ctx.n_ppnHorSegNum[0][0]);
        const LineSegment s = HorLine(f.ctx, 0, 0)[0];
        EXPECT_EQ(100, s.nY1);
        EXPECT_EQ(107, s.nY2);
        EXPECT_EQ(LINE_SINGLE, s.nRuleKind); // united, not a double rule
    }
    {
        Fixture f;
        AddHorLine(f.ctx, 0, {H(100, 500, 100)});
        AddHorLine(f.ctx, 0, {H(100, 500, 107)}); // rows 102..106 white
        f.ctx.MergeCloseLines();
        ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
        const LineSegment s = HorLine(f.ctx, 0, 0)[0];
        EXPECT_EQ(100, s.nY1);
        EXPECT_EQ(108, s.nY2);
        EXPECT_EQ(LINE_DOUBLE, s.nRuleKind);
    }
}

TEST(MergeCloseLines, DuplicateGapRangeEndsAtTwoMillimetres)
{
    struct Case {
        int nFourMM;
        int nWhiteRows;
        int nLinesLeft;
    } cases[] = {
        {47, 22, 1}, // 22 < 47 / 2: examined, equal lengths, one remains
        {47, 23, 2}, // 23 is not below 23: left alone
        {11, 5, 2},  // 11 / 2 = 5: no gap is examined at the lowest resolution
        {11, 4, 1},  // but uniting still applies
    };
    for (const Case &c : cases) {
        Fixture f(c.nFourMM);
        AddHorLine(f.ctx, 0, {H(100, 500, 100)});
        AddHorLine(f.ctx, 0, {H(100, 500, 102 + c.nWhiteRows)});
        f.ctx.MergeCloseLines();
        EXPECT_EQ(c.nLinesLeft, f.ctx.n_pnHorLineNum[0]) << c.nFourMM << " " << c.nWhiteRows;
    }
}

TEST(MergeCloseLines, OverlapMustExceedFourMillimetres)
{
    // Line j has length 200; line j + 1 overlaps it by exactly 47 columns, then by 48. The short
    // line (47 <= 100) goes without changing the other.
    for (int x1 : {254, 253}) {
        Fixture f;
        AddHorLine(f.ctx, 0, {H(100, 300, 100)});
        AddHorLine(f.ctx, 0, {H(x1, 300, 108)});
        f.ctx.MergeCloseLines();
        if (x1 == 254) {
            EXPECT_EQ(2, f.ctx.n_pnHorLineNum[0]);
        } else {
            ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
            const LineSegment s = HorLine(f.ctx, 0, 0)[0];
            EXPECT_EQ(101, s.nY2);
            EXPECT_EQ(LINE_SINGLE, s.nRuleKind);
        }
    }
}

TEST(MergeCloseLines, OverlapIsSummedOverAllSegmentPairs)
{
    // Each pair overlaps by 31 columns only; together 62 > 47. Equal lengths: the lower remains.
    Fixture f;
    AddHorLine(f.ctx, 0, {H(100, 130, 100), H(140, 170, 100)});
    AddHorLine(f.ctx, 0, {H(100, 130, 108), H(140, 170, 108)});
    f.ctx.MergeCloseLines();
    ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
    const std::vector<LineSegment> line = HorLine(f.ctx, 0, 0);
    ASSERT_EQ(2u, line.size());
    for (const LineSegment &s : line) {
        EXPECT_EQ(100, s.nY1);
        EXPECT_EQ(109, s.nY2);
        EXPECT_EQ(LINE_DOUBLE, s.nRuleKind);
    }
}

TEST(MergeCloseLines, TheLongerLineRemains)
{
    struct Case {
        const char *what;
        LineSegment a, b;
        int nY1, nY2, nKind; // the remaining line
    } cases[] = {
        // 100 against 60, 6 white rows apart, b within a's columns: a widened down and marked.
        {"100 over 60", H(100, 200, 100), H(120, 180, 108), 100, 109, LINE_DOUBLE},
        // 100 against 50: b goes, a stays as it was.
        {"100 over 50", H(100, 200, 100), H(120, 170, 108), 100, 101, LINE_SINGLE},
        // Equal lengths: the upper line goes, the lower is widened up to a's top.
        {"equal", H(100, 200, 100), H(100, 200, 108), 100, 109, LINE_DOUBLE},
        // The lower line twice as long: the upper goes and the lower stays as it was.
        {"50 over 100", H(120, 170, 100), H(100, 200, 108), 108, 109, LINE_SINGLE},
    };
    for (const Case &c : cases) {
        Fixture f;
        AddHorLine(f.ctx, 0, {c.a});
        AddHorLine(f.ctx, 0, {c.b});
        AddHorLine(f.ctx, 0, {H(100, 200, 300)}); // far below: untouched
        f.ctx.MergeCloseLines();
        ASSERT_EQ(2, f.ctx.n_pnHorLineNum[0]) << c.what;
        const LineSegment s = HorLine(f.ctx, 0, 0)[0];
        EXPECT_EQ(c.nY1, s.nY1) << c.what;
        EXPECT_EQ(c.nY2, s.nY2) << c.what;
        EXPECT_EQ(c.nKind, s.nRuleKind) << c.what;
        EXPECT_EQ(300, HorLine(f.ctx, 0, 1)[0].nY1) << c.what;
    }
}

TEST(MergeCloseLines, UnitingSortsAndJoinsOverlappingSegments)
{
    {
        Fixture f;
        AddHorLine(f.ctx, 0, {H(10, 50, 100), H(80, 120, 100)});
        AddHorLine(f.ctx, 0, {H(40, 90, 103)});
        f.ctx.MergeCloseLines();
        ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
        const std::vector<LineSegment> line = HorLine(f.ctx, 0, 0);
        ASSERT_EQ(1u, line.size());
        EXPECT_EQ(10, line[0].nX1);
        EXPECT_EQ(120, line[0].nX2);
        EXPECT_EQ(100, line[0].nY1);
        EXPECT_EQ(104, line[0].nY2);
    }
    {
        // Abutting segments stay apart; the lower line's segment sorts in front.
        Fixture f;
        AddHorLine(f.ctx, 0, {H(51, 90, 100)});
        AddHorLine(f.ctx, 0, {H(10, 50, 102)});
        f.ctx.MergeCloseLines();
        ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
        const std::vector<LineSegment> line = HorLine(f.ctx, 0, 0);
        ASSERT_EQ(2u, line.size());
        EXPECT_EQ(10, line[0].nX1);
        EXPECT_EQ(50, line[0].nX2);
        EXPECT_EQ(51, line[1].nX1);
        EXPECT_EQ(90, line[1].nX2);
        for (const LineSegment &s : line) {
            EXPECT_EQ(100, s.nY1);
            EXPECT_EQ(103, s.nY2);
        }
    }
}

TEST(MergeCloseLines, ThreeCloseEntriesEndAsOneLine)
{
    Fixture f;
    AddHorLine(f.ctx, 0, {H(10, 50, 100)});
    AddHorLine(f.ctx, 0, {H(60, 90, 104)});
    AddHorLine(f.ctx, 0, {H(85, 130, 108)});
    f.ctx.MergeCloseLines();
    ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
    const std::vector<LineSegment> line = HorLine(f.ctx, 0, 0);
    ASSERT_EQ(2u, line.size());
    EXPECT_EQ(10, line[0].nX1);
    EXPECT_EQ(50, line[0].nX2);
    EXPECT_EQ(60, line[1].nX1);
    EXPECT_EQ(130, line[1].nX2);
    EXPECT_EQ(100, line[1].nY1);
    EXPECT_EQ(109, line[1].nY2);
}

TEST(MergeCloseLines, VerticalLinesMirrorTheHorizontalOnes)
{
    Fixture f;
    // Columns 100..101 and 105..106 unite; 115..116 (8 white columns from 106) is then a shorter
    // duplicate (60 of 110) within their rows, so the united line is widened over it.
    AddVerLine(f.ctx, 0, {Seg(100, 10, 101, 50), Seg(100, 80, 101, 120)});
    AddVerLine(f.ctx, 0, {Seg(105, 40, 106, 90)});
    AddVerLine(f.ctx, 0, {Seg(115, 30, 116, 90)});
    f.ctx.MergeCloseLines();
    ASSERT_EQ(1, f.ctx.n_pnVerLineNum[0]);
    const std::vector<LineSegment> line = VerLine(f.ctx, 0, 0);
    ASSERT_EQ(1u, line.size());
    EXPECT_EQ(10, line[0].nY1);
    EXPECT_EQ(120, line[0].nY2);
    EXPECT_EQ(100, line[0].nX1);
    EXPECT_EQ(116, line[0].nX2);
    EXPECT_EQ(LINE_DOUBLE, line[0].nRuleKind);
}

TEST(MergeCloseLines, FailedAppendReportsAndGoesOn)
{
    Fixture f;
    AddHorLine(f.ctx, 0, {H(10, 50, 100)});
    AddHorLine(f.ctx, 0, {H(60, 90, 103)});
    MessageCapture messages;
    PlatformFailAllocationAfter(1);
    EXPECT_EQ(1, f.ctx.MergeCloseLines());
    PlatformFailAllocationAfter(-1);
    ASSERT_EQ(1u, messages.texts.size());
    EXPECT_EQ(std::string("Not enough memory!--n_pppHorLines[i][j]"), messages.texts[0]);
    // Line j keeps what it held; the other entry is gone all the same.
    ASSERT_EQ(1, f.ctx.n_pnHorLineNum[0]);
    const std::vector<LineSegment> line = HorLine(f.ctx, 0, 0);
    ASSERT_EQ(1u, line.size());
    EXPECT_EQ(50, line[0].nX2);
}

TEST(SwapSegments, ExchangesWholeRecords)
{
    CFormAnalyzer ctx;
    LineSegment p = Seg(1, 2, 3, 4, LINE_DOUBLE, 5), q = Seg(6, 7, 8, 9, LINE_TRIPLE, 10);
    p.nSpare = 11;
    q.nEndFree = 1;
    const LineSegment p0 = p, q0 = q;
    EXPECT_EQ(1, ctx.SwapSegments(&p, &q));
    EXPECT_EQ(0, std::memcmp(&p, &q0, sizeof p));
    EXPECT_EQ(0, std::memcmp(&q, &p0, sizeof q));
}

} // namespace
