// GetFormSkew on drawn pages: what the caller receives, and that every way of stopping leaves
// the caller's scale and skew as they were.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "interface/PageTables.h"
#include "ostrane.h"
#include "platform/Platform.h"
#include "support/FormPages.h"
#include "support/Messages.h"
#include "support/PageSets.h"
#include "support/TestPage.h"

namespace {
const int RES_300_DPI = 11811;

struct SkewResult {
    int result;
    int scale;
    int skew;
};

SkewResult Skew(const TestPage &page, int resolution = RES_300_DPI)
{
    SkewResult r{0, -7, -9};
    r.result = GetFormSkew(page.data(), page.width, page.height, resolution, &r.scale, &r.skew);
    return r;
}
} // namespace

TEST(GetFormSkew, LevelLine)
{
    TestPage page(1400, 200);
    page.FillRect(100, 80, 1099, 82);
    const SkewResult r = Skew(page);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.scale, 2000);
    EXPECT_EQ(r.skew, 0);
}

TEST(GetFormSkew, FallingAndRisingLines)
{
    // 50 rows over 1000 columns: 100 rows per 2000 columns.
    TestPage page(1400, 300);
    page.Line(100, 100, 1100, 150, 3);
    const SkewResult falling = Skew(page);
    EXPECT_EQ(falling.result, 1);
    EXPECT_EQ(falling.scale, 2000);
    EXPECT_NEAR(falling.skew, 100, 4);
    const SkewResult rising = Skew(MirroredPage(page));
    EXPECT_EQ(rising.result, 1);
    EXPECT_NEAR(rising.skew, -100, 4);
}

TEST(GetFormSkew, GeneratedFormPage)
{
    FormPageOptions options;
    options.slope = 0.01; // 20 rows per 2000 columns
    const SkewResult r = Skew(MakeFormPage(options));
    EXPECT_EQ(r.result, 1);
    EXPECT_NEAR(r.skew, 20, 2);
    options.slope = 0.0;
    EXPECT_EQ(Skew(MakeFormPage(options)).skew, 0);
}

// Every stop: result 0, the caller's values untouched, and only the documented message.
TEST(GetFormSkew, StopsLeaveTheCallersValues)
{
    struct Case {
        const char *name;
        TestPage page;
        std::vector<std::string> messages;
    };
    std::vector<Case> cases;
    cases.push_back({"empty page", TestPage(500, 40), {"Nothing in this image!"}});
    {
        // At 300 dpi the widest component must span 376 pixels (32 mm); 375 do not.
        TestPage page(500, 40);
        page.FillRect(10, 10, 385, 12);
        cases.push_back({"narrow component", page, {}});
    }
    {
        // A wide component whose two strokes are 299 pixels each, joined by a short upright.
        TestPage page(700, 80);
        page.FillRect(0, 10, 298, 10);
        page.FillRect(296, 11, 298, 49);
        page.FillRect(296, 50, 594, 50);
        cases.push_back({"no line of 300 pixels", page, {}});
    }
    cases.push_back({"refused size", TestPage(10001, 2), {}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageCapture messages;
        const SkewResult r = Skew(c.page);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.scale, -7);
        EXPECT_EQ(r.skew, -9);
        EXPECT_EQ(messages.texts, c.messages);
    }
    // One pixel more on each stroke of the last page, and it is measured.
    TestPage page(700, 80);
    page.FillRect(0, 10, 299, 10);
    page.FillRect(297, 11, 299, 49);
    page.FillRect(297, 50, 596, 50);
    EXPECT_EQ(Skew(page).result, 1);
    TestPage wide(500, 40);
    wide.FillRect(10, 10, 386, 12);
    EXPECT_EQ(Skew(wide).result, 1);
}

// Each allocation of the call fails once in turn: the result is 0, the caller's values stay, one
// message appears, and nothing crashes. The page is read where it is, so there is no image block
// whose failure would go unreported.
TEST(GetFormSkew, EveryFailedAllocationStops)
{
    TestPage page(1400, 300);
    page.Line(100, 100, 1100, 150, 3);
    page.FillRect(100, 250, 900, 251);
    for (int i = 0; i < 20; ++i)
        page.Set(20 + 10 * i, 5);
    const std::set<std::string> allowed = {
        "Not enough memory!",           "Not enough memory ---vek!--1",
        "Not enough memory ---vek!--2", "Not enough memory--4",
        "Not enough memory--5"};
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        MessageCapture messages;
        PlatformFailAllocationAfter(n);
        const SkewResult r = Skew(page);
        PlatformFailAllocationAfter(-1);
        if (r.result == 1) {
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_NEAR(r.skew, 100, 4); // only the widest component, the falling line, counts
            break;
        }
        EXPECT_EQ(r.scale, -7);
        EXPECT_EQ(r.skew, -9);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(allowed.count(messages.texts[0]), 1u) << messages.texts[0];
        ASSERT_LT(n, 1000);
    }
}

// The skew path only reads the page, so its stages read the caller's page itself: no image block
// is obtained, the page is left as it was, and the context lets go of it without releasing it.
TEST(AnalyzeSkew, ReadsTheCallersPageWhereItIs)
{
    TestPage page(1400, 300);
    page.Line(100, 100, 1100, 150, 3);
    const std::vector<unsigned char> before = page.bits;
    CFormAnalyzer ctx;
    int scale = 0, skew = 0;
    ASSERT_EQ(ctx.AnalyzeSkew(page.data(), page.width, page.height, RES_300_DPI, &scale, &skew), 1);
    EXPECT_EQ(ctx.n_pImage, page.data());
    EXPECT_EQ(ctx.n_hImage, nullptr);
    EXPECT_EQ(page.bits, before);
    ctx.FreeImage();
    EXPECT_EQ(ctx.n_pImage, nullptr);
}

namespace {
// A tables record as text, every field of every cell, for comparing two analyses.
std::string TablesText(const FormTables *pTables)
{
    std::string text;
    for (int t = 0; pTables && t < pTables->nTableNum; ++t) {
        const FormRect &box = pTables->pBoxes[t];
        const FormStructure &form = pTables->pTables[t];
        text += "table " + std::to_string(box.nLeft) + "," + std::to_string(box.nTop) + "," +
                std::to_string(box.nRight) + "," + std::to_string(box.nBottom) + " " +
                std::to_string(form.nRowNum) + "x" + std::to_string(form.nColNum) + "\n";
        for (int r = 0; r < form.nRowNum; ++r)
            for (int k = 0; k < form.pnCellNum[r]; ++k) {
                const unsigned char *pBytes =
                    reinterpret_cast<const unsigned char *>(&form.ppCells[r][k]);
                for (size_t b = 0; b < sizeof(CellRecord); ++b)
                    text += std::to_string(pBytes[b]) + " ";
                text += "\n";
            }
    }
    return text;
}
} // namespace

// The per-table analysis asked for the skew gives GetFormSkew's estimate of the same page, on
// the components it extracts for itself, whatever it finds; asking changes neither its tables
// nor its erased page, and the messages are those of the two calls made one after the other.
TEST(AnalyzePageTables, MeasuresTheSkewGetFormSkewMeasures)
{
    std::vector<NamedPage> pages;
    std::string missing;
    EXPECT_TRUE(DumpPages(false, std::string(OSTRANE_SOURCE_DIR) + "/examples", pages, &missing))
        << missing;
    pages.push_back({"empty page", TestPage(500, 40), RES_300_DPI});
    TestPage narrow(500, 40);
    narrow.FillRect(10, 10, 385, 12); // 375 pixels wide: less than 32 mm
    pages.push_back({"narrow component", narrow, RES_300_DPI});
    // A table and, in a band of rows of its own (too low to hold a table, so the per-table pass
    // leaves it out), a wider rule falling 1 row in 200: the page's skew is the rule's, not the
    // level table's. The same rule alone on a page with a line of writing.
    TestPage ruled(2000, 1500);
    for (const int y : {100, 400, 700})
        ruled.FillRect(200, y, 1203, y + 3);
    for (const int x : {200, 700, 1200})
        ruled.FillRect(x, 100, x + 3, 703);
    TestPage lone(2000, 400);
    for (int x = 100; x < 1900; x += 200) {
        ruled.FillRect(x, 1200 + (x - 100) / 200, x + 200, 1203 + (x - 100) / 200);
        lone.FillRect(x, 300 + (x - 100) / 200, x + 200, 303 + (x - 100) / 200);
    }
    for (int x = 100; x < 600; x += 40)
        lone.FillRect(x, 100, x + 20, 130); // letters of a line of writing
    pages.push_back({"falling rule beside a level table", ruled, RES_300_DPI});
    pages.push_back({"falling rule and writing, no table", lone, RES_300_DPI});
    int nMeasured = 0, nUnmeasured = 0;
    for (const NamedPage &p : pages) {
        for (const int bSingle : {0, 1}) {
            SCOPED_TRACE(p.name + (bSingle ? " (single block)" : ""));
            MessageCapture messages;
            int nScale = -7, nSkew = -9;
            const int bSkew = GetFormSkew(p.page.data(), p.page.width, p.page.height, p.resolution,
                                          &nScale, &nSkew);
            TestPage plain = p.page;
            FormTables *pPlain = nullptr;
            const int plainRet = AnalyzePageTables(plain.data(), plain.width, plain.height,
                                                   p.resolution, bSingle, 1, &pPlain);
            const std::vector<std::string> expected = messages.texts;
            messages.texts.clear();

            TestPage measured = p.page;
            FormTables *pMeasured = nullptr;
            PageSkew skew{-1, -1, -1};
            const int measuredRet =
                AnalyzePageTables(measured.data(), measured.width, measured.height, p.resolution,
                                  bSingle, 1, &pMeasured, &skew);
            EXPECT_EQ(skew.bMeasured, bSkew);
            if (bSkew) {
                EXPECT_EQ(skew.nScale, nScale);
                EXPECT_EQ(skew.nSkew, nSkew);
            }
            EXPECT_EQ(measuredRet, plainRet);
            EXPECT_EQ(TablesText(pMeasured), TablesText(pPlain));
            EXPECT_EQ(measured.bits, plain.bits);
            EXPECT_EQ(messages.texts, expected);
            FreeFormTables(&pPlain);
            FreeFormTables(&pMeasured);
            (bSkew ? nMeasured : nUnmeasured) += 1;
        }
    }
    EXPECT_GT(nMeasured, 0);
    EXPECT_GT(nUnmeasured, 0);
}
