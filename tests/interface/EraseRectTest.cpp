// Rectangle clearing at every bit position, clipping, the scratch-row failure, and line erasing
// of every segment of every block.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "interface/EraseRect.h"
#include "support/LineTables.h"
#include "support/Messages.h"

namespace {

// A page of width w and height h with every bit set, spare bits included.
std::vector<unsigned char> BlackPage(int w, int h)
{
    // Rows are rounded up to whole bytes: 21 pixels take 3 bytes, so 24 bits are set per row.
    return std::vector<unsigned char>(static_cast<size_t>((w + 7) / 8) * h, 0xFF);
}

bool Bit(const std::vector<unsigned char> &page, int w, int x, int y)
{
    // The leftmost pixel of a byte is its highest bit. For x = 9 this reads byte 1 of the row with
    // mask 0x80 >> 1 = 0x40.
    return page[static_cast<size_t>(y) * ((w + 7) / 8) + x / 8] & (0x80 >> (x % 8));
}

// One call of EraseRect: the page size, the rectangle passed in and the pixels that must end up
// white.
struct RectCase {
    const char *name;
    int width, height;
    int left, top, right, bottom;
    // The pixels expected white: columns and rows, inclusive, over all bit positions; an empty
    // range (last < first) when nothing changes.
    int x1, y1, x2, y2;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RectCase. Failures then print the case name instead of raw bytes.
void PrintTo(const RectCase &c, std::ostream *os)
{
    *os << c.name;
}

// The right-hand limit is the last bit of the row's last byte, not the width. A 9-pixel row fills
// 2 bytes, so columns 9 to 15 can be cleared while 16 to 30 lie outside. Columns 101 to 103 both
// start and end in byte 12, which needs the left and right masks together.
const RectCase kRectCases[] = {
    {"FirstByte", 24, 4, 0, 1, 7, 2, 0, 1, 7, 2},
    {"SecondByte", 24, 4, 8, 0, 15, 3, 8, 0, 15, 3},
    {"AcrossOneBoundary", 24, 4, 7, 0, 8, 0, 7, 0, 8, 0},
    {"ThreeToTen", 16, 3, 3, 0, 10, 2, 3, 0, 10, 2},
    {"ThreePixelsInsideAByte", 120, 2, 101, 1, 103, 1, 101, 1, 103, 1},
    {"ManyWholeBytes", 120, 3, 5, 0, 100, 2, 5, 0, 100, 2},
    {"SingleColumn", 16, 5, 12, 1, 12, 3, 12, 1, 12, 3},
    {"BottomAboveTop", 16, 5, 0, 3, 15, 2, 0, 0, -1, -1},
    {"RightLeftOfLeft", 16, 5, 9, 0, 8, 4, 0, 0, -1, -1},
    // Clipped to rows 0 .. 9 and to all 24 bit positions of a 21-pixel row.
    {"WholePageAndMore", 21, 10, -5, -3, 1000, 1000, 0, 0, 23, 9},
    {"ReachingOverTopLeft", 21, 10, -3, -2, 4, 1, 0, 0, 4, 1},
    {"SpareBitsAreColumns", 9, 3, 9, 0, 15, 2, 9, 0, 15, 2},
    {"EntirelyBelowThePage", 16, 4, 0, 4, 15, 9, 0, 0, -1, -1},
    {"EntirelyRightOfThePage", 9, 4, 16, 0, 30, 3, 0, 0, -1, -1},
};

class EraseRectCaseTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(EraseRectCaseTest, ClearsExactlyTheRectangle)
{
    const RectCase &c = GetParam();
    auto page = BlackPage(c.width, c.height);
    MessageCapture messages;
    // The result is 1 even for rectangles that are inverted or wholly outside and so clear
    // nothing.
    EXPECT_EQ(1, EraseRect(page.data(), c.width, c.height, c.left, c.top, c.right, c.bottom));
    EXPECT_TRUE(messages.texts.empty());
    // Spare bits are checked as well: for width 21 the loop covers 24 columns.
    const int nBits = 8 * ((c.width + 7) / 8);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < nBits; ++x) {
            // With an empty range such as 0..-1 no pixel qualifies, so the whole page has to stay
            // black.
            const bool white = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
            ASSERT_EQ(!white, Bit(page, c.width, x, y)) << "x " << x << " y " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(BitPositions, EraseRectCaseTest, ::testing::ValuesIn(kRectCases),
                         [](const ::testing::TestParamInfo<RectCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, which limits what the name column of the table
                             // may hold.
                             return std::string(info.param.name);
                         });

TEST(EraseRectTest, ByteValuesOfTheDescribedPositions)
{
    auto page = BlackPage(16, 1);
    EraseRect(page.data(), 16, 1, 7, 0, 8, 0);
    // Clearing columns 7 and 8 takes the lowest bit of the first byte and the highest bit of the
    // second.
    EXPECT_EQ(0xFE, page[0]);
    EXPECT_EQ(0x7F, page[1]);
    page = BlackPage(16, 1);
    EraseRect(page.data(), 16, 1, 3, 0, 10, 0);
    // Clearing columns 3 to 10 leaves columns 0 to 2 in the first byte (0xE0) and 11 to 15 in the
    // second (0x1F).
    EXPECT_EQ(0xE0, page[0]);
    EXPECT_EQ(0x1F, page[1]);
}

// Erasing is idempotent and order does not matter, on a page with a pattern of its own.
TEST(EraseRectTest, TwiceIsOnceInEitherOrder)
{
    std::vector<unsigned char> page(4 * 30);
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<unsigned char>(i * 37 + 11);
    auto once = page;
    // The two rectangles overlap in columns 10 to 20 of row 1, the place where order or repetition
    // could show.
    EraseRect(once.data(), 30, 4, 3, 1, 20, 2);
    EraseRect(once.data(), 30, 4, 10, 0, 28, 1);
    auto twice = page;
    EraseRect(twice.data(), 30, 4, 10, 0, 28, 1);
    EraseRect(twice.data(), 30, 4, 3, 1, 20, 2);
    EraseRect(twice.data(), 30, 4, 3, 1, 20, 2);
    EXPECT_EQ(once, twice);
}

TEST(EraseRectTest, ScratchRowFailureReportsAndLeavesThePage)
{
    auto page = BlackPage(40, 4);
    const auto before = page;
    MessageCapture messages;
    PlatformFailAllocationAfter(1);
    // The rectangle covers all four rows, so an unchanged page proves that nothing is cleared
    // before the scratch row has been obtained.
    EXPECT_EQ(0, EraseRect(page.data(), 40, 4, 2, 0, 30, 3));
    PlatformFailAllocationAfter(-1);
    EXPECT_EQ(std::vector<std::string>{"No Enough Memory"}, messages.texts);
    EXPECT_EQ(before, page);
}

// Two blocks with horizontal and vertical segments: exactly their rectangles become white.
class EraseLinesTest : public ::testing::Test {
  protected:
    // Block 0 has two horizontal lines with three segments and one vertical segment; block 1 has
    // one horizontal segment and two vertical lines with three segments. The order matters to the
    // failure test below, which counts clearings. Some segments overlap where lines meet, such as
    // at the top left corner.
    void SetUp() override
    {
        MakeBlocks(ctx, {{0, 0, 60, 40}, {70, 0, 99, 40}});
        AddHorLine(ctx, 0, {Seg(0, 0, 20, 1), Seg(30, 0, 60, 2)});
        AddHorLine(ctx, 0, {Seg(3, 39, 57, 40)});
        AddVerLine(ctx, 0, {Seg(0, 0, 1, 40)});
        AddHorLine(ctx, 1, {Seg(70, 10, 99, 12)});
        AddVerLine(ctx, 1, {Seg(81, 0, 83, 15), Seg(81, 25, 83, 40)});
        AddVerLine(ctx, 1, {Seg(97, 0, 99, 40)});
    }
    // An ASSERT that fails returns from the test at once, so the injected failure is switched off
    // here as well.
    void TearDown() override { PlatformFailAllocationAfter(-1); }

    // Works out the expected result without EraseLines: true when the pixel lies in a segment of
    // any block. The segment to leave out is recognised by its coordinates, not its address, so a
    // copy can be passed.
    bool InSomeSegment(int x, int y, const LineSegment *pSkip = nullptr) const
    {
        for (int b = 0; b < ctx.n_nBlockNum; ++b) {
            for (int j = 0; j < ctx.n_pnHorLineNum[b]; ++j)
                for (const LineSegment &s : HorLine(ctx, b, j))
                    if (!(pSkip && SameBox(s, *pSkip)) && Inside(s, x, y))
                        return true;
            for (int j = 0; j < ctx.n_pnVerLineNum[b]; ++j)
                for (const LineSegment &s : VerLine(ctx, b, j))
                    if (!(pSkip && SameBox(s, *pSkip)) && Inside(s, x, y))
                        return true;
        }
        return false;
    }
    static bool Inside(const LineSegment &s, int x, int y)
    {
        // Both edges belong to the segment.
        return x >= s.nX1 && x <= s.nX2 && y >= s.nY1 && y <= s.nY2;
    }
    static bool SameBox(const LineSegment &a, const LineSegment &b)
    {
        return a.nX1 == b.nX1 && a.nY1 == b.nY1 && a.nX2 == b.nX2 && a.nY2 == b.nY2;
    }

    CFormAnalyzer ctx;
    // 104 columns are exactly 13 bytes, so there are no spare bits to consider. The segments end
    // at column 99 and row 40, which leaves a margin that must stay black.
    static constexpr int W = 104, H = 45;
};

TEST_F(EraseLinesTest, ClearsExactlyTheSegmentRectangles)
{
    auto page = BlackPage(W, H);
    EXPECT_EQ(1, ctx.EraseLines(page.data(), W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(!InSomeSegment(x, y), Bit(page, W, x, y)) << "x " << x << " y " << y;
}

// The fourth clearing (block 0's vertical segment, after its two horizontal lines) can't get its
// scratch row: it reports once and stays on the page; every other segment is erased.
TEST_F(EraseLinesTest, AFailedClearingIsSkippedAndTheWalkGoesOn)
{
    auto page = BlackPage(W, H);
    MessageCapture messages;
    // Each clearing asks for one scratch row, so the count follows the segments: three horizontal
    // ones, then the vertical one at columns 0 to 1.
    PlatformFailAllocationAfter(4);
    EXPECT_EQ(1, ctx.EraseLines(page.data(), W, H));
    PlatformFailAllocationAfter(-1);
    EXPECT_EQ(std::vector<std::string>{"No Enough Memory"}, messages.texts);
    // Pixels that the kept segment shares with other segments still turn white. Its top two rows,
    // for instance, also belong to the first horizontal segment, and InSomeSegment still finds
    // them there.
    const LineSegment kept = VerLine(ctx, 0, 0)[0];
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_EQ(!InSomeSegment(x, y, &kept), Bit(page, W, x, y)) << "x " << x << " y " << y;
}

TEST_F(EraseLinesTest, NoBlockChangesNothing)
{
    // With the line tables gone the walk has nothing to visit, which still counts as success.
    ctx.FreeLines();
    auto page = BlackPage(W, H);
    EXPECT_EQ(1, ctx.EraseLines(page.data(), W, H));
    EXPECT_EQ(BlackPage(W, H), page);
}

} // namespace
