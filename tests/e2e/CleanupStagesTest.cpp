// Line clean-up on a drawn form, run stage by stage on one context at 300 dpi (1 mm = 11 px,
// 4 mm = 47 px, 4.80001 twips per pixel): multiple rules joined into one line of their kind,
// a thin rule drawn twice kept once, broken lines joined, overshooting ends trimmed, a line that
// stops short drawn out to the border and a stray stroke removed. The expected tables follow
// from the drawing; each figure is worked out in the comments.
#include <gtest/gtest.h>

#include "StageChecks.h"
#include "support/LineTables.h"
#include "support/TestPage.h"

namespace {
const int RES_300 = 11811;

// A form with a double border: an outer frame 100..1100 x 100..1400 and an inner one
// 107..1093 x 107..1393, both 3 px, with 4 white pixels between them. Inside, rules from the
// inner frame's left stroke to its right one (columns 110..1090) unless said otherwise:
//  - row 250: 3 px, running on to column 1115, 15 px past the outer frame;
//  - rows 400..405 and 412..413: a thick-thin rule;
//  - rows 550, 557, 564: a triple rule of 3 px strokes;
//  - row 700: 3 px, broken by a white gap of 40 columns (340..379);
//  - rows 850..851 and 858..859: a thin rule drawn twice, 6 white rows apart;
//  - row 1000: 3 px, from the border to column 912, 10 px past the vertical at 900;
//  - rows 1150..1152, columns 520..599: a stray stroke that touches nothing;
//  - row 1300: 3 px.
// And verticals from the inner frame's top stroke to its bottom one (rows 110..1390) unless said
// otherwise:
//  - columns 300..301 and 308..313: a thin-thick rule that stops at row 1375, 15 rows short of
//    the inner frame;
//  - columns 500..502 and 505..507: a rule drawn twice, 2 white columns apart;
//  - columns 700..702: broken by a white gap of 40 rows (300..339);
//  - columns 900..902: starting at row 88, 12 rows above the outer frame.
TestPage DrawForm()
{
    TestPage page(1200, 1500);
    page.FrameRect(100, 100, 1100, 1400, 3);
    page.FrameRect(107, 107, 1093, 1393, 3);
    page.HLine(110, 1115, 250, 3);
    page.HLine(110, 1090, 400, 6);
    page.HLine(110, 1090, 412, 2);
    for (int y : {550, 557, 564})
        page.HLine(110, 1090, y, 3);
    page.HLine(110, 339, 700, 3);
    page.HLine(380, 1090, 700, 3);
    page.HLine(110, 1090, 850, 2);
    page.HLine(110, 1090, 858, 2);
    page.HLine(110, 912, 1000, 3);
    page.HLine(520, 599, 1150, 3);
    page.HLine(110, 1090, 1300, 3);
    page.VLine(300, 110, 1375, 2);
    page.VLine(308, 110, 1375, 6);
    page.VLine(500, 110, 1390, 3);
    page.VLine(505, 110, 1390, 3);
    page.VLine(700, 110, 299, 3);
    page.VLine(700, 340, 1390, 3);
    page.VLine(900, 88, 1390, 3);
    return page;
}

struct Stages {
    TestPage page = DrawForm();
    CFormAnalyzer ctx;

    void RunVerification()
    {
        ASSERT_EQ(LoadPage(ctx, page, RES_300), 1);
        ASSERT_EQ(ctx.ExtractComponents(), 1);
        ASSERT_EQ(ctx.SelectBlocks(), 1);
        ASSERT_EQ(ctx.n_nBlockNum, 1);
        ASSERT_EQ(ctx.ExtractLines(), 1);
        ASSERT_EQ(ctx.VerifyLines(), 1);
    }
};

// The lines as verification leaves them. Bands 4 white pixels apart are separate lines, but a run
// along a band bridges 4 empty columns, so every rule reaches across both border strokes: its
// mean thickness then counts the 8 white columns, and a 3 px rule of 1001 columns measures
// 3 * 993 / 1001 = 2 px, 9 twips (the outer strokes, with no white column, 14).
const std::vector<LineWant> kHorAfterVerify = {
    {{100, 100, 1100, 102, 1, 14}},
    {{100, 107, 1100, 109, 1, 9}},
    {{100, 250, 1115, 252, 1, 9}},
    {{100, 400, 1100, 405, 1, 24}}, // 6 * 993 / 1001 = 5 px
    {{100, 412, 1100, 413, 1, 4}},  // 2 * 993 / 1001 = 1 px
    {{100, 550, 1100, 552, 1, 9}},
    {{100, 557, 1100, 559, 1, 9}},
    {{100, 564, 1100, 566, 1, 9}},
    // 40 empty columns: more than 2 mm with no ink, so the gap stays.
    {{100, 700, 339, 702, 1, 9}, {380, 700, 1100, 702, 1, 9}},
    {{100, 850, 1100, 851, 1, 4}},
    {{100, 858, 1100, 859, 1, 4}},
    // The border strokes cut by this row (10 px) were too short for a line and went.
    {{100, 1000, 912, 1002, 1, 9}},
    // The stray stroke: 80 x 3, its rows hold runs of 80 >= 2 * 80 / 3; the pieces that the
    // verticals leave in its rows are shorter than 4 mm and went.
    {{520, 1150, 599, 1152, 1, 14}},
    {{100, 1300, 1100, 1302, 1, 9}},
    {{100, 1391, 1100, 1393, 1, 9}},
    {{100, 1398, 1100, 1400, 1, 14}},
};
const std::vector<LineWant> kVerAfterVerify = {
    {{100, 100, 102, 1400, 1, 14}},
    {{107, 100, 109, 1400, 1, 9}},
    // The border pieces below the rule's end (rows 1391..1400) are not joined to it: their sides
    // hold the border's ink. Then they went as too short.
    {{300, 100, 301, 1375, 1, 4}},
    {{308, 100, 313, 1375, 1, 24}},
    // The rule drawn twice is one band (505 - 502 <= 4). Its mean is 7848 / 1301 = 6 px, 28
    // twips, and at 8 columns it is not thick enough to be trimmed (7 < 2 * 4).
    {{500, 100, 507, 1400, 1, 28}},
    {{700, 100, 702, 299, 1, 9}, {700, 340, 702, 1400, 1, 9}},
    // The block's top is row 88; no other vertical has ink above row 100 to follow.
    {{900, 88, 902, 1400, 1, 9}},
    {{1091, 100, 1093, 1400, 1, 9}},
    {{1098, 100, 1100, 1400, 1, 14}},
};

TEST(CleanupStages, VerificationHandsOverTheDrawnStrokes)
{
    Stages s;
    s.RunVerification();
    if (testing::Test::HasFatalFailure())
        return;
    const ComponentRecord &box = s.ctx.n_pComps[0];
    EXPECT_EQ(box.nLeft, 100);
    EXPECT_EQ(box.nTop, 88);
    EXPECT_EQ(box.nRight, 1115);
    EXPECT_EQ(box.nBottom, 1400);
    // 48 / 16 + 1 and 34 / 9 + 1.
    EXPECT_EQ(s.ctx.n_nHorThick, 4);
    EXPECT_EQ(s.ctx.n_nVerThick, 4);
    ExpectLines(s.ctx, 0, true, kHorAfterVerify);
    ExpectLines(s.ctx, 0, false, kVerAfterVerify);
}

TEST(CleanupStages, MultipleRulesBecomeOneLineOfTheirKind)
{
    Stages s;
    s.RunVerification();
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(s.ctx.MergeDoubleLines(), 1);
    ExpectLines(s.ctx, 0, true,
                {// Border strokes 3 + 3 with a gap of 5 <= 6: double; the wider width.
                 {{100, 100, 1100, 109, 2, 14}},
                 {{100, 250, 1115, 252, 1, 9}},
                 // 6 over 2 with a gap of 7 <= 8: thick-thin (6 > 3 * 2 / 2).
                 {{100, 400, 1100, 413, 6, 24}},
                 // Two strokes make a double, the third one turns it into a triple.
                 {{100, 550, 1100, 566, 8, 9}},
                 {{100, 700, 339, 702, 1, 9}, {380, 700, 1100, 702, 1, 9}},
                 // 2 + 2 allows a gap of 4 only: these 7 apart are left to close line merging.
                 {{100, 850, 1100, 851, 1, 4}},
                 {{100, 858, 1100, 859, 1, 4}},
                 {{100, 1000, 912, 1002, 1, 9}},
                 {{520, 1150, 599, 1152, 1, 14}},
                 {{100, 1300, 1100, 1302, 1, 9}},
                 {{100, 1391, 1100, 1400, 2, 14}}});
    ExpectLines(s.ctx, 0, false,
                {{{100, 100, 109, 1400, 2, 14}},
                 // 2 beside 6 with a gap of 7: thin-thick (6 > 3 * 2 / 2, 2 is not > 3 * 6 / 2).
                 {{300, 100, 313, 1375, 7, 24}},
                 {{500, 100, 507, 1400, 1, 28}},
                 {{700, 100, 702, 299, 1, 9}, {700, 340, 702, 1400, 1, 9}},
                 {{900, 88, 902, 1400, 1, 9}},
                 {{1091, 100, 1100, 1400, 2, 14}}});

    ASSERT_EQ(s.ctx.MergeCloseLines(), 1);
    // The thin rule drawn twice: 6 white rows apart (5 <= 6 < 47 / 2), side by side over 1001
    // columns (> 4 mm), of equal length: the lower line stays, reaching up to the upper one's
    // top row, marked double. Nothing else is closer than 23 rows.
    ExpectLines(s.ctx, 0, true,
                {{{100, 100, 1100, 109, 2, 14}},
                 {{100, 250, 1115, 252, 1, 9}},
                 {{100, 400, 1100, 413, 6, 24}},
                 {{100, 550, 1100, 566, 8, 9}},
                 {{100, 700, 339, 702, 1, 9}, {380, 700, 1100, 702, 1, 9}},
                 {{100, 850, 1100, 859, 2, 4}},
                 {{100, 1000, 912, 1002, 1, 9}},
                 {{520, 1150, 599, 1152, 1, 14}},
                 {{100, 1300, 1100, 1302, 1, 9}},
                 {{100, 1391, 1100, 1400, 2, 14}}});
    ASSERT_EQ(s.ctx.n_pnVerLineNum[0], 6);
}

TEST(CleanupStages, FreeEndsAreSettled)
{
    Stages s;
    s.RunVerification();
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(s.ctx.MergeDoubleLines(), 1);
    ASSERT_EQ(s.ctx.MergeCloseLines(), 1);
    ASSERT_EQ(s.ctx.ResolveFreeEnds(), 1);
    EXPECT_EQ(s.ctx.n_nBlockNum, 1);
    ExpectLines(s.ctx, 0, true,
                {{{100, 100, 1100, 109, 2, 14}},
                 // Its end runs 15 px past the right border (< 4 mm, nothing further right):
                 // trimmed to the border's far edge.
                 {{100, 250, 1100, 252, 1, 9}},
                 {{100, 400, 1100, 413, 6, 24}},
                 {{100, 550, 1100, 566, 8, 9}},
                 // No vertical in the gap: the two pieces are joined.
                 {{100, 700, 1100, 702, 1, 9}},
                 {{100, 850, 1100, 859, 2, 4}},
                 // 10 px past the vertical at 900, 188 px from the border: trimmed to 902.
                 {{100, 1000, 902, 1002, 1, 9}},
                 // The stray stroke met no vertical and was shorter than 8 mm (79 < 94): gone.
                 {{100, 1300, 1100, 1302, 1, 9}},
                 {{100, 1391, 1100, 1400, 2, 14}}});
    ExpectLines(s.ctx, 0, false,
                {{{100, 100, 109, 1400, 2, 14}},
                 // It ran on 73 rows past its last crossing (row 1302), 25 rows short of the
                 // border's far edge: it reaches it.
                 {{300, 100, 313, 1400, 7, 24}},
                 {{500, 100, 507, 1400, 1, 28}},
                 {{700, 100, 702, 1400, 1, 9}},
                 // 12 rows above the top border with nothing above: trimmed to its far edge.
                 {{900, 100, 902, 1400, 1, 9}},
                 {{1091, 100, 1100, 1400, 2, 14}}});

    // Every end now stops at a crossing: a second run finds nothing to do.
    std::vector<std::vector<LineSegment>> before;
    for (int j = 0; j < s.ctx.n_pnHorLineNum[0]; ++j)
        before.push_back(HorLine(s.ctx, 0, j));
    ASSERT_EQ(s.ctx.ResolveFreeEnds(), 1);
    ASSERT_EQ(s.ctx.n_pnHorLineNum[0], static_cast<int>(before.size()));
    for (int j = 0; j < s.ctx.n_pnHorLineNum[0]; ++j) {
        const std::vector<LineSegment> after = HorLine(s.ctx, 0, j);
        ASSERT_EQ(after.size(), before[j].size());
        EXPECT_EQ(after[0].nX1, before[j][0].nX1);
        EXPECT_EQ(after[0].nX2, before[j][0].nX2);
        EXPECT_EQ(after[0].nStartFree + after[0].nEndFree, 0) << "line " << j;
    }
}
} // namespace
