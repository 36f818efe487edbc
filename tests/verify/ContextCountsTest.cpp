// Counts over the working image through the context: the bands beside a rectangle, clipped at
// the page edges, and the non-empty rows and columns.
#include <gtest/gtest.h>

#include "support/LineTables.h"
#include "support/TestPage.h"

namespace {

// Row y holds 2^y black pixels (y = 0..7), so a sum of rows names the rows it covers.
TestPage PowerRows()
{
    TestPage page(128, 8);
    for (int y = 0; y < 8; ++y)
        page.HLine(0, (1 << y) - 1, y);
    return page;
}

// The transpose: column x holds 2^x black pixels.
TestPage PowerColumns()
{
    TestPage page(8, 128);
    for (int x = 0; x < 8; ++x)
        page.VLine(x, 0, (1 << x) - 1);
    return page;
}

int Rows(std::initializer_list<int> rows)
{
    int n = 0;
    for (int r : rows)
        n += 1 << r;
    return n;
}

struct BandCase {
    int first, last; // the rectangle's rows (columns)
    int expected;
};

TEST(BandCounts, BandsAreClippedToThePageEdges)
{
    const BandCase cases[] = {
        {0, 1, Rows({0, 2, 3, 4, 5})},    // top on row 0: row 0 itself is the upper band
        {2, 2, Rows({0, 1, 3, 4, 5, 6})}, // top on row 2: rows 0 and 1
        {1, 1, Rows({0, 2, 3, 4, 5})},    // top on row 1: row 0
        {6, 6, Rows({2, 3, 4, 5, 7})},    // the lower band shrinks to the last row
        {5, 7, Rows({1, 2, 3, 4, 7})},    // bottom on the last row: it is the lower band
        {3, 3, Rows({0, 1, 2, 4, 5, 6, 7})},
    };
    CFormAnalyzer rows, cols;
    ASSERT_EQ(LoadPage(rows, PowerRows()), 1);
    ASSERT_EQ(LoadPage(cols, PowerColumns()), 1);
    for (const BandCase &c : cases) {
        EXPECT_EQ(rows.CountBlackAboveBelow(0, c.first, 127, c.last), c.expected)
            << "rows " << c.first << ".." << c.last;
        EXPECT_EQ(cols.CountBlackLeftRight(c.first, 0, c.last, 127), c.expected)
            << "columns " << c.first << ".." << c.last;
    }
}

TEST(BandCounts, CountOnlyTheRectanglesColumnsOrRows)
{
    CFormAnalyzer rows;
    ASSERT_EQ(LoadPage(rows, PowerRows()), 1);
    // Columns 8..15 hold ink only in rows 4..7.
    EXPECT_EQ(rows.CountBlackAboveBelow(8, 2, 15, 2), 8 * 3);
    EXPECT_EQ(rows.CountBlackPixels(8, 0, 15, 7), 8 * 4);
    EXPECT_EQ(rows.CountBlackPixels(0, 0, 127, 7), 255);
}

TEST(NonEmptyCounts, CountRowsAndColumnsWithInk)
{
    TestPage page(40, 30);
    page.Set(3, 5);
    page.Set(3, 9);
    page.Set(17, 9);
    page.Set(30, 20);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    EXPECT_EQ(ctx.CountNonEmptyColumns(0, 0, 39, 29), 3);
    EXPECT_EQ(ctx.CountNonEmptyRows(0, 0, 39, 29), 3);
    EXPECT_EQ(ctx.CountNonEmptyColumns(4, 0, 39, 19), 1);
    EXPECT_EQ(ctx.CountNonEmptyRows(0, 6, 20, 29), 1);
    EXPECT_EQ(ctx.CountNonEmptyColumns(3, 9, 17, 9), 2);
}

} // namespace
