// The shading mode of the per-table analysis: shaded forms give the table of the same form
// without its shading, dotted and dashed rules stay rules of their own kind, clean forms come
// out exactly as without the mode, and the single block never changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/PageTables.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/TestPage.h"

namespace {

struct Tables {
    FormTables *p = nullptr;
    TestPage erased{0, 0};
    int ok = 0;
    Tables(const TestPage &page, int dpi, int single, int filter) : erased(page)
    {
        ok = AnalyzePageTables(erased.data(), erased.width, erased.height, PixelsPerMetre(dpi),
                               single, filter, &p);
    }
    ~Tables() { FreeFormTables(&p); }
    Tables(const Tables &) = delete;
    Tables &operator=(const Tables &) = delete;
};

// The grid of the form with its rules' kinds, per cell: the line indices and the four kinds.
std::string Grid(const FormStructure &form)
{
    std::string s = std::to_string(form.nRowNum) + "x" + std::to_string(form.nColNum) + ":";
    for (int r = 0; r < form.nRowNum; ++r) {
        s += "\n";
        for (int c = 0; c < form.pnCellNum[r]; ++c) {
            const CellRecord &k = form.ppCells[r][c];
            s += " [" + std::to_string(k.nLeftLine) + "," + std::to_string(k.nTopLine) + "," +
                 std::to_string(k.nRightLine) + "," + std::to_string(k.nBottomLine) + " " +
                 std::to_string(k.nLeftRule) + std::to_string(k.nTopRule) +
                 std::to_string(k.nRightRule) + std::to_string(k.nBottomRule) + "]";
        }
    }
    return s;
}

void ExpectSameRecords(const FormTables &a, const FormTables &b)
{
    ASSERT_EQ(a.nTableNum, b.nTableNum);
    for (int t = 0; t < a.nTableNum; ++t) {
        const FormStructure &x = a.pTables[t], &y = b.pTables[t];
        ASSERT_EQ(x.nRowNum, y.nRowNum);
        ASSERT_EQ(x.nColNum, y.nColNum);
        EXPECT_EQ(std::memcmp(&a.pBoxes[t], &b.pBoxes[t], sizeof(FormRect)), 0);
        for (int r = 0; r < x.nRowNum; ++r) {
            ASSERT_EQ(x.pnCellNum[r], y.pnCellNum[r]);
            EXPECT_EQ(std::memcmp(x.ppCells[r], y.ppCells[r], x.pnCellNum[r] * sizeof(CellRecord)),
                      0)
                << "table " << t << " row " << r;
        }
    }
}

struct ShadedCase {
    const char *name;
    FormExtra extra;
    double density;
    Dither dither;
    int dpi;
};

std::string CaseName(const ::testing::TestParamInfo<ShadedCase> &info)
{
    return info.param.name;
}

// Every shaded form gives the cells and rule kinds of the same form drawn clean: the shading is
// neither ink of a rule nor a rule of its own.
class ShadedForm : public ::testing::TestWithParam<ShadedCase> {};

// The lines of every cell, without their kinds.
std::string Lines(const FormStructure &form)
{
    std::string s = std::to_string(form.nRowNum) + "x" + std::to_string(form.nColNum) + ":";
    for (int r = 0; r < form.nRowNum; ++r)
        for (int c = 0; c < form.pnCellNum[r]; ++c) {
            const CellRecord &k = form.ppCells[r][c];
            s += " " + std::to_string(k.nLeftLine) + "," + std::to_string(k.nTopLine) + "," +
                 std::to_string(k.nRightLine) + "," + std::to_string(k.nBottomLine);
        }
    return s;
}

TEST_P(ShadedForm, GivesTheTableOfTheCleanForm)
{
    const ShadedCase &c = GetParam();
    FormPageOptions clean;
    clean.dpi = c.dpi;
    FormPageOptions shaded = clean;
    shaded.extra = c.extra;
    shaded.density = c.density;
    shaded.dither = c.dither;

    Tables expected(MakeFormPage(clean), c.dpi, 0, 1);
    Tables found(MakeFormPage(shaded), c.dpi, 0, 1);
    ASSERT_EQ(expected.ok, 1);
    ASSERT_EQ(found.ok, 1);
    ASSERT_EQ(expected.p->nTableNum, 1);
    ASSERT_EQ(found.p->nTableNum, 1);
    ASSERT_EQ(expected.p->pTables[0].nRowNum, 15);
    ASSERT_EQ(expected.p->pTables[0].nColNum, 5);
    if (c.extra != FormExtra::DarkHeader) {
        EXPECT_EQ(Grid(found.p->pTables[0]), Grid(expected.p->pTables[0]));
        return;
    }
    // The dark header is a shorter row, and its dense grey joins the double rule under it into
    // one band: the cells are those of the clean form, the rule under the header may read single.
    EXPECT_EQ(Lines(found.p->pTables[0]), Lines(expected.p->pTables[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ShadedForm,
    ::testing::Values(
        ShadedCase{"HeaderLight300", FormExtra::ShadedHeader, 0.15, Dither::Ordered, 300},
        ShadedCase{"HeaderMid300", FormExtra::ShadedHeader, 0.35, Dither::Random, 300},
        ShadedCase{"HeaderDense300", FormExtra::ShadedHeader, 0.60, Dither::Ordered, 300},
        ShadedCase{"HeaderMid200", FormExtra::ShadedHeader, 0.35, Dither::Ordered, 200},
        ShadedCase{"BandsLight300", FormExtra::ShadedBands, 0.15, Dither::Random, 300},
        ShadedCase{"BandsMid300", FormExtra::ShadedBands, 0.35, Dither::Ordered, 300},
        ShadedCase{"BandsDense600", FormExtra::ShadedBands, 0.60, Dither::Ordered, 600},
        ShadedCase{"BandsMid600", FormExtra::ShadedBands, 0.35, Dither::Random, 600},
        ShadedCase{"CellsMid300", FormExtra::ShadedCells, 0.35, Dither::Ordered, 300},
        ShadedCase{"CellsMid200", FormExtra::ShadedCells, 0.35, Dither::Ordered, 200},
        ShadedCase{"CellsDense600", FormExtra::ShadedCells, 0.60, Dither::Ordered, 600},
        ShadedCase{"DarkHeader300", FormExtra::DarkHeader, 0.80, Dither::Ordered, 300},
        ShadedCase{"DarkHeader600", FormExtra::DarkHeader, 0.80, Dither::Random, 600},
        ShadedCase{"FrameMid300", FormExtra::DottedFrame, 0.35, Dither::Ordered, 300},
        ShadedCase{"FrameDense600", FormExtra::DottedFrame, 0.60, Dither::Ordered, 600}),
    CaseName);

// Rules of dots and of dashes are kept, as dotted rules: the cells on both sides of them say so,
// and every other border keeps its kind.
TEST(DottedRules, AreKeptAndReportedAsDotted)
{
    for (int dpi : {200, 300, 600}) {
        FormPageOptions o;
        o.dpi = dpi;
        o.extra = FormExtra::FillInRules;
        FormPageLayout layout;
        Tables found(MakeFormPage(o, &layout), dpi, 0, 1);
        ASSERT_EQ(found.ok, 1) << dpi;
        ASSERT_EQ(found.p->nTableNum, 1) << dpi;
        const FormStructure &form = found.p->pTables[0];
        ASSERT_EQ(form.nRowNum, 15) << dpi;
        ASSERT_EQ(form.nColNum, 5) << dpi;
        auto dottedRow = [&](int line) {
            for (int r : layout.dottedRows)
                if (r == line)
                    return true;
            return false;
        };
        for (int r = 0; r < form.nRowNum; ++r)
            for (int c = 0; c < form.pnCellNum[r]; ++c) {
                const CellRecord &k = form.ppCells[r][c];
                const int top = k.nTopLine, bottom = k.nBottomLine;
                // The table's rows count the double rule under the header as one line.
                EXPECT_EQ(k.nTopRule == LINE_DOTTED, dottedRow(top)) << dpi << " " << r << "," << c;
                EXPECT_EQ(k.nBottomRule == LINE_DOTTED, dottedRow(bottom))
                    << dpi << " " << r << "," << c;
                EXPECT_EQ(k.nLeftRule == LINE_DOTTED, k.nLeftLine == layout.dottedCols[0])
                    << dpi << " " << r << "," << c;
            }
        // The erasing takes the dots with the rules.
        const int y = layout.rows[layout.dottedRows[0]];
        EXPECT_EQ(found.erased.CountBlack(layout.cols[0], y, layout.cols.back(), y), 0) << dpi;
    }
}

// The run finding reads a row's last byte whole, so a table's rules and dots may reach into its
// bits past the page's width: dotted rules at both ends of a page wider than tall are read
// within their work arrays (the sanitizer build checks the bounds).
TEST(DottedRules, ReachIntoTheBitsPastTheWidth)
{
    TestPage page(1003, 400); // a row of 126 bytes: columns 1003 to 1007 lie past the width
    auto set = [&page](int x, int y) {
        page.bits[static_cast<size_t>(y) * page.bytesPerRow + x / 8] |=
            static_cast<unsigned char>(0x80u >> (x % 8));
    };
    for (int y : {20, 21, 22, 377, 378, 379})
        for (int x = 0; x < 8 * page.bytesPerRow; ++x)
            set(x, y);
    for (int x : {300, 301, 302, 700, 701, 702})
        for (int y = 20; y < 380; ++y)
            set(x, y);
    for (int y = 30; y < 368; y += 8)
        for (int x : {0, 1, 1005, 1006}) {
            set(x, y);
            set(x, y + 1);
        }
    Tables found(page, 300, 0, 1);
    ASSERT_EQ(found.ok, 1);
    EXPECT_EQ(found.p->nTableNum, 1);
}

// A clean form is analysed exactly as without the mode: the same records, the same erased page.
TEST(CleanForms, ComeOutAsWithoutTheMode)
{
    const FormPageOptions pages[] = {
        {300, false, 0.0, 1}, {300, true, 0.0, 1},  {600, true, 0.0, 2},
        {200, true, 0.0, 3},  {300, true, 0.01, 4}, {150, true, 0.0, 5},
    };
    for (const FormPageOptions &o : pages) {
        const TestPage page = MakeFormPage(o);
        Tables with(page, o.dpi, 0, 1), without(page, o.dpi, 0, 0);
        ASSERT_EQ(with.ok, without.ok);
        ASSERT_EQ(with.ok, 1);
        ExpectSameRecords(*with.p, *without.p);
        EXPECT_EQ(with.erased.bits, without.erased.bits) << o.dpi << " dpi, seed " << o.seed;
    }
}

// The single block is the one of GetFormStructure whatever the setting, shaded page or not.
TEST(SingleBlock, IgnoresTheMode)
{
    FormPageOptions o;
    o.extra = FormExtra::ShadedBands;
    const TestPage page = MakeFormPage(o);
    Tables with(page, 300, 1, 1), without(page, 300, 1, 0);
    ASSERT_EQ(with.ok, 1);
    ExpectSameRecords(*with.p, *without.p);
    EXPECT_EQ(with.erased.bits, without.erased.bits);

    TestPage legacy = page;
    FormStructure *form = nullptr;
    ASSERT_EQ(GetFormStructure(legacy.data(), legacy.width, legacy.height, PixelsPerMetre(300),
                               &form),
              1);
    EXPECT_EQ(Grid(*form), Grid(with.p->pTables[0]));
    EXPECT_EQ(legacy.bits, with.erased.bits);
    FreeFormStructure(&form);
}
} // namespace
