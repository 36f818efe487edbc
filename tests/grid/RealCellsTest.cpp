// Real cells: the cells closed by corners in regular and irregular grids, the borders each cell
// takes from its two cross points, and the diagonal stroke test of the top-left cell.
#include <gtest/gtest.h>

#include "grid/GridFixtures.h"
#include "platform/Platform.h"
#include "support/Messages.h"

namespace {
const std::vector<int> kXs = {100, 200, 300, 400, 500};
const std::vector<int> kYs = {100, 200, 300, 400};
using Lines = std::vector<std::array<int, 4>>;

// A context with a blank working page large enough for the grids below, and one block.
void MakeContext(CFormAnalyzer &ctx)
{
    ASSERT_EQ(LoadPage(ctx, TestPage(600, 500)), 1);
    MakeBlocks(ctx, {{50, 50, 560, 460}});
}

void AddHorLines(CFormAnalyzer &ctx, const std::vector<std::vector<LineSegment>> &lines)
{
    for (const auto &segs : lines)
        AddHorLine(ctx, 0, segs);
}

void AddVerLines(CFormAnalyzer &ctx, const std::vector<std::vector<LineSegment>> &lines)
{
    for (const auto &segs : lines)
        AddVerLine(ctx, 0, segs);
}

Lines RealRow(const CFormAnalyzer &ctx, int r)
{
    return CellLines(ctx.n_pppRealCells[0], ctx.n_ppnRealCellNum[0], r);
}
} // namespace

TEST(RealCells, CompleteGridGivesOneCellPerRowAndColumn)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    AddGrid(ctx, 0, kXs, kYs);
    ctx.n_pppHorLines[0][0][0].nRuleKind = LINE_DOUBLE;
    ctx.n_pppVerLines[0][3][0].nRuleKind = LINE_TRIPLE;

    ASSERT_EQ(ctx.BuildCells(), 1);

    for (int r = 0; r < 3; ++r) {
        Lines expected;
        for (int c = 0; c < 4; ++c)
            expected.push_back({c, r, c + 1, r + 1});
        EXPECT_EQ(RealRow(ctx, r), expected) << "row " << r;
    }
    EXPECT_EQ(ctx.n_ppnRealCellNum[0][3], 0); // the last line begins no cell

    // Inside the borders, with each border's kind and width.
    EXPECT_EQ(FieldsOf(ctx.n_pppRealCells[0][0][2]),
              (std::array<int, 18>{2, 0, 3, 1, 302, 102, 399, 199, LINE_SINGLE, LINE_DOUBLE,
                                   LINE_TRIPLE, LINE_SINGLE, 22, 10, 23, 11, 0, 1}));
    // The cross points stay for the context's release.
    EXPECT_NE(ctx.n_pppCrossPoints, nullptr);
}

// Horizontal line 1 is missing between vertical lines 1 and 2: that cell reaches down to line 2.
TEST(RealCells, MissingInnerHorizontalPieceSpansTwoRows)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    AddHorLines(ctx, {{HSeg(100, 501, 100)},
                      {HSeg(100, 201, 200), HSeg(300, 501, 200)},
                      {HSeg(100, 501, 300)},
                      {HSeg(100, 501, 400)}});
    for (int x : kXs)
        AddVerLine(ctx, 0, {VSeg(x, 100, 401)});

    ASSERT_EQ(ctx.BuildCells(), 1);

    EXPECT_EQ(RealRow(ctx, 0), (Lines{{0, 0, 1, 1}, {1, 0, 2, 2}, {2, 0, 3, 1}, {3, 0, 4, 1}}));
    EXPECT_EQ(RealRow(ctx, 1), (Lines{{0, 1, 1, 2}, {2, 1, 3, 2}, {3, 1, 4, 2}}));
    EXPECT_EQ(ctx.n_pppRealCells[0][0][1].nBottom, 299);
}

// Vertical line 1 begins at horizontal line 1: the first cell of row 0 reaches over to line 2.
TEST(RealCells, MissingInnerVerticalPieceSpansTwoColumns)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    for (int y : kYs)
        AddHorLine(ctx, 0, {HSeg(100, 501, y)});
    AddVerLines(ctx, {{VSeg(100, 100, 401)},
                      {VSeg(200, 200, 401)},
                      {VSeg(300, 100, 401)},
                      {VSeg(400, 100, 401)},
                      {VSeg(500, 100, 401)}});

    ASSERT_EQ(ctx.BuildCells(), 1);

    EXPECT_EQ(RealRow(ctx, 0), (Lines{{0, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}}));
    EXPECT_EQ(ctx.n_pppRealCells[0][0][0].nRight, 299);
    EXPECT_EQ(ctx.n_ppnRealCellNum[0][1], 4);
}

// Vertical line 0 stops short of horizontal line 1: its top-left corner closes nothing.
TEST(RealCells, TopLeftCornerWithoutBottomGivesNoCell)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    for (int y : kYs)
        AddHorLine(ctx, 0, {HSeg(100, 501, y)});
    AddVerLine(ctx, 0, {VSeg(100, 100, 150)});
    for (size_t j = 1; j < kXs.size(); ++j)
        AddVerLine(ctx, 0, {VSeg(kXs[j], 100, 401)});

    ASSERT_EQ(ctx.BuildCells(), 1);

    EXPECT_EQ(RealRow(ctx, 0), (Lines{{1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}}));
    EXPECT_EQ(RealRow(ctx, 1), (Lines{{1, 1, 2, 2}, {2, 1, 3, 2}, {3, 1, 4, 2}}));
}

// Vertical line 1 is broken across horizontal line 1 (a stub under the top line, the rest from
// row 250 down). The first cell of row 0 reaches over it to line 2, and the walk goes on from
// there: the stub's top corner would close a taller cell down to line 2, which would overlap it.
TEST(RealCells, CellsOfOneRowNeverOverlap)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    for (int y : kYs)
        AddHorLine(ctx, 0, {HSeg(100, 501, y)});
    AddVerLines(ctx, {{VSeg(100, 100, 401)},
                      {VSeg(200, 100, 150), VSeg(200, 250, 401)},
                      {VSeg(300, 100, 401)},
                      {VSeg(400, 100, 401)},
                      {VSeg(500, 100, 401)}});

    ASSERT_EQ(ctx.BuildCells(), 1);

    EXPECT_EQ(RealRow(ctx, 0), (Lines{{0, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}}));
}

// The top line is two segments, the right one lower. Each cell's top comes from the segment its
// top-left cross point names, not from the lowest part of the line.
TEST(RealCells, BordersComeFromTheSegmentsTheCrossPointsName)
{
    CFormAnalyzer ctx;
    MakeContext(ctx);
    AddHorLine(ctx, 0, {Seg(100, 100, 250, 101), Seg(260, 103, 501, 106)});
    for (size_t i = 1; i < kYs.size(); ++i)
        AddHorLine(ctx, 0, {HSeg(100, 501, kYs[i])});
    for (int x : kXs)
        AddVerLine(ctx, 0, {VSeg(x, 100, 401)});

    ASSERT_EQ(ctx.BuildCells(), 1);

    ASSERT_EQ(ctx.n_ppnRealCellNum[0][0], 4);
    const int expectedTop[4] = {102, 102, 107, 107};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(ctx.n_pppRealCells[0][0][c].nTop, expectedTop[c]) << "column " << c;
}

// A stroke from corner to corner of the top-left cell is found and erased from the working
// image; the caller's page keeps it, and no other cell is tested.
TEST(RealCells, DiagonalStrokeInTopLeftCellIsFoundAndErased)
{
    TestPage page(600, 500);
    DrawGrid(page, kXs, kYs, 2);
    page.Line(102, 102, 199, 199);
    page.Line(202, 102, 299, 199); // the same stroke in the next cell
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    MakeBlocks(ctx, {{50, 50, 560, 460}});
    AddGrid(ctx, 0, kXs, kYs);

    ASSERT_EQ(ctx.BuildCells(), 1);

    EXPECT_EQ(ctx.n_pppRealCells[0][0][0].nDiagonal, 1);
    EXPECT_EQ(ctx.n_pppRealCells[0][0][1].nDiagonal, 0);
    EXPECT_EQ(ctx.n_pppRTFCells[0][0][0].nDiagonal, 1);
    const TestPage work = WorkingImage(ctx);
    EXPECT_EQ(work.CountBlack(102, 102, 199, 199), 0);
    EXPECT_GT(work.CountBlack(202, 102, 299, 199), 0);
    EXPECT_EQ(work.CountBlack(100, 100, 501, 101), page.CountBlack(100, 100, 501, 101));
    EXPECT_GT(page.CountBlack(102, 102, 199, 199), 0);
}

// The drivers read the caller's page where it is. Erasing a stroke makes the working copy first,
// so the caller's page is never written; when the copy's block can't be had, that is reported,
// the stroke is still found and the page stays as it was.
TEST(RealCells, ErasingAStrokeFromAPageReadInPlaceCopiesThePageFirst)
{
    TestPage page(200, 200);
    page.Line(10, 10, 109, 109);
    const std::vector<unsigned char> before = page.bits;
    for (bool bFail : {false, true}) {
        SCOPED_TRACE(bFail ? "no block for the copy" : "copied");
        CFormAnalyzer ctx;
        ASSERT_EQ(ctx.ReadPageInPlace(page.data(), page.width, page.height, 11811), 1);
        ASSERT_EQ(ctx.n_pImage, page.data());
        MessageCapture messages;
        PlatformFailAllocationAfter(bFail ? 1 : -1);
        EXPECT_EQ(ctx.FindDiagonalStroke(10, 10, 109, 109), 1);
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(page.bits, before);
        if (bFail) {
            EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory ---vek!--1"});
            EXPECT_EQ(ctx.n_pImage, page.data());
        } else {
            EXPECT_TRUE(messages.texts.empty());
            ASSERT_NE(ctx.n_hImage, nullptr);
            EXPECT_NE(ctx.n_pImage, page.data());
            EXPECT_EQ(WorkingImage(ctx).CountBlack(), 0);
        }
    }
}

// Rectangles smaller than max(4 mm, 8) in either direction are not tested, whatever they hold.
TEST(RealCells, DiagonalTestNeedsAtLeastFourMillimetresAndEightPixels)
{
    struct Case {
        int nFourMM, w, h, expected;
    };
    const Case cases[] = {{47, 46, 46, 0},  {47, 47, 47, 1}, {47, 46, 100, 0},
                          {47, 100, 46, 0}, {4, 7, 7, 0},    {4, 8, 8, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE("4 mm = " + std::to_string(c.nFourMM) + ", " + std::to_string(c.w) + " x " +
                     std::to_string(c.h));
        TestPage page(200, 200);
        page.Line(10, 10, 10 + c.w - 1, 10 + c.h - 1);
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, page), 1);
        ctx.n_nFourMM = c.nFourMM;

        EXPECT_EQ(ctx.FindDiagonalStroke(10, 10, 10 + c.w - 1, 10 + c.h - 1), c.expected);
        const int left = WorkingImage(ctx).CountBlack();
        EXPECT_EQ(left, c.expected ? 0 : page.CountBlack());
    }
}

// In a 30-row rectangle the stroke must show in more than 20 rows (two thirds).
TEST(RealCells, DiagonalNeedsInkInMoreThanTwoThirdsOfTheRows)
{
    for (int inkedRows : {21, 20}) {
        SCOPED_TRACE(std::to_string(inkedRows) + " rows with ink");
        const int left = 10, top = 10, w = 50, h = 30;
        TestPage page(100, 100);
        for (int r = 0; r < inkedRows; ++r)
            page.Set(left + r * w / h, top + r); // on the diagonal of row r
        page.Set(left + w - 1, top);             // the top-right corner, outside every window
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, page), 1);
        ctx.n_nFourMM = 20; // windows of 21 columns; rectangles of 20 rows and more are tested

        const int found = ctx.FindDiagonalStroke(left, top, left + w - 1, top + h - 1);

        const TestPage work = WorkingImage(ctx);
        if (inkedRows == 21) {
            EXPECT_EQ(found, 1);
            EXPECT_EQ(work.CountBlack(), 1);
            EXPECT_TRUE(work.Get(left + w - 1, top));
        } else {
            EXPECT_EQ(found, 0);
            EXPECT_EQ(work.bits, page.bits);
        }
    }
}
