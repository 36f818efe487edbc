// The stretches of rows the skew's component pass links: which are left out, and that the skew
// and the messages are those of the pass over the whole page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/Messages.h"
#include "support/TestPage.h"

namespace {
// What GetFormSkew gives on a page, and what it reported.
struct SkewAnswer {
    int result;
    int scale;
    int skew;
    std::vector<std::string> messages;
};

SkewAnswer Skew(const TestPage &page, int dpi)
{
    MessageCapture capture;
    SkewAnswer a{0, -7, -9, {}};
    a.result = GetFormSkew(page.data(), page.width, page.height, PixelsPerMetre(dpi), &a.scale,
                           &a.skew);
    a.messages = capture.texts;
    return a;
}

// The same estimate with every row of the page linked.
SkewAnswer WholePageSkew(const TestPage &page, int dpi)
{
    MessageCapture capture;
    SkewAnswer a{0, -7, -9, {}};
    CFormAnalyzer ctx;
    if (ctx.ReadPageInPlace(page.data(), page.width, page.height, PixelsPerMetre(dpi)) &&
        ctx.ExtractComponents() && ctx.SelectMainComponent() && ctx.n_nBlockNum > 0) {
        ctx.n_nSkew = 0;
        if (ctx.EstimateSkew()) {
            a.result = 1;
            a.scale = 2000;
            a.skew = ctx.n_nSkew;
        }
    }
    a.messages = capture.texts;
    return a;
}

void ExpectSameSkew(const TestPage &page, int dpi)
{
    const SkewAnswer banded = Skew(page, dpi), whole = WholePageSkew(page, dpi);
    EXPECT_EQ(banded.result, whole.result);
    EXPECT_EQ(banded.scale, whole.scale);
    EXPECT_EQ(banded.skew, whole.skew);
    EXPECT_EQ(banded.messages, whole.messages);
}

bool RowHasInk(const TestPage &page, int y)
{
    for (int x = 0; x < page.width; ++x)
        if (page.Get(x, y))
            return true;
    return false;
}

// A row of strokes 1 pixel high from column x on, each nLength columns long and nGap white
// columns from the next, over nSpan columns.
void Strokes(TestPage &page, int x, int y, int nSpan, int nLength, int nGap)
{
    for (int s = x; s < x + nSpan; s += nLength + nGap)
        page.HLine(s, std::min(s + nLength, x + nSpan) - 1, y);
}
} // namespace

// Stretches of ink one white row apart, drawn in columns the case sets from the context: W is the
// width from which the main component is measured (right minus left column).
TEST(MarkSkewBands, StretchesThatCanHoldAComponentAsWideAsTheMainOneAreRead)
{
    struct Case {
        const char *name;
        void (*draw)(TestPage &, int y, int W);
        bool bRead;
    };
    const Case cases[] = {
        {"a rule as wide as the main one",
         [](TestPage &p, int y, int W) { p.HLine(50, 50 + W, y); }, true},
        {"a column short of it", [](TestPage &p, int y, int W) { p.HLine(50, 49 + W, y); },
         false},
        {"words four white columns apart",
         [](TestPage &p, int y, int W) { Strokes(p, 50, y, 3 * W, W / 4, 4); }, false},
        // Gaps of up to three columns inside a byte are closed by the run finding.
        {"words one white column apart",
         [](TestPage &p, int y, int W) { Strokes(p, 50, y, 3 * W, W / 4, 1); }, true},
        {"words joined through the row below",
         [](TestPage &p, int y, int W) {
             Strokes(p, 50, y, 3 * W, W / 4, 1);
             for (int s = 50 + W / 4 - 1; s < 50 + 3 * W; s += W / 4 + 1)
                 p.HLine(s, s + 2, y + 1);
         },
         true},
        {"words over a gap of the rows above and below",
         [](TestPage &p, int y, int W) {
             p.HLine(50, 50 + W / 2, y);
             p.HLine(51 + W / 2, 50 + W, y + 2); // white row between: a stretch each
         },
         false},
        {"a rule on a word boundary of the page",
         [](TestPage &p, int y, int W) { p.HLine(64, 64 + W, y); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CFormAnalyzer probe;
        ASSERT_EQ(probe.SetUpPage(100, 100, PixelsPerMetre(300)), 1);
        const int W = probe.MinMainWidth();
        TestPage page(4 * W + 200, 60);
        page.FillRect(20, 5, 30, 12); // a speck above, left out
        c.draw(page, 30, W);
        CFormAnalyzer ctx;
        ASSERT_EQ(ctx.ReadPageInPlace(page.data(), page.width, page.height, PixelsPerMetre(300)),
                  1);
        std::vector<unsigned char> marks(page.height, 2);
        const bool bLeftOut = ctx.MarkSkewBands(marks.data());
        EXPECT_TRUE(bLeftOut);
        for (int y = 0; y < page.height; ++y)
            ASSERT_EQ(marks[y], (y >= 30 && y <= 32 && c.bRead && RowHasInk(page, y)) ? 1 : 0)
                << "row " << y;
        ExpectSameSkew(page, 300);
    }
}

// Whole pages: forms level and skewed, dense and plain, at low and high resolutions; a page of
// writing alone, where nothing is as wide as the main component must be, and an empty one; two
// rules of one width, the first of which is measured.
TEST(MarkSkewBands, TheSkewIsThatOfTheWholePage)
{
    for (int dpi : {75, 150, 300, 600})
        for (bool bDense : {false, true})
            for (double slope : {0.0, 0.012, -0.015}) {
                SCOPED_TRACE(std::to_string(dpi) + " dpi, dense " + std::to_string(bDense) +
                             ", slope " + std::to_string(slope));
                FormPageOptions o;
                o.dpi = dpi;
                o.dense = bDense;
                o.slope = slope;
                ExpectSameSkew(MakeFormPage(o), dpi);
            }

    TestPage writing(2480, 600);
    for (int y = 40; y < 560; y += 40)
        for (int r = 0; r < 20; ++r)
            Strokes(writing, 100, y + r, 2200, 30, 12);
    ExpectSameSkew(writing, 300);
    const SkewAnswer none = Skew(writing, 300);
    EXPECT_EQ(none.result, 0);
    EXPECT_TRUE(none.messages.empty());

    const TestPage empty(800, 800);
    ExpectSameSkew(empty, 300);
    EXPECT_FALSE(Skew(empty, 300).messages.empty()); // "nothing in this image"

    TestPage twins(2480, 900);
    twins.Line(100, 100, 1900, 130, 3); // falling
    twins.Line(100, 600, 1900, 570, 3); // rising, as wide
    Strokes(twins, 100, 300, 2000, 40, 10);
    ExpectSameSkew(twins, 300);
    EXPECT_GT(Skew(twins, 300).skew, 0);
}
