// The projection primitives against a pixel-by-pixel count, and the profile searches.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/TestPage.h"
#include "verify/Projection.h"

namespace {

constexpr int16_t SENTINEL = 777;

TEST(BitCountTable, CountsTheSetBitsOfEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        int n = 0;
        for (int v = b; v; v >>= 1)
            n += v & 1;
        EXPECT_EQ(BitCountTable[b], n) << "byte " << b;
    }
}

TEST(ProjectRows, MasksBothEdgeBytes)
{
    TestPage page(16, 2);
    page.HLine(0, 15, 0);
    page.HLine(0, 7, 1);
    int16_t c[2];
    ProjectRows(3, 0, 13, 1, c, page.width, page.height, page.data()); // 5 + 5
    EXPECT_EQ(c[0], 10);
    ProjectRows(3, 1, 6, 2, c, page.width, page.height, page.data()); // one byte, one mask
    EXPECT_EQ(c[0], 3);
}

// Width 9: the seven spare bits of each row's second byte are set and must not be counted.
TEST(ProjectRows, IgnoresSpareBitsBeyondTheRectangle)
{
    TestPage page(9, 1);
    page.bits[0] = 0xFF;
    page.bits[1] = 0xFF;
    int16_t c[1];
    ProjectRows(0, 0, 9, 1, c, page.width, page.height, page.data());
    EXPECT_EQ(c[0], 9);
    int16_t cols[9];
    ProjectColumns(0, 0, 9, 1, cols, page.width, page.height, page.data());
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(cols[x], 1);
}

TEST(ProjectColumns, EmptyRowRangeLeavesTheCountersUntouched)
{
    TestPage page(16, 4);
    page.FillRect(0, 0, 15, 3);
    int16_t c[16];
    std::fill(c, c + 16, SENTINEL);
    ProjectColumns(0, 2, 16, 2, c, page.width, page.height, page.data());
    for (int16_t v : c)
        EXPECT_EQ(v, SENTINEL);
}

// Every alignment of left and right within and across bytes, on a random page, against the
// pixel count; and not one counter beyond the rectangle is written.
TEST(Projections, MatchPixelCountsForEveryAlignment)
{
    TestPage page(45, 7);
    std::mt19937 rng(7);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (rng() % 3)
                page.Set(x, y);

    std::vector<int16_t> c(64);
    for (int left = 0; left < 24; ++left)
        for (int right = left + 1; right <= page.width; ++right) {
            const int top = left % 3, bottom = page.height - (right % 2);
            std::fill(c.begin(), c.end(), SENTINEL);
            ProjectRows(left, top, right, bottom, c.data(), page.width, page.height, page.data());
            for (int y = top; y < bottom; ++y)
                ASSERT_EQ(c[y - top], page.CountBlack(left, y, right - 1, y))
                    << "rows, columns " << left << ".." << right - 1 << " row " << y;
            ASSERT_EQ(c[bottom - top], SENTINEL);

            std::fill(c.begin(), c.end(), SENTINEL);
            ProjectColumns(left, top, right, bottom, c.data(), page.width, page.height,
                           page.data());
            for (int x = left; x < right; ++x)
                ASSERT_EQ(c[x - left], page.CountBlack(x, top, x, bottom - 1))
                    << "columns, columns " << left << ".." << right - 1 << " column " << x;
            ASSERT_EQ(c[right - left], SENTINEL);
        }
}

TEST(LongestRun, CountsARunThatReachesTheLastEntry)
{
    const int16_t tail[] = {0, 3, 3, 0, 1, 1, 1};
    EXPECT_EQ(LongestRun(tail, 7), 3);
    const int16_t none[] = {0, 0, 0};
    EXPECT_EQ(LongestRun(none, 3), 0);
    const int16_t middle[] = {2, 0, 5, 5, 5, 5, 0, 1};
    EXPECT_EQ(LongestRun(middle, 8), 4);
}

struct SearchCase {
    std::vector<int16_t> profile;
    int start; // FindLineStart
    int end;   // FindLineEnd
};

TEST(FindLineStartEnd, StopAfterFiveEmptyEntriesOrRunOut)
{
    const SearchCase cases[] = {
        // Five empties next to the segment, ink further out is never reached.
        {{1, 0, 0, 1, 1, 0, 0, 0, 0, 0}, 10, 10},
        // Ink at 6..7 then five empties: the start moves to 6.
        {{0, 0, 0, 0, 0, 0, 1, 1, 0, 0}, 6, 0},
        // No five-empty stretch: both run out.
        {{1, 0, 1, 1, 1, 1, 1, 1, 1, 0}, 0, 10},
        // Five empties ending exactly at the far entry do not stop the walk.
        {{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 0, 0},
        {{0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 10, 3},
        {{1, 1, 1, 1, 1, 1, 1, 1, 0, 0}, 0, 10},
        {{0, 0, 0, 0, 0, 0}, 6, 0},
        {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 12, 0},
    };
    for (const SearchCase &sc : cases) {
        const int n = static_cast<int>(sc.profile.size());
        int r = -1;
        EXPECT_EQ(FindLineStart(sc.profile.data(), n, &r), 1);
        EXPECT_EQ(r, sc.start) << "start, case " << &sc - cases;
        r = -1;
        EXPECT_EQ(FindLineEnd(sc.profile.data(), n, &r), 1);
        EXPECT_EQ(r, sc.end) << "end, case " << &sc - cases;
    }
}

} // namespace
