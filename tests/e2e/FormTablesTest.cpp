// Every table of a page: separate tables apart, stray rules left alone, the one-block analysis
// unchanged beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "interface/PageTables.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/TestPage.h"

namespace {
// 11811 pixels per metre is 300 dpi (11811 * 0.0254 = 300), so the gaps drawn below can be read as
// millimetres at about 11.8 px each.
const int RES_300 = 11811;

// Frees in the destructor, so a failed ASSERT, which returns from the test at once, still releases
// the tables. A p that is still null is accepted by FreeFormTables.
struct TablesGuard {
    FormTables *p = nullptr;
    ~TablesGuard() { FreeFormTables(&p); }
};

// Every row must hold exactly nCols cells, so a cell spanning two columns would fail here even
// with the right column total.
void ExpectGrid(const FormStructure &form, int nRows, int nCols)
{
    EXPECT_EQ(form.nRowNum, nRows);
    EXPECT_EQ(form.nColNum, nCols);
    for (int r = 0; r < form.nRowNum; ++r)
        EXPECT_EQ(form.pnCellNum[r], nCols) << "row " << r;
}

// The row and cell counts are asserted before the bytes are compared, because they bound the reads
// from b. A failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSameRecord(const FormStructure &a, const FormStructure &b)
{
    ASSERT_EQ(a.nRowNum, b.nRowNum);
    ASSERT_EQ(a.nColNum, b.nColNum);
    for (int r = 0; r < a.nRowNum; ++r) {
        ASSERT_EQ(a.pnCellNum[r], b.pnCellNum[r]);
        EXPECT_EQ(std::memcmp(a.ppCells[r], b.ppCells[r], a.pnCellNum[r] * sizeof(CellRecord)), 0)
            << "row " << r;
    }
}

// Three tables: two side by side at the top (the right one slightly higher), one below.
TestPage ThreeTables()
{
    TestPage page(1400, 1000);
    // Positions are those of the rules, so n of them give n - 1 cells: four columns of rules and
    // three rows of rules make 2 rows by 3 columns.
    DrawGrid(page, {750, 950, 1150, 1350}, {100, 200, 300}, 3);
    DrawGrid(page, {100, 300, 500}, {120, 220, 320, 420}, 3);
    DrawGrid(page, {100, 400, 700, 1000, 1300}, {600, 700, 800, 900}, 3);
    return page;
}

TEST(FormTables, FindsEveryTableInReadingOrder)
{
    TestPage page = ThreeTables();
    TablesGuard tables;
    ASSERT_EQ(GetFormTables(page.data(), page.width, page.height, RES_300, &tables.p), 1);
    ASSERT_EQ(tables.p->nTableNum, 3);
    // The right-hand table comes first: its top rule is at row 100, the left one's at row 120.
    ExpectGrid(tables.p->pTables[0], 2, 3);
    ExpectGrid(tables.p->pTables[1], 3, 2);
    ExpectGrid(tables.p->pTables[2], 3, 4);
    EXPECT_EQ(tables.p->pBoxes[0].nLeft, 750);
    EXPECT_EQ(tables.p->pBoxes[0].nTop, 100);
    EXPECT_EQ(tables.p->pBoxes[1].nLeft, 100);
    EXPECT_EQ(tables.p->pBoxes[2].nTop, 600);
    // The last rule starts at row 900 and is 3 px thick, so the box ends at 902.
    EXPECT_EQ(tables.p->pBoxes[2].nBottom, 902);
    // Each table's cells lie inside its own box.
    for (int t = 0; t < 3; ++t) {
        const FormStructure &f = tables.p->pTables[t];
        const FormRect &box = tables.p->pBoxes[t];
        for (int r = 0; r < f.nRowNum; ++r)
            for (int c = 0; c < f.pnCellNum[r]; ++c) {
                const CellRecord &k = f.ppCells[r][c];
                // The comparison is strict because a cell starts past the border stroke, while the
                // box includes that stroke.
                EXPECT_GT(k.nLeft, box.nLeft);
                EXPECT_LT(k.nRight, box.nRight);
                EXPECT_GT(k.nTop, box.nTop);
                EXPECT_LT(k.nBottom, box.nBottom);
            }
    }
    // Every ruling was erased.
    EXPECT_EQ(page.CountBlack(), 0);
}

TEST(FormTables, AStrayRuleBelongsToNoTableAndStaysOnThePage)
{
    TestPage page(1200, 900);
    page.HLine(100, 1100, 60, 3);
    DrawGrid(page, {100, 300, 500, 700}, {200, 300, 400}, 3);
    page.FillRect(150, 250, 180, 270); // writing in a cell
    TablesGuard tables;
    ASSERT_EQ(GetFormTables(page.data(), page.width, page.height, RES_300, &tables.p), 1);
    ASSERT_EQ(tables.p->nTableNum, 1);
    ExpectGrid(tables.p->pTables[0], 2, 3);
    // Columns 100..1100 inclusive are 1001 pixels, over the three rows 60..62.
    EXPECT_EQ(page.CountBlack(100, 60, 1100, 62), 1001 * 3);
    // Beyond the stray rule only the writing is left: columns 150..180 by rows 250..270, 31 * 21
    // pixels.
    EXPECT_EQ(page.CountBlack(), 1001 * 3 + 31 * 21);
    // The retained page is the erased one, rule included.
    const CellRecord &k = tables.p->pTables[0].ppCells[0][0];
    FormRect rect{k.nLeft, k.nTop, k.nRight, k.nBottom};
    unsigned char *pCell = nullptr;
    ASSERT_EQ(FormCellExtract(&pCell, &rect), 1);
    // The row size is taken from rect after the call, which receives it by address; RetainedPage
    // in the structure tests reads it in the same order.
    const int bytes = (rect.nRight - rect.nLeft + 1) / 8;
    int black = 0;
    for (int i = 0; i < bytes * (rect.nBottom - rect.nTop + 1); ++i)
        black += __builtin_popcount(pCell[i]);
    EXPECT_EQ(black, 31 * 21);
}

TEST(FormTables, TablesWithinOneMillimetreAreOneBlock)
{
    TestPage page(1000, 500);
    DrawGrid(page, {100, 250, 400}, {100, 200, 300}, 3);
    // The first grid's last rule covers columns 400..402 and this one starts at 410, leaving 7
    // white columns, less than the 11 px of a millimetre.
    DrawGrid(page, {410, 560, 710}, {100, 200, 300}, 3);
    TablesGuard tables;
    ASSERT_EQ(GetFormTables(page.data(), page.width, page.height, RES_300, &tables.p), 1);
    EXPECT_EQ(tables.p->nTableNum, 1);
}

TEST(FormTables, APageWithoutTablesIsLeftUnchanged)
{
    TestPage page(600, 400);
    page.HLine(50, 550, 100, 3); // a rule, but no table
    page.FillRect(100, 200, 120, 230);
    const std::vector<unsigned char> before = page.bits;
    // Starts as a non-null dummy, so the null check below proves that the failing call itself
    // resets the pointer.
    FormTables *pTables = reinterpret_cast<FormTables *>(0x1);
    EXPECT_EQ(GetFormTables(page.data(), page.width, page.height, RES_300, &pTables), 0);
    EXPECT_EQ(pTables, nullptr);
    EXPECT_EQ(page.bits, before);
    // Freeing must report 1 both for a null record and for a null address, so callers can free
    // after a failed call without testing.
    EXPECT_EQ(FreeFormTables(&pTables), 1);
    EXPECT_EQ(FreeFormTables(nullptr), 1);
}

// The one-block analysis is untouched by the tables analysis: GetFormStructure and the internal
// single-block entry give the same record, field for field, on every page.
TEST(FormTables, TheOneBlockAnalysisIsUnchanged)
{
    std::vector<TestPage> pages = {ThreeTables(), MakeFormPage(FormPageOptions{})};
    TestPage stray(1200, 900);
    stray.HLine(100, 1100, 60, 3);
    DrawGrid(stray, {100, 300, 500, 700}, {200, 300, 400}, 3);
    pages.push_back(stray);
    for (const TestPage &original : pages) {
        // Each analysis gets its own copy, since a successful call erases the rulings from the
        // page it is given.
        TestPage a = original, b = original;
        FormStructure *pForm = nullptr;
        FormTables *pTables = nullptr;
        const int ra = GetFormStructure(a.data(), a.width, a.height, RES_300, &pForm);
        // The first 1 after the resolution asks for the single-block analysis, which yields one
        // table even on the page with three; the next test passes 0 there and gets them all.
        const int rb = AnalyzePageTables(b.data(), b.width, b.height, RES_300, 1, 1, &pTables);
        ASSERT_EQ(ra, rb);
        // When both calls return 0 there is no record to compare, and pTables must not be
        // dereferenced.
        if (ra) {
            ASSERT_EQ(pTables->nTableNum, 1);
            ExpectSameRecord(*pForm, pTables->pTables[0]);
            EXPECT_EQ(a.bits, b.bits);
        }
        FreeFormStructure(&pForm);
        FreeFormTables(&pTables);
    }
}

TEST(FormTables, TheInternalEntryGivesWhatTheExportedOneGives)
{
    TestPage a = ThreeTables(), b = ThreeTables();
    TablesGuard exported, internal;
    ASSERT_EQ(GetFormTables(a.data(), a.width, a.height, RES_300, &exported.p), 1);
    ASSERT_EQ(AnalyzePageTables(b.data(), b.width, b.height, RES_300, 0, 1, &internal.p), 1);
    // Equal counts come first, because the loop indexes both results by the exported one's count.
    ASSERT_EQ(exported.p->nTableNum, internal.p->nTableNum);
    for (int t = 0; t < exported.p->nTableNum; ++t) {
        ExpectSameRecord(exported.p->pTables[t], internal.p->pTables[t]);
        EXPECT_EQ(std::memcmp(&exported.p->pBoxes[t], &internal.p->pBoxes[t], sizeof(FormRect)), 0);
    }
    EXPECT_EQ(a.bits, b.bits);
}
} // namespace
