#include <gtest/gtest.h>

#include "support/LineTables.h"

namespace {

const FormRect kPage = {0, 0, 999, 999};

struct PairCase {
    const char *what;
    LineSegment a; // upper line
    LineSegment b; // lower line
    int nOneMM;
    bool bJoined;
    int nKind;        // rule kind of the joined line
    LineSegment band; // joined extent (nX1, nY1, nX2, nY2)
};

// A: rows y..y+tA-1, columns x1..x2.
LineSegment H(int x1, int x2, int y, int t)
{
    return Seg(x1, y, x2, y + t - 1);
}

const PairCase kPairs[] = {
    // Gap B.nY1 - A.nY2 against min(s, 1 mm): 4 for two strokes of 2 (three white rows) joins.
    {"thin pair, gap 4", H(100, 500, 100, 2), H(100, 500, 105, 2), 11, true, LINE_DOUBLE,
     Seg(100, 100, 500, 106)},
    {"thin pair, gap 5", H(100, 500, 100, 2), H(100, 500, 106, 2), 11, false, 0, {}},
    // Strokes of 8: s = 16, but the limit is 1 mm.
    {"thick pair, gap 11", H(100, 500, 100, 8), H(100, 500, 118, 8), 11, true, LINE_DOUBLE,
     Seg(100, 100, 500, 125)},
    {"thick pair, gap 12", H(100, 500, 100, 8), H(100, 500, 119, 8), 11, false, 0, {}},
    {"lowest resolution, gap 2", H(100, 500, 100, 8), H(100, 500, 109, 8), 2, true, LINE_DOUBLE,
     Seg(100, 100, 500, 116)},
    {"lowest resolution, gap 3", H(100, 500, 100, 8), H(100, 500, 110, 8), 2, false, 0, {}},
    // Ends within 2 x s = 8 of each other, on either side.
    {"left ends 8 apart", H(100, 500, 100, 2), H(108, 500, 104, 2), 11, true, LINE_DOUBLE,
     Seg(100, 100, 500, 105)},
    {"left ends 9 apart", H(109, 500, 100, 2), H(100, 500, 104, 2), 11, false, 0, {}},
    {"right ends 8 apart", H(100, 508, 100, 2), H(100, 500, 104, 2), 11, true, LINE_DOUBLE,
     Seg(100, 100, 508, 105)},
    {"right ends 9 apart", H(100, 500, 100, 2), H(100, 509, 104, 2), 11, false, 0, {}},
    // Thickness ratios.
    {"4 over 2", H(100, 500, 100, 4), H(100, 500, 106, 2), 11, true, LINE_THICKTHIN,
     Seg(100, 100, 500, 107)},
    {"2 over 4", H(100, 500, 100, 2), H(100, 500, 104, 4), 11, true, LINE_THINTHICK,
     Seg(100, 100, 500, 107)},
    {"3 over 2", H(100, 500, 100, 3), H(100, 500, 105, 2), 11, true, LINE_DOUBLE,
     Seg(100, 100, 500, 106)},
    {"1 over 1", H(100, 500, 100, 1), H(100, 500, 102, 1), 11, true, LINE_DOUBLE,
     Seg(100, 100, 500, 102)},
    // Overlapping bands pass the gap test; the bottom is always B's, even inside A's band.
    {"overlapping bands", H(100, 500, 100, 4), H(100, 500, 102, 3), 11, true, LINE_DOUBLE,
     Seg(100, 100, 500, 104)},
    {"B inside A", H(100, 500, 100, 6), H(100, 500, 101, 2), 11, true, LINE_THICKTHIN,
     Seg(100, 100, 500, 102)},
};

TEST(MergeDoubleLines, PairsOfHorizontalStrokes)
{
    for (const PairCase &c : kPairs) {
        CFormAnalyzer ctx;
        ctx.n_nOneMM = c.nOneMM;
        MakeBlocks(ctx, {kPage});
        AddHorLine(ctx, 0, {c.a});
        AddHorLine(ctx, 0, {c.b});
        EXPECT_EQ(1, ctx.MergeDoubleLines()) << c.what;
        if (!c.bJoined) {
            ASSERT_EQ(2, ctx.n_pnHorLineNum[0]) << c.what;
            EXPECT_EQ(LINE_SINGLE, HorLine(ctx, 0, 0)[0].nRuleKind) << c.what;
            EXPECT_EQ(c.a.nY2, HorLine(ctx, 0, 0)[0].nY2) << c.what;
            continue;
        }
        ASSERT_EQ(1, ctx.n_pnHorLineNum[0]) << c.what;
        ASSERT_EQ(1, ctx.n_ppnHorSegNum[0][0]) << c.what;
        const LineSegment s = HorLine(ctx, 0, 0)[0];
        EXPECT_EQ(c.nKind, s.nRuleKind) << c.what;
        EXPECT_EQ(c.band.nX1, s.nX1) << c.what;
        EXPECT_EQ(c.band.nY1, s.nY1) << c.what;
        EXPECT_EQ(c.band.nX2, s.nX2) << c.what;
        EXPECT_EQ(c.band.nY2, s.nY2) << c.what;
    }
}

TEST(MergeDoubleLines, JoinKeepsTheWiderWidthAndTheUpperLinesOtherFields)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    LineSegment a = Seg(100, 100, 500, 101, LINE_SINGLE, 30);
    a.nStartJunction = 7;
    a.nSpare = 42;
    AddHorLine(ctx, 0, {a});
    AddHorLine(ctx, 0, {Seg(96, 104, 504, 105, LINE_SINGLE, 50)});
    AddHorLine(ctx, 0, {Seg(100, 300, 500, 301, LINE_SINGLE, 90)}); // far below: stays
    ctx.MergeDoubleLines();
    ASSERT_EQ(2, ctx.n_pnHorLineNum[0]);
    const LineSegment s = HorLine(ctx, 0, 0)[0];
    EXPECT_EQ(50, s.nLineWidth); // the larger, not the sum
    EXPECT_EQ(96, s.nX1);
    EXPECT_EQ(504, s.nX2);
    EXPECT_EQ(7, s.nStartJunction);
    EXPECT_EQ(42, s.nSpare);
    EXPECT_EQ(300, HorLine(ctx, 0, 1)[0].nY1);
}

TEST(MergeDoubleLines, ThreeStrokesBecomeOneTripleRule)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddHorLine(ctx, 0, {H(100, 500, 100, 2)});
    AddHorLine(ctx, 0, {H(100, 500, 104, 2)});
    AddHorLine(ctx, 0, {H(100, 500, 108, 2)});
    ctx.MergeDoubleLines();
    ASSERT_EQ(1, ctx.n_pnHorLineNum[0]);
    ASSERT_EQ(1, ctx.n_ppnHorSegNum[0][0]);
    const LineSegment s = HorLine(ctx, 0, 0)[0];
    EXPECT_EQ(LINE_TRIPLE, s.nRuleKind);
    EXPECT_EQ(100, s.nY1);
    EXPECT_EQ(109, s.nY2);
}

TEST(MergeDoubleLines, AFourthStrokeIsTypedByThicknessAgain)
{
    // A triple taking one more stroke is not kept as a triple: its (now thick) band against the
    // thin new stroke makes it thick/thin.
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    for (int y : {100, 102, 104, 106})
        AddHorLine(ctx, 0, {H(100, 500, y, 1)});
    ctx.MergeDoubleLines();
    ASSERT_EQ(1, ctx.n_pnHorLineNum[0]);
    EXPECT_EQ(LINE_THICKTHIN, HorLine(ctx, 0, 0)[0].nRuleKind);
    EXPECT_EQ(106, HorLine(ctx, 0, 0)[0].nY2);
}

TEST(MergeDoubleLines, OnlyOneSegmentLinesTakePart)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    AddHorLine(ctx, 0, {H(100, 500, 100, 2)});
    AddHorLine(ctx, 0, {H(100, 250, 103, 2), H(260, 500, 103, 2)});
    AddHorLine(ctx, 0, {H(100, 500, 106, 2)});
    ctx.MergeDoubleLines();
    ASSERT_EQ(3, ctx.n_pnHorLineNum[0]);
    EXPECT_EQ(1, ctx.n_ppnHorSegNum[0][0]);
    EXPECT_EQ(2, ctx.n_ppnHorSegNum[0][1]);
    EXPECT_EQ(LINE_SINGLE, HorLine(ctx, 0, 0)[0].nRuleKind);
    EXPECT_EQ(LINE_SINGLE, HorLine(ctx, 0, 2)[0].nRuleKind);
}

TEST(MergeDoubleLines, VerticalStrokesMirrorTheHorizontalOnes)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage});
    // Columns 100..103 and 106..107: thickness 4 beside 2, gap B.nX1 - A.nX2 = 3, ends 8 apart
    // at the top and at the bottom.
    AddVerLine(ctx, 0, {Seg(100, 200, 103, 600, LINE_SINGLE, 20)});
    AddVerLine(ctx, 0, {Seg(106, 192, 107, 608, LINE_SINGLE, 10)});
    ctx.MergeDoubleLines();
    ASSERT_EQ(1, ctx.n_pnVerLineNum[0]);
    const LineSegment s = VerLine(ctx, 0, 0)[0];
    EXPECT_EQ(LINE_THICKTHIN, s.nRuleKind);
    EXPECT_EQ(100, s.nX1);
    EXPECT_EQ(107, s.nX2);
    EXPECT_EQ(192, s.nY1);
    EXPECT_EQ(608, s.nY2);
    EXPECT_EQ(20, s.nLineWidth);
}

TEST(MergeDoubleLines, NeverAcrossBlocksOrOrientations)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {kPage, kPage});
    // Each block holds one stroke of what would be a double rule; block 0 also holds vertical
    // lines placed like the horizontal strokes with the axes exchanged.
    AddHorLine(ctx, 0, {H(100, 500, 100, 2)});
    AddHorLine(ctx, 1, {H(100, 500, 104, 2)});
    AddVerLine(ctx, 0, {Seg(100, 100, 101, 500)});
    AddVerLine(ctx, 1, {Seg(104, 100, 105, 500)});
    ctx.MergeDoubleLines();
    EXPECT_EQ(2, ctx.n_nBlockNum);
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(1, ctx.n_pnHorLineNum[b]);
        EXPECT_EQ(1, ctx.n_pnVerLineNum[b]);
        EXPECT_EQ(LINE_SINGLE, HorLine(ctx, b, 0)[0].nRuleKind);
        EXPECT_EQ(LINE_SINGLE, VerLine(ctx, b, 0)[0].nRuleKind);
    }
}

} // namespace
