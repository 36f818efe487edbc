// Block selection and line extraction on drawn pages, after component extraction: the rulings of
// a form become one block whose lines lie where they were drawn, and the writing does not count.
#include <gtest/gtest.h>

#include <vector>

#include "context/FormAnalyzer.h"
#include "support/FormPages.h"
#include "support/LineTables.h"
#include "support/TestPage.h"

namespace {

// Runs the stages up to line extraction; returns the result of the last one.
int ExtractPageLines(CFormAnalyzer &ctx, const TestPage &page, int nResolution = 11811)
{
    EXPECT_EQ(1, LoadPage(ctx, page, nResolution));
    EXPECT_EQ(1, ctx.ExtractComponents());
    EXPECT_EQ(1, ctx.SelectBlocks());
    return ctx.ExtractLines();
}

// A 3 x 2 grid of 3-pixel rules, a glyph-like blob in one cell and specks around it.
TEST(PageLinesTest, GridOfRulesWithWritingInside)
{
    TestPage page(800, 600);
    DrawGrid(page, {100, 300, 500, 700}, {100, 250, 400}, 3);
    page.FillRect(150, 150, 170, 175); // writing in the first cell: dense, too small
    page.FrameRect(320, 130, 340, 160, 2);
    page.Set(600, 500);            // a speck: removed
    page.FillRect(40, 40, 41, 40); // two pixels outside the table: a thin candidate

    CFormAnalyzer ctx;
    ASSERT_EQ(1, ExtractPageLines(ctx, page));
    ASSERT_EQ(1, ctx.n_nBlockNum);
    // The block spans the grid and the two-pixel stroke that joined it; the writing stayed
    // apart and the speck is gone.
    EXPECT_EQ(40, ctx.n_pComps[0].nLeft);
    EXPECT_EQ(40, ctx.n_pComps[0].nTop);
    EXPECT_EQ(702, ctx.n_pComps[0].nRight);
    EXPECT_EQ(402, ctx.n_pComps[0].nBottom);
    EXPECT_EQ(3, ctx.n_nCompNum);

    const int rows[] = {100, 250, 400};
    ASSERT_EQ(3, ctx.n_pnHorLineNum[0]);
    for (int j = 0; j < 3; ++j) {
        const auto line = HorLine(ctx, 0, j);
        ASSERT_EQ(1u, line.size()) << j;
        EXPECT_EQ(100, line[0].nX1);
        EXPECT_EQ(702, line[0].nX2);
        EXPECT_EQ(rows[j], line[0].nY1);
        EXPECT_EQ(rows[j] + 2, line[0].nY2);
        EXPECT_EQ(14, line[0].nLineWidth);
    }
    const int cols[] = {100, 300, 500, 700};
    ASSERT_EQ(4, ctx.n_pnVerLineNum[0]);
    for (int j = 0; j < 4; ++j) {
        const auto line = VerLine(ctx, 0, j);
        ASSERT_EQ(1u, line.size()) << j;
        EXPECT_EQ(cols[j], line[0].nX1);
        EXPECT_EQ(cols[j] + 2, line[0].nX2);
        EXPECT_EQ(100, line[0].nY1);
        EXPECT_EQ(402, line[0].nY2);
    }
}

// A whole A4 form at 300 dpi with paragraphs and writing in the cells: one block, a horizontal
// line at every drawn row (the double rule under the header as a line of its own) and a vertical
// line at every drawn column. Thin strokes of the writing are candidates too and join the block,
// so a vertical line may also pick up short pieces of writing in its columns (later stages weed
// them out); its long segment is the drawn rule.
TEST(PageLinesTest, GeneratedFormPage)
{
    FormPageOptions options;
    FormPageLayout layout;
    const TestPage page = MakeFormPage(options, &layout);
    CFormAnalyzer ctx;
    ASSERT_EQ(1, ExtractPageLines(ctx, page, PixelsPerMetre(300)));
    ASSERT_EQ(1, ctx.n_nBlockNum);

    const int t = layout.thickness;
    ASSERT_EQ(static_cast<int>(layout.cols.size()), ctx.n_pnVerLineNum[0]);
    for (size_t j = 0; j < layout.cols.size(); ++j) {
        int nRules = 0;
        for (const LineSegment &s : VerLine(ctx, 0, static_cast<int>(j))) {
            EXPECT_EQ(layout.cols[j], s.nX1) << j;
            EXPECT_EQ(layout.cols[j] + t - 1, s.nX2) << j;
            if (s.nY2 - s.nY1 + 1 < ctx.n_nFourMM)
                continue;
            ++nRules;
            EXPECT_EQ(layout.rows.front(), s.nY1) << j;
            EXPECT_EQ(layout.rows.back() + t - 1, s.nY2) << j;
        }
        EXPECT_EQ(1, nRules) << j;
    }

    std::vector<int> rows(layout.rows.begin(), layout.rows.end());
    rows.insert(rows.begin() + 2, layout.rows[1] + t + MillimetresToPixels(0.4, 300));
    ASSERT_EQ(static_cast<int>(rows.size()), ctx.n_pnHorLineNum[0]);
    for (size_t j = 0; j < rows.size(); ++j) {
        const auto line = HorLine(ctx, 0, static_cast<int>(j));
        ASSERT_EQ(1u, line.size()) << j;
        EXPECT_EQ(rows[j], line[0].nY1) << j;
        EXPECT_EQ(rows[j] + t - 1, line[0].nY2) << j;
        EXPECT_EQ(layout.cols.front(), line[0].nX1) << j;
        EXPECT_EQ(layout.cols.back() + t - 1, line[0].nX2) << j;
    }
}

} // namespace
