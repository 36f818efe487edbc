// Block selection at 300 dpi (4 mm = 47 px, 1 mm = 11 px): which shapes become candidates, how the
// candidates gather at the front and merge into component 0, and the row counts behind the
// density test.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ComponentTables.h"
#include "context/FormAnalyzer.h"
#include "support/Messages.h"

namespace {

Shape Solid(int left, int top, int w, int h)
{
    return {{left, top, left + w - 1, top + h - 1}};
}

struct CandidateCase {
    const char *name;
    Shape shape;
    int nBlocks; // 1 when the shape is a candidate
    int nCompsLeft;
};

void PrintTo(const CandidateCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each shape alone in the table; its box starts at (20, 30).
const CandidateCase kCandidateCases[] = {
    {"SinglePixelIsDeleted", Solid(20, 30, 1, 1), 0, 0},
    {"OneByTwoIsThin", Solid(20, 30, 1, 2), 1, 1},
    {"SolidLongerThan16mm", Solid(20, 30, 189, 300), 1, 1},
    {"Solid188SquareIsNot", Solid(20, 30, 188, 188), 0, 1},
    {"FiveByTenIsThin", Solid(20, 30, 5, 10), 1, 1},
    {"SixByElevenIsNot", Solid(20, 30, 6, 11), 0, 1},
    {"TenByThirtyIsElongated", Solid(20, 30, 10, 30), 1, 1},
    {"ElevenByThirtyThreeIsNot", Solid(20, 30, 11, 33), 0, 1},
    {"SparseFrame", Frame(20, 30, 119, 129, 2), 1, 1},
    {"FilledSquareIsDense", Solid(20, 30, 100, 100), 0, 1},
    {"BarOneMillimetreHighPasses", Solid(20, 30, 100, 11), 1, 1},
    {"BarTwelveHighIsDense", Solid(20, 30, 100, 12), 0, 1},
    {"VerticalBarTwelveWideIsDense", Solid(20, 30, 12, 100), 0, 1},
};

class CandidateTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidateTest, DecidesAsExpected)
{
    CFormAnalyzer ctx;
    SetComponents(ctx, {GetParam().shape});
    const int nPixels = ComponentPixels(ctx, 0);
    EXPECT_EQ(1, ctx.SelectBlocks());
    EXPECT_EQ(GetParam().nBlocks, ctx.n_nBlockNum);
    ASSERT_EQ(GetParam().nCompsLeft, ctx.n_nCompNum);
    if (ctx.n_nCompNum) {
        // Candidate or not, the component is left as it was.
        EXPECT_EQ(20, ctx.n_pComps[0].nLeft);
        EXPECT_EQ(30, ctx.n_pComps[0].nTop);
        EXPECT_EQ(nPixels, ComponentPixels(ctx, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(At300Dpi, CandidateTest, ::testing::ValuesIn(kCandidateCases),
                         [](const ::testing::TestParamInfo<CandidateCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(VerifyBlockRectTest, FrameDensityAroundOneTenth)
{
    CFormAnalyzer ctx;
    // 100 x 100 with 2-pixel lines: 784 black pixels, a tenth of the box is 1000.
    SetComponents(ctx, {Frame(0, 0, 99, 99, 2)});
    ASSERT_EQ(784, ComponentPixels(ctx, 0));
    EXPECT_EQ(1, ctx.VerifyBlockRect(0));
    // 3-pixel lines: 1164 black pixels, above the tenth.
    SetComponents(ctx, {Frame(0, 0, 99, 99, 3)});
    EXPECT_EQ(0, ctx.VerifyBlockRect(0));
    // A 50 x 20 box with 100 black pixels is exactly a tenth and passes; one more pixel fails.
    SetComponents(ctx, {{{0, 0, 49, 0}, {0, 19, 49, 19}}});
    ASSERT_EQ(100, ComponentPixels(ctx, 0));
    EXPECT_EQ(1, ctx.VerifyBlockRect(0));
    SetComponents(ctx, {{{0, 0, 49, 0}, {0, 19, 49, 19}, {10, 10, 10, 10}}});
    EXPECT_EQ(0, ctx.VerifyBlockRect(0));
}

// Taller than the row buffer: counted in bands, nothing written past the buffer.
TEST(VerifyBlockRectTest, ShapeTallerThanTheRowBuffer)
{
    CFormAnalyzer ctx;
    SetComponents(ctx, {Frame(0, 0, 99, 4499, 2)});
    EXPECT_EQ(1, ctx.VerifyBlockRect(0));
    SetComponents(ctx, {Solid(0, 0, 30, 4500)});
    EXPECT_EQ(0, ctx.VerifyBlockRect(0));
}

TEST(CountComponentRowsTest, ClipsRunsToTheRectangle)
{
    const CompRun runs[] = {{0, 9, 5}, {20, 29, 5}, {5, 25, 6}, {0, 3, 7}, {40, 50, 7}, {0, 99, 9}};
    ComponentRecord comp = {0, 99, 5, 9, 6, 0};
    int counts[5] = {-1, -1, -1, -1, -1};
    EXPECT_EQ(1, CountComponentRows(runs, comp, {0, 5, 99, 9}, counts));
    EXPECT_EQ((std::vector<int>{20, 21, 15, 0, 100}), std::vector<int>(counts, counts + 5));

    // Columns 8 .. 22 of rows 5 .. 7.
    EXPECT_EQ(1, CountComponentRows(runs, comp, {8, 5, 22, 7}, counts));
    EXPECT_EQ((std::vector<int>{2 + 3, 15, 0}), std::vector<int>(counts, counts + 3));
}

// Rulings of 300 x 2 at places 4, 9 and 17 of twenty components; the others are 20 x 20 squares.
TEST(SelectBlocksTest, CandidatesGatherAndMergeIntoComponentZero)
{
    CFormAnalyzer ctx;
    std::vector<Shape> shapes;
    for (int i = 0; i < 20; ++i) {
        const bool ruling = i == 4 || i == 9 || i == 17;
        shapes.push_back(ruling ? Solid(1000 + i, 10 * i, 300, 2) : Solid(i, 100 + 30 * i, 20, 20));
    }
    SetComponents(ctx, shapes);
    const CompRun firstRun9 = ctx.n_ppCompRuns[9][0];
    const CompRun firstRun17 = ctx.n_ppCompRuns[17][0];

    EXPECT_EQ(1, ctx.SelectBlocks());
    EXPECT_EQ(1, ctx.n_nBlockNum);
    ASSERT_EQ(18, ctx.n_nCompNum);

    const ComponentRecord &block = ctx.n_pComps[0];
    EXPECT_EQ(1004, block.nLeft);
    EXPECT_EQ(40, block.nTop);
    EXPECT_EQ(1017 + 299, block.nRight);
    EXPECT_EQ(171, block.nBottom);
    ASSERT_EQ(6, block.nRunNum);
    // Runs appended in merge order: place 4's own, then 9's, then 17's.
    EXPECT_EQ(1004, ctx.n_ppCompRuns[0][0].nX1);
    EXPECT_EQ(firstRun9.nX1, ctx.n_ppCompRuns[0][2].nX1);
    EXPECT_EQ(firstRun9.nY, ctx.n_ppCompRuns[0][2].nY);
    EXPECT_EQ(firstRun17.nY, ctx.n_ppCompRuns[0][4].nY);

    // The squares that stood at places 0, 1 and 2 were exchanged with the candidates; the rest
    // keep their relative order.
    const std::vector<int> expected = {3, 0, 5, 6, 7, 8, 1, 10, 11, 12, 13, 14, 15, 16, 2, 18, 19};
    std::vector<int> order;
    for (int i = 1; i < ctx.n_nCompNum; ++i)
        order.push_back(ctx.n_pComps[i].nLeft);
    EXPECT_EQ(expected, order);
}

TEST(SelectBlocksTest, NeighbouringSinglePixelsAreAllDeleted)
{
    CFormAnalyzer ctx;
    SetComponents(ctx,
                  {Solid(0, 0, 1, 1), Solid(5, 0, 1, 1), Solid(0, 10, 300, 2), Solid(9, 20, 1, 1)});
    EXPECT_EQ(1, ctx.SelectBlocks());
    EXPECT_EQ(1, ctx.n_nBlockNum);
    ASSERT_EQ(1, ctx.n_nCompNum);
    EXPECT_EQ(299, ctx.n_pComps[0].nRight);
}

TEST(SelectBlocksTest, NoCandidateLeavesNoBlock)
{
    CFormAnalyzer ctx;
    SetComponents(ctx, {Solid(0, 0, 20, 20), Solid(100, 0, 30, 30)});
    EXPECT_EQ(1, ctx.SelectBlocks());
    EXPECT_EQ(0, ctx.n_nBlockNum);
    EXPECT_EQ(2, ctx.n_nCompNum);
}

// A failed enlargement of the run list: reported, the stage stops, and the table is whole.
TEST(SelectBlocksTest, MergeOutOfMemoryStopsWithTheTableIntact)
{
    CFormAnalyzer ctx;
    SetComponents(ctx, {Solid(0, 0, 300, 2), Solid(0, 10, 20, 20), Solid(0, 50, 2, 300)});
    MessageCapture messages;
    PlatformFailAllocationAfter(1);
    EXPECT_EQ(0, ctx.SelectBlocks());
    PlatformFailAllocationAfter(-1);
    EXPECT_EQ(std::vector<std::string>{"Not enough memory!"}, messages.texts);
    ASSERT_EQ(3, ctx.n_nCompNum);
    EXPECT_EQ(2, ctx.n_pComps[0].nRunNum);
    EXPECT_EQ(600, ComponentPixels(ctx, 0));
    EXPECT_EQ(600, ComponentPixels(ctx, 1));
    EXPECT_EQ(400, ComponentPixels(ctx, 2));
}

} // namespace
