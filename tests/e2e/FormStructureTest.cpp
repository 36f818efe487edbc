// The whole analysis on drawn pages: the table found, the lines erased, the cells cut out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ostrane.h"
#include "support/FormPages.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
// Pixels per metre: 300 / 0.0254 = 11811.
const int RES_300 = 11811;

// A 3 x 4 grid of 3-pixel rules at 300 dpi with some writing in two of its cells.
struct GridPage {
    // First pixel of each rule, so a rule at 100 covers 100..102. Five verticals and four
    // horizontals enclose the 4 columns and 3 rows. Both vectors are declared before the
    // constructor body draws from them.
    std::vector<int> xs{100, 300, 500, 700, 900};
    std::vector<int> ys{100, 250, 400, 550};
    TestPage page{1000, 700};
    GridPage()
    {
        DrawGrid(page, xs, ys, 3);
        page.FillRect(150, 150, 200, 200); // a blot in cell (0, 0)
        page.FillRect(520, 420, 560, 430); // a stroke in cell (2, 2)
    }
};

// Releases the record when the test leaves its scope, including the early return of a failed
// ASSERT. If the call made no record, p is still null, which FreeFormStructure accepts.
struct FormGuard {
    FormStructure *p = nullptr;
    ~FormGuard() { FreeFormStructure(&p); }
};

TEST(FormStructure, FindsTheRowsColumnsAndCellsOfAGrid)
{
    GridPage g;
    FormGuard form;
    ASSERT_EQ(GetFormStructure(g.page.data(), g.page.width, g.page.height, RES_300, &form.p), 1);
    ASSERT_NE(form.p, nullptr);
    EXPECT_EQ(form.p->nRowNum, 3);
    EXPECT_EQ(form.p->nColNum, 4);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(form.p->pnCellNum[r], 4) << "row " << r;
        for (int c = 0; c < 4; ++c) {
            const CellRecord &k = form.p->ppCells[r][c];
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            // Lines are numbered from 0 at the left and top borders, so in a grid without spans a
            // cell's bounding lines are its own index and the next one.
            EXPECT_EQ(k.nLeftLine, c);
            EXPECT_EQ(k.nRightLine, c + 1);
            EXPECT_EQ(k.nTopLine, r);
            EXPECT_EQ(k.nBottomLine, r + 1);
            // The inner rectangle lies just inside the 3-pixel rules.
            EXPECT_EQ(k.nLeft, g.xs[c] + 3);
            // The next rule starts at xs[c + 1], so the cell ends one pixel before it: cell (0, 0)
            // spans columns 103..299 and rows 103..249.
            EXPECT_EQ(k.nRight, g.xs[c + 1] - 1);
            EXPECT_EQ(k.nTop, g.ys[r] + 3);
            EXPECT_EQ(k.nBottom, g.ys[r + 1] - 1);
            EXPECT_EQ(k.nFirstPiece, 1);
            EXPECT_EQ(k.nDiagonal, 0);
            for (int rule : {k.nLeftRule, k.nTopRule, k.nRightRule, k.nBottomRule})
                EXPECT_TRUE(rule == LINE_SINGLE || rule == LINE_NONE) << rule;
        }
    }
}

TEST(FormStructure, ErasesTheRulesAndKeepsTheWriting)
{
    GridPage g;
    FormGuard form;
    ASSERT_EQ(GetFormStructure(g.page.data(), g.page.width, g.page.height, RES_300, &form.p), 1);
    for (int y : g.ys)
        EXPECT_EQ(g.page.CountBlack(g.xs.front(), y, g.xs.back() + 2, y + 2), 0) << y;
    for (int x : g.xs)
        EXPECT_EQ(g.page.CountBlack(x, g.ys.front(), x + 2, g.ys.back() + 2), 0) << x;
    EXPECT_EQ(g.page.CountBlack(150, 150, 200, 200), 51 * 51);
    EXPECT_EQ(g.page.CountBlack(520, 420, 560, 430), 41 * 11);
    // The total closes the gap left by the checks above: 2601 + 451 black pixels are the two
    // pieces of writing, so nothing else remains anywhere on the page.
    EXPECT_EQ(g.page.CountBlack(), 51 * 51 + 41 * 11);
}

TEST(FormStructure, CutsCellsOutOfTheErasedPage)
{
    GridPage g;
    FormGuard form;
    ASSERT_EQ(GetFormStructure(g.page.data(), g.page.width, g.page.height, RES_300, &form.p), 1);
    const CellRecord &k = form.p->ppCells[0][0];
    // A separate copy, because the call receives the rectangle by address and the test reads it
    // back as the area really cut; k keeps the cell's own bounds for comparison.
    FormRect rect{k.nLeft, k.nTop, k.nRight, k.nBottom};
    unsigned char *pCell = nullptr;
    ASSERT_EQ(FormCellExtract(&pCell, &rect), 1);
    // Taken from the rectangle after the call: the cut is packed 8 pixels to a byte, leftmost
    // pixel in the highest bit, with no padding between rows.
    const int bytes = (rect.nRight - rect.nLeft + 1) / 8;
    int black = 0;
    for (int y = 0; y <= rect.nBottom - rect.nTop; ++y)
        for (int x = 0; x < bytes * 8; ++x) {
            const bool bit = pCell[y * bytes + x / 8] & (0x80 >> (x % 8));
            const int px = rect.nLeft + x, py = rect.nTop + y;
            // The cut may hold columns beyond the cell to fill whole bytes; those must come out
            // white whatever the page has there.
            const bool inside = px >= k.nLeft && px <= k.nRight;
            EXPECT_EQ(bit, inside && g.page.Get(px, py)) << px << "," << py;
            black += bit;
        }
    EXPECT_EQ(black, 51 * 51);
}

TEST(FormStructure, APageWithoutATableIsLeftUnchanged)
{
    TestPage page(800, 600);
    page.FillRect(100, 100, 130, 130);
    page.FillRect(300, 200, 320, 260);
    const std::vector<unsigned char> before = page.bits;
    // A non-null start value that is never dereferenced: it proves that the failing call itself
    // sets the pointer to null.
    FormStructure *pForm = reinterpret_cast<FormStructure *>(0x1);
    EXPECT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &pForm), 0);
    EXPECT_EQ(pForm, nullptr);
    EXPECT_EQ(page.bits, before);
    EXPECT_EQ(FreeFormStructure(&pForm), 1);
}

TEST(FormStructure, EachCallMakesItsOwnRecord)
{
    GridPage a, b;
    // Plain pointers instead of FormGuard, since the test needs to free the second record while
    // the first is still in use.
    FormStructure *pFirst = nullptr, *pSecond = nullptr;
    ASSERT_EQ(GetFormStructure(a.page.data(), a.page.width, a.page.height, RES_300, &pFirst), 1);
    ASSERT_EQ(GetFormStructure(b.page.data(), b.page.width, b.page.height, RES_300, &pSecond), 1);
    EXPECT_NE(pFirst, pSecond);
    FreeFormStructure(&pSecond);
    EXPECT_EQ(pSecond, nullptr);
    // The first record is still whole.
    EXPECT_EQ(pFirst->nRowNum, 3);
    EXPECT_EQ(pFirst->ppCells[2][3].nRightLine, 4);
    FreeFormStructure(&pFirst);
}

TEST(FormStructure, ASpanningCellAndADiagonal)
{
    TestPage page(1000, 700);
    const std::vector<int> xs{100, 300, 500, 700};
    const std::vector<int> ys{100, 250, 400, 550};
    DrawGrid(page, xs, ys, 3);
    // Take out the rule between columns 1 and 2 in row 1: that cell spans two columns.
    for (int y = 253; y < 400; ++y)
        for (int x = 500; x < 503; ++x)
            page.Clear(x, y);
    // A stroke across the top-left cell, from corner to corner.
    page.Line(104, 104, 298, 248, 3);
    FormGuard form;
    ASSERT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &form.p), 1);
    ASSERT_EQ(form.p->nRowNum, 3);
    ASSERT_EQ(form.p->nColNum, 3);
    EXPECT_EQ(form.p->ppCells[0][0].nDiagonal, 1);
    ASSERT_EQ(form.p->pnCellNum[1], 2);
    EXPECT_EQ(form.p->ppCells[1][1].nLeftLine, 1);
    EXPECT_EQ(form.p->ppCells[1][1].nRightLine, 3);
    EXPECT_EQ(form.p->pnCellNum[0], 3);
    EXPECT_EQ(form.p->pnCellNum[2], 3);
}

TEST(FormStructure, AGeneratedFormWithWriting)
{
    FormPageLayout layout;
    TestPage page = MakeFormPage(FormPageOptions{}, &layout);
    FormGuard form;
    // Has to exist before the call to catch what the analysis reports; a successful run on this
    // page reports nothing.
    MessageCapture messages;
    ASSERT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &form.p), 1);
    EXPECT_TRUE(messages.texts.empty());
    // The double rule under the header is one line, so the rows are those of the drawn rules.
    EXPECT_EQ(form.p->nRowNum, static_cast<int>(layout.rows.size()) - 1);
    // The layout lists the rules, and n rules enclose n - 1 columns; the same holds for the rows
    // above.
    EXPECT_EQ(form.p->nColNum, static_cast<int>(layout.cols.size()) - 1);
    for (int r = 0; r < form.p->nRowNum; ++r)
        EXPECT_EQ(form.p->pnCellNum[r], form.p->nColNum) << "row " << r;
    EXPECT_EQ(form.p->ppCells[0][0].nBottomRule, LINE_DOUBLE);
}

TEST(FormSkew, MeasuresTheSlopeOfAGeneratedForm)
{
    struct Case {
        double slope;
    };
    for (Case c : {Case{0.0}, Case{0.01}, Case{-0.015}}) {
        FormPageOptions options;
        options.slope = c.slope;
        const TestPage page = MakeFormPage(options);
        int nScale = 0, nSkew = 0;
        ASSERT_EQ(GetFormSkew(page.data(), page.width, page.height, RES_300, &nScale, &nSkew), 1);
        // The skew is a fraction with nScale as its denominator: slope 0.01 is expected as 20 over
        // 2000 and -0.015 as -30, sign included. The tolerance of 3 amounts to 0.0015 in slope.
        EXPECT_EQ(nScale, 2000);
        EXPECT_NEAR(nSkew, c.slope * 2000, 3) << c.slope;
    }
}
} // namespace
