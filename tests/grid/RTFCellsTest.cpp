// RTF cells: single-row cells copied whole, tall cells split into top, bottom and middle pieces,
// rows put in left-to-right order, and rows that receive more pieces than their room.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "grid/GridFixtures.h"
#include "platform/Platform.h"
#include "support/Messages.h"

namespace {
const std::vector<int> kXs = {100, 200, 300, 400, 500};
const std::vector<int> kYs = {100, 200, 300, 400};
using Lines = std::vector<std::array<int, 4>>;

// nHor horizontal lines at rows 100, 200, ... (2 pixels thick, line t of width 30 + t) and nVer
// vertical lines; the real cell table allocated and empty, to be filled by the test.
void MakeManualTables(CFormAnalyzer &ctx, int nHor, int nVer)
{
    MakeBlocks(ctx, {{50, 50, 560, 560}});
    for (int t = 0; t < nHor; ++t)
        AddHorLine(ctx, 0, {Seg(100, 100 + 100 * t, 501, 101 + 100 * t, LINE_SINGLE, 30 + t)});
    for (int j = 0; j < nVer; ++j)
        AddVerLine(ctx, 0, {VSeg(100 + 100 * j, 100, 100 + 100 * nHor)});
    ASSERT_EQ(ctx.AllocRealCells(), 1);
}

// A real cell whose copied fields are recognisable: 1000 + line for the inner edges, distinct
// rules and widths per side.
CellRecord RealCell(int l, int t, int r, int b, int nDiagonal = 0)
{
    CellRecord c{};
    c.nLeftLine = l;
    c.nTopLine = t;
    c.nRightLine = r;
    c.nBottomLine = b;
    c.nLeft = 1000 + l;
    c.nTop = 2000 + t;
    c.nRight = 3000 + r;
    c.nBottom = 4000 + b;
    c.nLeftRule = LINE_SINGLE;
    c.nTopRule = LINE_DOUBLE;
    c.nRightRule = LINE_THICKTHIN;
    c.nBottomRule = LINE_THINTHICK;
    c.nLeftWidth = 11;
    c.nTopWidth = 12;
    c.nRightWidth = 13;
    c.nBottomWidth = 14;
    c.nDiagonal = nDiagonal;
    c.nFirstPiece = 1;
    return c;
}

void AppendReal(CFormAnalyzer &ctx, const CellRecord &c)
{
    const int i = c.nTopLine;
    ctx.n_pppRealCells[0][i][ctx.n_ppnRealCellNum[0][i]++] = c;
}

Lines RTFRow(const CFormAnalyzer &ctx, int r)
{
    return CellLines(ctx.n_pppRTFCells[0], ctx.n_ppnRTFCellNum[0], r);
}

const CellRecord &Piece(const CFormAnalyzer &ctx, int r, int q)
{
    return ctx.n_pppRTFCells[0][r][q];
}
} // namespace

TEST(RTFCells, SingleRowCellsAreCopiedWhole)
{
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, TestPage(600, 500)), 1);
    MakeBlocks(ctx, {{50, 50, 560, 460}});
    AddGrid(ctx, 0, kXs, kYs);
    ctx.n_pppHorLines[0][2][0].nRuleKind = LINE_THINTHICK;

    ASSERT_EQ(ctx.BuildCells(), 1);

    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        ASSERT_EQ(ctx.n_ppnRTFCellNum[0][r], ctx.n_ppnRealCellNum[0][r]);
        for (int q = 0; q < ctx.n_ppnRTFCellNum[0][r]; ++q)
            EXPECT_EQ(FieldsOf(Piece(ctx, r, q)), FieldsOf(ctx.n_pppRealCells[0][r][q]));
    }
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][0], 4);
}

TEST(RTFCells, CellOverTwoRowsGivesTopAndBottomPiece)
{
    CFormAnalyzer ctx;
    MakeManualTables(ctx, 5, 4);
    const CellRecord c = RealCell(0, 0, 1, 2, 1);
    AppendReal(ctx, c);
    ASSERT_EQ(ctx.AllocRTFCells(), 1);

    ASSERT_EQ(ctx.BuildRTFCells(), 1);

    ASSERT_EQ(ctx.n_ppnRTFCellNum[0][0], 1);
    ASSERT_EQ(ctx.n_ppnRTFCellNum[0][1], 1);
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][2], 0); // no cell covers rows 2 and 3
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][3], 0);
    // The inner border is line 1, rows 200-201, width 31, and no ruling.
    EXPECT_EQ(FieldsOf(Piece(ctx, 0, 0)),
              (std::array<int, 18>{0, 0, 1, 1, 1000, 2000, 3001, 199, LINE_SINGLE, LINE_DOUBLE,
                                   LINE_THICKTHIN, LINE_NONE, 11, 12, 13, 31, 1, 1}));
    EXPECT_EQ(FieldsOf(Piece(ctx, 1, 0)),
              (std::array<int, 18>{0, 1, 1, 2, 1000, 202, 3001, 4002, LINE_SINGLE, LINE_NONE,
                                   LINE_THICKTHIN, LINE_THINTHICK, 11, 31, 13, 14, 0, 0}));
}

TEST(RTFCells, CellOverFourRowsGivesMiddlePiecesWithoutRulings)
{
    CFormAnalyzer ctx;
    MakeManualTables(ctx, 5, 4);
    AppendReal(ctx, RealCell(1, 0, 2, 4, 1));
    ASSERT_EQ(ctx.AllocRTFCells(), 1);

    ASSERT_EQ(ctx.BuildRTFCells(), 1);

    for (int r = 0; r < 4; ++r)
        ASSERT_EQ(RTFRow(ctx, r), (Lines{{1, r, 2, r + 1}})) << "row " << r;
    EXPECT_EQ(FieldsOf(Piece(ctx, 0, 0)),
              (std::array<int, 18>{1, 0, 2, 1, 1001, 2000, 3002, 199, LINE_SINGLE, LINE_DOUBLE,
                                   LINE_THICKTHIN, LINE_NONE, 11, 12, 13, 31, 1, 1}));
    EXPECT_EQ(FieldsOf(Piece(ctx, 1, 0)),
              (std::array<int, 18>{1, 1, 2, 2, 1001, 202, 3002, 299, LINE_SINGLE, LINE_NONE,
                                   LINE_THICKTHIN, LINE_NONE, 11, 31, 13, 32, 0, 0}));
    EXPECT_EQ(FieldsOf(Piece(ctx, 2, 0)),
              (std::array<int, 18>{1, 2, 2, 3, 1001, 302, 3002, 399, LINE_SINGLE, LINE_NONE,
                                   LINE_THICKTHIN, LINE_NONE, 11, 32, 13, 33, 0, 0}));
    EXPECT_EQ(FieldsOf(Piece(ctx, 3, 0)),
              (std::array<int, 18>{1, 3, 2, 4, 1001, 402, 3002, 4004, LINE_SINGLE, LINE_NONE,
                                   LINE_THICKTHIN, LINE_THINTHICK, 11, 33, 13, 14, 0, 0}));
}

// Horizontal line 1 stops at vertical line 3, so the last cell of row 0 reaches down to line 2.
// Its bottom piece reaches row 1 before row 1's own cells and is ordered behind them.
TEST(RTFCells, PieceOfTallCellInLastColumnIsOrderedBehindTheRowsOwnCells)
{
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, TestPage(600, 500)), 1);
    MakeBlocks(ctx, {{50, 50, 560, 460}});
    AddHorLine(ctx, 0, {HSeg(100, 501, 100)});
    AddHorLine(ctx, 0, {HSeg(100, 401, 200)});
    AddHorLine(ctx, 0, {HSeg(100, 501, 300)});
    AddHorLine(ctx, 0, {HSeg(100, 501, 400)});
    for (int x : kXs)
        AddVerLine(ctx, 0, {VSeg(x, 100, 401)});

    ASSERT_EQ(ctx.BuildCells(), 1);

    EXPECT_EQ(CellLines(ctx.n_pppRealCells[0], ctx.n_ppnRealCellNum[0], 0),
              (Lines{{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 2}}));
    EXPECT_EQ(RTFRow(ctx, 1), (Lines{{0, 1, 1, 2}, {1, 1, 2, 2}, {2, 1, 3, 2}, {3, 1, 4, 2}}));
    const CellRecord &bottom = Piece(ctx, 1, 3);
    EXPECT_EQ(bottom.nFirstPiece, 0);
    EXPECT_EQ(bottom.nTopRule, LINE_NONE);
    EXPECT_EQ(bottom.nTop, 202); // from line 1's first segment, though it ends left of the cell
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][3], 0);
}

// With three vertical lines a row has room for three pieces. Two real rows of two cells, those
// of row 0 reaching into row 1, put four pieces into row 1: it grows, and the ordering keeps
// pieces with the same left line in the order they came.
TEST(RTFCells, RowWithMorePiecesThanRoomGrows)
{
    CFormAnalyzer ctx;
    MakeManualTables(ctx, 3, 3);
    AppendReal(ctx, RealCell(0, 0, 1, 2));
    AppendReal(ctx, RealCell(1, 0, 2, 2));
    AppendReal(ctx, RealCell(0, 1, 1, 2));
    AppendReal(ctx, RealCell(1, 1, 2, 2));
    ASSERT_EQ(ctx.AllocRTFCells(), 1);

    ASSERT_EQ(ctx.BuildRTFCells(), 1);

    EXPECT_EQ(RTFRow(ctx, 0), (Lines{{0, 0, 1, 1}, {1, 0, 2, 1}}));
    EXPECT_EQ(RTFRow(ctx, 1), (Lines{{0, 1, 1, 2}, {0, 1, 1, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}}));
    std::vector<int> first;
    for (int q = 0; q < 4; ++q)
        first.push_back(Piece(ctx, 1, q).nFirstPiece);
    EXPECT_EQ(first, (std::vector<int>{0, 1, 0, 1}));
}

TEST(RTFCells, FailedGrowthStopsWithTheTableIntact)
{
    CFormAnalyzer ctx;
    MakeManualTables(ctx, 3, 3);
    AppendReal(ctx, RealCell(0, 0, 1, 2));
    AppendReal(ctx, RealCell(1, 0, 2, 2));
    AppendReal(ctx, RealCell(0, 1, 1, 2));
    AppendReal(ctx, RealCell(1, 1, 2, 2));
    ASSERT_EQ(ctx.AllocRTFCells(), 1);
    MessageCapture messages;

    PlatformFailAllocationAfter(1);
    const int result = ctx.BuildRTFCells();
    PlatformFailAllocationAfter(-1);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
    // Row 1 was full with the two bottom pieces and its own first cell when the second came.
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][0], 2);
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][1], 3);
    EXPECT_EQ(RTFRow(ctx, 1), (Lines{{0, 1, 1, 2}, {1, 1, 2, 2}, {0, 1, 1, 2}}));
}

// The pieces of a cell over rows 0 to 3 go to rows 0, 3, 1 and 2 in that order: when row 1 can't
// grow for the first middle piece, the bottom piece is already in row 3 and row 2 has nothing.
TEST(RTFCells, TallCellPiecesComeTopBottomThenMiddle)
{
    CFormAnalyzer ctx;
    MakeManualTables(ctx, 5, 2);
    // Row 0 gets a third cell beyond its room of two, so that rows 0 and 1 are full when the
    // tall cell is split.
    CellRecord *&pRow0 = ctx.n_pppRealCells[0][0];
    pRow0 = static_cast<CellRecord *>(std::realloc(pRow0, 3 * sizeof(CellRecord)));
    AppendReal(ctx, RealCell(0, 0, 1, 2));
    AppendReal(ctx, RealCell(0, 0, 1, 2));
    AppendReal(ctx, RealCell(0, 0, 1, 4));
    ASSERT_EQ(ctx.AllocRTFCells(), 1);
    MessageCapture messages;

    PlatformFailAllocationAfter(2); // row 0 grows for the top piece; row 1 can't for the middle
    const int result = ctx.BuildRTFCells();
    PlatformFailAllocationAfter(-1);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][0], 3);
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][1], 2);
    EXPECT_EQ(ctx.n_ppnRTFCellNum[0][2], 0);
    ASSERT_EQ(ctx.n_ppnRTFCellNum[0][3], 1);
    EXPECT_EQ(RTFRow(ctx, 3), (Lines{{0, 3, 1, 4}}));
}
