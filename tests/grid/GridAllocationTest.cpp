// Exhausted memory in the cross point and cell stages: every allocation is made to fail in turn;
// each failure reports its own text, stops the stage with 0 and leaves tables that the context's
// destructor releases without a leak or a double release.
#include <string>

#include <gtest/gtest.h>

#include "grid/GridFixtures.h"
#include "platform/Platform.h"
#include "support/Messages.h"

namespace {
// Block 0 a frame of two horizontal and two vertical lines (one cell), block 1 a lone corner.
void MakeTwoBlocks(CFormAnalyzer &ctx)
{
    ASSERT_EQ(LoadPage(ctx, TestPage(400, 400)), 1);
    MakeBlocks(ctx, {{50, 50, 350, 350}, {50, 50, 350, 350}});
    AddGrid(ctx, 0, {100, 300}, {100, 300});
    AddHorLine(ctx, 1, {HSeg(100, 200, 100)});
    AddVerLine(ctx, 1, {VSeg(100, 100, 200)});
}

// The allocations of one cell table for these two blocks, in the order they are made.
std::vector<std::string> CellTableTexts(const std::string &kind)
{
    const std::string p = "Not enough memory!--n_ppp" + kind;
    const std::string rows = p + "Cells[i]", row = p + "Cell[i][j]", counts = p + "CellNum[i]";
    const std::string top = p + "Cells", topCounts = "Not enough memory!--n_ppn" + kind + "CellNum";
    // Both tables, then per block: its row pointers, each row, its counts.
    return {top, topCounts, rows, row, row, counts, rows, row, counts};
}

const std::vector<std::string> kCrossPointTexts = {
    "Not enough memory!--n_pppCrossPoints",       "Not enough memory!--n_pppCrossPoints[i]",
    "Not enough memory!--n_pppCrossPoints[i][j]", "Not enough memory!--n_pppCrossPoints[i][j]",
    "Not enough memory!--n_pppCrossPoints[i]",    "Not enough memory!--n_pppCrossPoints[i][j]"};
} // namespace

TEST(GridAllocation, CornerStageStopsWhenCrossPointsFail)
{
    for (size_t n = 1; n <= kCrossPointTexts.size() + 1; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        CFormAnalyzer ctx;
        MakeTwoBlocks(ctx);
        MessageCapture messages;
        PlatformFailAllocationAfter(static_cast<long>(n));
        const int result = ctx.ExtendCornerLines();
        PlatformFailAllocationAfter(-1);
        if (n > kCrossPointTexts.size()) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(messages.texts.empty());
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(messages.texts, std::vector<std::string>{kCrossPointTexts[n - 1]});
        }
        // The stage leaves no table behind, whether it finished or not.
        EXPECT_EQ(ctx.n_pppCrossPoints, nullptr);
    }
}

TEST(GridAllocation, CellStageStopsAtEachFailedAllocation)
{
    std::vector<std::string> texts = kCrossPointTexts;
    for (const char *kind : {"Real", "RTF"}) {
        const std::vector<std::string> more = CellTableTexts(kind);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    for (size_t n = 1; n <= texts.size() + 1; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        CFormAnalyzer ctx;
        MakeTwoBlocks(ctx);
        MessageCapture messages;
        PlatformFailAllocationAfter(static_cast<long>(n));
        const int result = ctx.BuildCells();
        PlatformFailAllocationAfter(-1);
        if (n > texts.size()) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_EQ(ctx.n_ppnRTFCellNum[0][0], 1);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(messages.texts, std::vector<std::string>{texts[n - 1]});
        }
    }
}
