// Line verification on a drawn page, run stage by stage on one context at 300 dpi (1 mm = 11 px,
// 4 mm = 47 px, 4.80001 twips per pixel): gaps bridged, ends carried along the ink up to the
// block's edge, a line of writing on an underline stroke deleted and a thick bar trimmed. The
// expected tables follow from the drawing; each figure is worked out in the comments.
#include <gtest/gtest.h>

#include "StageChecks.h"
#include "support/LineTables.h"
#include "support/TestPage.h"

namespace {
const int RES_300 = 11811;

// A grid of five verticals (columns 200, 400, 600, 800, 1000, 3 px) from row 100 to row 713.
// Its top rule runs 60 px past the outer verticals on both sides (columns 140..1062), so the
// block's box is 140..1062 x 100..713 and the other rules stop 60 px short of its edges.
//  - Rule at row 300: a white gap of 8 columns (300..307); on the right its ink goes on as 3 x 3
//    dots 4 white columns apart up to column 1030; on the left one dot lies 5 white columns off.
//  - Rule at row 500: a gap of 34 columns (479..512) holding 7 x 7 blots, one per byte, 28 of its
//    columns inked; dots 4 white columns apart run from it to both edges of the block.
//  - Vertical at column 600: a gap of 8 rows (200..207).
//  - The bottom rule is a bar 14 rows thick (700..713); one pixel of each row is white except in
//    row 709, its densest row.
//  - In the cell right of column 400 an underline of 90 px (row 400, columns 430..519) under five
//    letter-like frames that end two rows above it; in the next cell a bare stroke of 90 px
//    (row 450, columns 650..739).
// The dots, blots and letters are components of their own that block selection leaves out (too
// small and not thin); the two strokes are thin and join the block.
TestPage DrawPage()
{
    TestPage page(1200, 800);
    page.HLine(140, 1062, 100, 3);
    for (int x : {200, 400, 600, 800, 1000})
        page.VLine(x, 100, 713, 3);
    for (int y = 200; y <= 207; ++y)
        for (int x = 600; x <= 602; ++x)
            page.Clear(x, y);

    page.HLine(200, 1002, 300, 3);
    for (int y = 300; y <= 302; ++y)
        for (int x = 300; x <= 307; ++x)
            page.Clear(x, y);
    for (int i = 0; i < 4; ++i)
        page.FillRect(1007 + 7 * i, 300, 1009 + 7 * i, 302);
    page.FillRect(192, 300, 194, 302);

    page.HLine(200, 1002, 500, 3);
    for (int y = 500; y <= 502; ++y)
        for (int x = 479; x <= 512; ++x)
            page.Clear(x, y);
    for (int i = 0; i < 4; ++i)
        page.FillRect(480 + 8 * i, 498, 486 + 8 * i, 504);
    for (int i = 0; i < 8; ++i) {
        page.FillRect(193 - 7 * i, 500, 195 - 7 * i, 502);
        page.FillRect(1007 + 7 * i, 500, 1009 + 7 * i, 502);
    }

    page.FillRect(200, 700, 1002, 713);
    for (int r = 0; r < 14; ++r)
        if (r != 9)
            page.Clear(250 + 10 * r, 700 + r);

    page.HLine(430, 519, 400);
    for (int i = 0; i < 5; ++i)
        page.FrameRect(432 + 17 * i, 378, 443 + 17 * i, 398, 2);
    page.HLine(650, 739, 450);
    return page;
}

// The stages before verification; the test looks at the tables between them.
struct Stages {
    TestPage page = DrawPage();
    CFormAnalyzer ctx;

    void Run()
    {
        ASSERT_EQ(LoadPage(ctx, page, RES_300), 1);
        ASSERT_EQ(ctx.ExtractComponents(), 1);
        ASSERT_EQ(ctx.SelectBlocks(), 1);
        ASSERT_EQ(ctx.n_nBlockNum, 1);
        ASSERT_EQ(ctx.ExtractLines(), 1);
    }
};

TEST(VerifyStages, TheDrawingReachesVerificationAsPlanned)
{
    Stages s;
    s.Run();
    if (testing::Test::HasFatalFailure())
        return;
    const ComponentRecord &box = s.ctx.n_pComps[0];
    EXPECT_EQ(box.nLeft, 140);
    EXPECT_EQ(box.nTop, 100);
    EXPECT_EQ(box.nRight, 1062);
    EXPECT_EQ(box.nBottom, 713);
    // Widths: 3 px rules measure 3 * 4.80001 = 14 twips, the 1 px strokes 4, the bar
    // (14 * 803 - 13) / 803 = 13 px, 62 twips. The strokes' rows cut every vertical: 1 x 3 pieces.
    ExpectLines(s.ctx, 0, true,
                {{{140, 100, 1062, 102, 1, 14}},
                 {{200, 300, 299, 302, 1, 14}, {308, 300, 1002, 302, 1, 14}},
                 {{200, 400, 202, 400, 1, 4},
                  {400, 400, 402, 400, 1, 4},
                  {430, 400, 519, 400, 1, 4},
                  {600, 400, 602, 400, 1, 4},
                  {800, 400, 802, 400, 1, 4},
                  {1000, 400, 1002, 400, 1, 4}},
                 {{200, 450, 202, 450, 1, 4},
                  {400, 450, 402, 450, 1, 4},
                  {600, 450, 602, 450, 1, 4},
                  {650, 450, 739, 450, 1, 4},
                  {800, 450, 802, 450, 1, 4},
                  {1000, 450, 1002, 450, 1, 4}},
                 {{200, 500, 478, 502, 1, 14}, {513, 500, 1002, 502, 1, 14}},
                 {{200, 700, 1002, 713, 1, 62}}});
    ExpectLines(s.ctx, 0, false,
                {{{200, 100, 202, 713, 1, 14}},
                 {{400, 100, 402, 713, 1, 14}},
                 {{600, 100, 602, 199, 1, 14}, {600, 208, 602, 713, 1, 14}},
                 {{800, 100, 802, 713, 1, 14}},
                 {{1000, 100, 1002, 713, 1, 14}}});
}

TEST(VerifyStages, LinesAreWholeExtendedCheckedAndTrimmed)
{
    Stages s;
    s.Run();
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(s.ctx.VerifyLines(), 1);

    // Thicknesses from the first segments of all six horizontal lines before any deletion:
    // (3 + 3 + 1 + 1 + 3 + 14) / 6 + 1 = 5; verticals 15 / 5 + 1 = 4.
    EXPECT_EQ(s.ctx.n_nHorThick, 5);
    EXPECT_EQ(s.ctx.n_nVerThick, 4);

    ExpectLines(s.ctx, 0, true,
                {// The top rule already spans the block.
                 {{140, 100, 1062, 102, 1, 14}},
                 // Gap of 8 <= 1 mm bridged. The end walks over the dots (4 white columns
                 // between) and stops after five white columns: 1002 + 28 = 1030. The start does
                 // not move: the dot on the left lies behind five white columns.
                 {{200, 300, 1030, 302, 1, 14}},
                 // The underline line is gone: its 3 px pieces are shorter than 4 mm, the stroke
                 // (90 x 1: no row run reaches 2 * 90 / 1) has 5 * 28 = 140 black pixels in the
                 // four rows above it, not fewer than (90 + 2) / 3 = 30. The bare stroke has none.
                 {{650, 450, 739, 450, 1, 4}},
                 // Gap of 34 bridged by its ink (28 columns > 3 * 34 / 4 = 25). The dots run to
                 // both edges with at most four white columns between, so both ends reach them.
                 {{140, 500, 1062, 502, 1, 14}},
                 // The bar: T = 5, densest row 9 of 14, neither < 5 nor > 14 - 5, so rows
                 // 709 - 2 .. 709 + 2 (0.4 * 5 = 2) and the width becomes 5.
                 {{200, 707, 1002, 711, 1, 5}}});
    ExpectLines(s.ctx, 0, false,
                {{{200, 100, 202, 713, 1, 14}},
                 {{400, 100, 402, 713, 1, 14}},
                 {{600, 100, 602, 713, 1, 14}},
                 {{800, 100, 802, 713, 1, 14}},
                 {{1000, 100, 1002, 713, 1, 14}}});
    // Verification reads the page but leaves it as it was.
    EXPECT_EQ(std::vector<unsigned char>(s.ctx.n_pImage, s.ctx.n_pImage + s.page.bits.size()),
              s.page.bits);
}
} // namespace
