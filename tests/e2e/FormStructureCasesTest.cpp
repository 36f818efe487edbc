// The whole analysis through GetFormStructure on two drawn forms at 300 dpi (4.80001 twips per
// pixel, 4 mm = 47 px): a table with a double outer border, and an open table whose rules run on
// past its last crossing lines, so that grid completion closes it with new border lines. Each
// checks every field of the record, the page after the call (exactly the segment rectangles
// cleared) and failed calls on the same page. The expected records follow from the drawing; the
// figures are worked out in the comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "interface/ModuleState.h"
#include "ostrane.h"
#include "platform/Platform.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
const int RES_300 = 11811;

struct FormGuard {
    FormStructure *p = nullptr;
    ~FormGuard() { FreeFormStructure(&p); }
};

void ExpectCell(const CellRecord &got, const CellRecord &want)
{
    EXPECT_EQ(got.nLeftLine, want.nLeftLine);
    EXPECT_EQ(got.nTopLine, want.nTopLine);
    EXPECT_EQ(got.nRightLine, want.nRightLine);
    EXPECT_EQ(got.nBottomLine, want.nBottomLine);
    EXPECT_EQ(got.nLeft, want.nLeft);
    EXPECT_EQ(got.nTop, want.nTop);
    EXPECT_EQ(got.nRight, want.nRight);
    EXPECT_EQ(got.nBottom, want.nBottom);
    EXPECT_EQ(got.nLeftRule, want.nLeftRule);
    EXPECT_EQ(got.nTopRule, want.nTopRule);
    EXPECT_EQ(got.nRightRule, want.nRightRule);
    EXPECT_EQ(got.nBottomRule, want.nBottomRule);
    EXPECT_EQ(got.nLeftWidth, want.nLeftWidth);
    EXPECT_EQ(got.nTopWidth, want.nTopWidth);
    EXPECT_EQ(got.nRightWidth, want.nRightWidth);
    EXPECT_EQ(got.nBottomWidth, want.nBottomWidth);
    EXPECT_EQ(got.nDiagonal, want.nDiagonal);
    EXPECT_EQ(got.nFirstPiece, want.nFirstPiece);
}

void ExpectForm(const FormStructure &form, int nCols,
                const std::vector<std::vector<CellRecord>> &rows)
{
    ASSERT_EQ(form.nRowNum, static_cast<int>(rows.size()));
    EXPECT_EQ(form.nColNum, nCols);
    for (int r = 0; r < form.nRowNum; ++r) {
        ASSERT_EQ(form.pnCellNum[r], static_cast<int>(rows[r].size())) << "row " << r;
        for (int c = 0; c < form.pnCellNum[r]; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            ExpectCell(form.ppCells[r][c], rows[r][c]);
        }
    }
}

// A grid of single-row, single-column cells: the cell of grid row r and column c lies inside
// the rules at xs[c], xs[c + 1] and ys[r], ys[r + 1]; each rule is given by the first and last
// pixel it covers across itself, its kind and its width.
struct Rule {
    int first, last, kind, width;
};
std::vector<std::vector<CellRecord>> GridCells(const std::vector<Rule> &xs,
                                               const std::vector<Rule> &ys)
{
    std::vector<std::vector<CellRecord>> rows;
    for (size_t r = 0; r + 1 < ys.size(); ++r) {
        rows.emplace_back();
        for (size_t c = 0; c + 1 < xs.size(); ++c) {
            const Rule &l = xs[c], &t = ys[r], &rt = xs[c + 1], &b = ys[r + 1];
            rows.back().push_back(CellRecord{
                static_cast<int>(c), static_cast<int>(r), static_cast<int>(c + 1),
                static_cast<int>(r + 1), l.last + 1, t.last + 1, rt.first - 1, b.first - 1, l.kind,
                t.kind, rt.kind, b.kind, l.width, t.width, rt.width, b.width, 0, 1});
        }
    }
    return rows;
}

void Erase(TestPage &page, int left, int top, int right, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            page.Clear(x, y);
}

// Frames 100..900 x 100..700 and 107..893 x 107..693 (3 px, 4 white pixels between them), inner
// verticals at columns 300, 500, 700 and inner rules at rows 300, 500, all 3 px, from the inner
// frame to the inner frame. Writing in two cells.
TestPage DoubleBorderPage()
{
    TestPage page(1000, 800);
    page.FrameRect(100, 100, 900, 700, 3);
    page.FrameRect(107, 107, 893, 693, 3);
    for (int x : {300, 500, 700})
        page.VLine(x, 110, 690, 3);
    for (int y : {300, 500})
        page.HLine(110, 890, y, 3);
    page.FillRect(350, 350, 400, 380);
    page.FillRect(750, 550, 800, 560);
    return page;
}

TEST(FormStructureCases, ADoubleOuterBorder)
{
    TestPage page = DoubleBorderPage();
    TestPage expected = page;
    FormGuard form;
    MessageCapture messages;
    ASSERT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &form.p), 1);
    EXPECT_TRUE(messages.texts.empty());

    // Each pair of frame strokes is one line of kind 2, banded over both strokes and as wide as
    // the wider stroke: the outer one, 3 * 4.80001 = 14 twips. A run along a rule bridges up to
    // four empty columns, so every rule, and the inner frame's strokes, reaches across both
    // strokes of the frame; its mean thickness counts the 8 white columns there, 3 * 793 / 801
    // = 2 px: 9 twips.
    const Rule left{100, 109, LINE_DOUBLE, 14}, right{891, 900, LINE_DOUBLE, 14};
    const Rule top{100, 109, LINE_DOUBLE, 14}, bottom{691, 700, LINE_DOUBLE, 14};
    const auto inner = [](int at) { return Rule{at, at + 2, LINE_SINGLE, 9}; };
    ExpectForm(*form.p, 4,
               GridCells({left, inner(300), inner(500), inner(700), right},
                         {top, inner(300), inner(500), bottom}));

    // Exactly the segment rectangles are cleared: the bands of the double lines include the
    // white rows and columns between their strokes; the writing stays.
    Erase(expected, 100, 100, 900, 109);
    Erase(expected, 100, 300, 900, 302);
    Erase(expected, 100, 500, 900, 502);
    Erase(expected, 100, 691, 900, 700);
    Erase(expected, 100, 100, 109, 700);
    for (int x : {300, 500, 700})
        Erase(expected, x, 100, x + 2, 700);
    Erase(expected, 891, 100, 900, 700);
    EXPECT_EQ(page.bits, expected.bits);
    EXPECT_EQ(page.CountBlack(), 51 * 31 + 51 * 11);
}

// Rules at rows 100, 250, 400 from column 100 to 850 and verticals at columns 100, 300, 500, 700
// from row 100 to 550, all 3 px: the rules run on 148 px past the last vertical and the verticals
// 148 rows past the last rule, more than 4 mm, with no line there to meet. Writing in one cell, and
// two blots that cross column 850 and row 550 without touching a rule.
TestPage OpenTablePage()
{
    TestPage page(1000, 800);
    for (int y : {100, 250, 400})
        page.HLine(100, 850, y, 3);
    for (int x : {100, 300, 500, 700})
        page.VLine(x, 100, 550, 3);
    page.FillRect(350, 300, 400, 330);
    page.FillRect(840, 300, 860, 320);
    page.FillRect(600, 540, 620, 560);
    return page;
}

// The page as a successful call leaves it: the found rules, and the new border lines at column
// 850 (rows 100..550) and row 550 (columns 100..850), which take the blots' pixels there too.
// bFirstRule = false leaves out the rectangle of the first segment, the rule at row 100.
TestPage OpenTableErased(bool bFirstRule = true)
{
    TestPage page = OpenTablePage();
    for (int y : {100, 250, 400})
        if (y != 100 || bFirstRule)
            Erase(page, 100, y, 850, y + 2);
    Erase(page, 100, 550, 850, 550);
    for (int x : {100, 300, 500, 700})
        Erase(page, x, 100, x + 2, 550);
    Erase(page, 850, 100, 850, 550);
    return page;
}

TEST(FormStructureCases, AnOpenTableGetsNewBorderLines)
{
    TestPage page = OpenTablePage();
    FormGuard form;
    MessageCapture messages;
    ASSERT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &form.p), 1);
    EXPECT_TRUE(messages.texts.empty());

    // Free end resolution leaves the overshoots alone (148 >= 4 mm and no line beyond them), so
    // grid completion counts them and adds a right line and a bottom line. Each is clipped to the
    // block's edge (850 + 4 and 550 + 4 lie outside it): one pixel thick at column 850 and at row
    // 550. They have kind 0 and the width n_nVerThick = n_nHorThick = 9 / 3 + 1 = 4, in pixels;
    // the drawn rules measure 3 * 4.80001 = 14 twips.
    const auto found = [](int at) { return Rule{at, at + 2, LINE_SINGLE, 14}; };
    const Rule newRight{850, 850, LINE_NONE, 4}, newBottom{550, 550, LINE_NONE, 4};
    ExpectForm(*form.p, 4,
               GridCells({found(100), found(300), found(500), found(700), newRight},
                         {found(100), found(250), found(400), newBottom}));

    EXPECT_EQ(page.bits, OpenTableErased().bits);
    EXPECT_EQ(page.CountBlack(), 51 * 31 + 21 * 20 + 21 * 20);
}

// The allocations of the analysis itself, before GetFormStructure obtains what it hands out.
long AnalysisAllocations(const TestPage &page)
{
    const long before = PlatformAllocationCount();
    {
        CFormAnalyzer ctx;
        EXPECT_EQ(ctx.AnalyzeStructure(page.data(), page.width, page.height, RES_300), 1);
    }
    return PlatformAllocationCount() - before;
}

TEST(FormStructureCases, FailedCallsLeaveThePageAndReturnNull)
{
    const TestPage original = OpenTablePage();
    FormStructure *const pStale = reinterpret_cast<FormStructure *>(0x1);

    // The first request (the component pass's) fails: reported, 0, a null record and the page
    // as it was.
    {
        TestPage page = original;
        MessageCapture messages;
        FormStructure *pForm = pStale;
        PlatformFailAllocationAfter(1);
        EXPECT_EQ(GetFormStructure(page.data(), page.width, page.height, RES_300, &pForm), 0);
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(pForm, nullptr);
        EXPECT_EQ(page.bits, original.bits);
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
        EXPECT_EQ(FreeFormStructure(&pForm), 1);
    }

    // The record, its arrays and the retained page are obtained after the analysis and before
    // the page is touched: any of them missing ends the call with 0 and the page unchanged.
    // The first request after those is the clearing of the first segment (the rule at row 100):
    // that clearing alone is reported and skipped, and the call succeeds.
    const long nAnalysis = AnalysisAllocations(original);
    int nFailed = 0;
    for (long n = nAnalysis + 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        ReleaseModuleImages();
        TestPage page = original;
        MessageCapture messages;
        FormStructure *pForm = pStale;
        PlatformFailAllocationAfter(n);
        const int r = GetFormStructure(page.data(), page.width, page.height, RES_300, &pForm);
        PlatformFailAllocationAfter(-1);
        if (r == 0) {
            EXPECT_EQ(pForm, nullptr);
            EXPECT_EQ(page.bits, original.bits);
            EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
            ++nFailed;
            ASSERT_LT(nFailed, 20) << "the hand-out never completes";
            continue;
        }
        ASSERT_EQ(r, 1);
        EXPECT_EQ(messages.texts, std::vector<std::string>{"No Enough Memory"});
        // The verticals' rectangles still clear their part of that rule.
        EXPECT_EQ(page.bits, OpenTableErased(false).bits);
        ASSERT_NE(pForm, nullptr);
        EXPECT_EQ(pForm->nRowNum, 3);
        FreeFormStructure(&pForm);
        break;
    }
    // The record, its two arrays, three rows and the retained page.
    EXPECT_EQ(nFailed, 7);
    ReleaseModuleImages();
}
} // namespace

namespace {
// The whole page as FormCellExtract cuts it from the retained page, one byte row after another.
std::vector<unsigned char> RetainedPage(const TestPage &page)
{
    FormRect rect{0, 0, page.width - 1, page.height - 1};
    unsigned char *pCut = nullptr;
    if (FormCellExtract(&pCut, &rect) != 1)
        return {};
    const size_t nBytes = static_cast<size_t>(rect.nRight - rect.nLeft + 1) / 8 * page.height;
    return std::vector<unsigned char>(pCut, pCut + nBytes);
}

// A call that fails on the retained page's block (the last request it makes) keeps the page of the
// call before it for FormCellExtract; the next successful call replaces it with its own.
TEST(FormStructureCases, AFailedCallKeepsThePreviousRetainedPage)
{
    ReleaseModuleImages();
    TestPage first = OpenTablePage();
    FormGuard a;
    ASSERT_EQ(GetFormStructure(first.data(), first.width, first.height, RES_300, &a.p), 1);
    const std::vector<unsigned char> firstKept = RetainedPage(first);
    ASSERT_FALSE(firstKept.empty());

    TestPage second = OpenTablePage();
    second.FillRect(300, 300, 331, 331); // writing inside a cell stays on the erased page
    const TestPage secondOriginal = second;
    const long nHandOut = 7; // record, two arrays, three rows, then the retained page
    {
        MessageCapture messages;
        FormStructure *pForm = nullptr;
        PlatformFailAllocationAfter(AnalysisAllocations(second) + nHandOut);
        EXPECT_EQ(GetFormStructure(second.data(), second.width, second.height, RES_300, &pForm), 0);
        PlatformFailAllocationAfter(-1);
        EXPECT_EQ(pForm, nullptr);
        EXPECT_EQ(second.bits, secondOriginal.bits);
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
    }
    EXPECT_EQ(RetainedPage(first), firstKept);

    FormGuard b;
    ASSERT_EQ(GetFormStructure(second.data(), second.width, second.height, RES_300, &b.p), 1);
    const std::vector<unsigned char> secondKept = RetainedPage(second);
    EXPECT_NE(secondKept, firstKept);
    ReleaseModuleImages();
}
} // namespace
