// The bands of the page that can hold a table: which rows the per-table analysis links, and that
// the components it links are exactly the page's components of those rows, none cut and none
// within reach of one left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "context/FormAnalyzer.h"
#include "support/FormPages.h"
#include "support/TestPage.h"

namespace {
typedef std::tuple<int, int, int> Span; // a run: x1, x2, y

// The farthest apart two rows of ink may be and still matter to each other: the nearness at
// which block selection groups candidates, and the reach of the shading mode around a block.
int Reach(const CFormAnalyzer &ctx)
{
    return std::max(ctx.n_nOneMM, 8);
}

std::vector<unsigned char> Marks(CFormAnalyzer &ctx, const TestPage &page, int dpi)
{
    EXPECT_EQ(ctx.ReadPageInPlace(page.data(), page.width, page.height, PixelsPerMetre(dpi)), 1);
    std::vector<unsigned char> marks(page.height, 2);
    ctx.MarkTableBands(marks.data());
    return marks;
}

// The stretches of ink of a page 400 pixels wide, in units the case sets from the context:
// a height of T is the smallest block's side, a gap of R the reach.
struct Stretch {
    int nHeight;   // rows, T + nHeight (so -1 is one row short of a block)
    int nGapAfter; // white rows after it: R times this, or R * 3 + 1 for -1
};
struct BandCase {
    const char *name;
    int dpi;
    std::vector<Stretch> stretches;
    std::vector<bool> read; // per stretch
};

TEST(MarkTableBands, BandsAsTallAsABlockAreReadWithEverythingInReach)
{
    const BandCase cases[] = {
        {"a block's height", 300, {{0, 1}}, {true}},
        {"a row short of it", 300, {{-1, 1}}, {false}},
        {"joined across the reach", 300, {{-1, 1}, {-1, 1}}, {true, true}},
        {"apart beyond it", 300, {{-1, -1}, {-1, 1}}, {false, false}},
        {"only the tall one", 300, {{-1, -1}, {0, -1}, {-1, 1}}, {false, true, false}},
        {"shading reach at 75 dpi", 75, {{-1, 1}, {-1, 1}}, {true, true}},
        {"apart at 75 dpi", 75, {{-1, -1}, {-1, 1}}, {false, false}},
    };
    for (const BandCase &c : cases) {
        SCOPED_TRACE(c.name);
        CFormAnalyzer probe;
        ASSERT_EQ(probe.SetUpPage(400, 400, PixelsPerMetre(c.dpi)), 1);
        const int T = probe.MinTableSide(), R = Reach(probe);
        std::vector<std::pair<int, int>> rows; // first and last row of each stretch
        int y = 5, nHeight = 5;
        for (const Stretch &s : c.stretches) {
            rows.push_back({y, y + T + s.nHeight - 1});
            y += T + s.nHeight + (s.nGapAfter < 0 ? 3 * R + 1 : R * s.nGapAfter);
        }
        nHeight = y + 5;
        TestPage page(400, nHeight);
        for (const auto &r : rows) {
            page.VLine(10, r.first, r.second); // a one-pixel stroke, on every row
            page.HLine(300, 310, r.first);
        }
        CFormAnalyzer ctx;
        const std::vector<unsigned char> marks = Marks(ctx, page, c.dpi);
        for (size_t k = 0; k < rows.size(); ++k)
            for (int r = rows[k].first; r <= rows[k].second; ++r)
                ASSERT_EQ(marks[r], c.read[k] ? 1 : 0) << "stretch " << k << " row " << r;
        // White rows hold nothing to link, inside a band or not; outside one they are never read.
        for (int r = 0; r < nHeight; ++r)
            ASSERT_LE(marks[r], 1);
        for (int r = 0; r < rows.front().first; ++r)
            ASSERT_EQ(marks[r], 0);
        for (int r = rows.back().second + 1; r < nHeight; ++r)
            ASSERT_EQ(marks[r], 0);
    }
}

struct Component {
    int nLeft, nTop, nRight, nBottom;
    std::vector<Span> runs;
};

std::vector<Component> Components(CFormAnalyzer &ctx)
{
    std::vector<Component> comps;
    for (int i = 0; i < ctx.n_nCompNum; ++i) {
        const ComponentRecord &c = ctx.n_pComps[i];
        Component k{c.nLeft, c.nTop, c.nRight, c.nBottom, {}};
        const CompRun *pRuns = ctx.ComponentRuns(i);
        for (int r = 0; r < c.nRunNum; ++r)
            k.runs.emplace_back(pRuns[r].nX1, pRuns[r].nX2, pRuns[r].nY);
        comps.push_back(k);
    }
    return comps;
}

// Forms with writing close to and far from their tables: level and skewed, plain, dense and
// dotted, at low and high resolutions.
TEST(MarkTableBands, TheComponentsLinkedAreThePagesComponentsOfTheBands)
{
    struct PageCase {
        const char *name;
        FormPageOptions options;
        bool bSomeLeftOut; // the lines of writing around the table stand apart (not checked at the
                           // low resolutions, whose gaps between the lines are narrower)
    };
    std::vector<PageCase> cases;
    for (int dpi : {75, 150, 300, 600}) {
        FormPageOptions o;
        o.dpi = dpi;
        cases.push_back({"form", o, dpi >= 300});
        o.dense = true;
        cases.push_back({"dense form", o, dpi >= 300});
    }
    FormPageOptions skewed;
    skewed.slope = 0.005;
    cases.push_back({"skewed form", skewed, true});
    FormPageOptions dotted;
    dotted.extra = FormExtra::FillInRules;
    cases.push_back({"dotted rules", dotted, true});
    FormPageOptions frame;
    frame.extra = FormExtra::DottedFrame;
    cases.push_back({"grey frame", frame, true});

    for (const PageCase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.options.dpi) + " dpi");
        const TestPage page = MakeFormPage(c.options);
        CFormAnalyzer whole;
        ASSERT_EQ(whole.ReadPageInPlace(page.data(), page.width, page.height,
                                        PixelsPerMetre(c.options.dpi)),
                  1);
        ASSERT_EQ(whole.ExtractComponents(), 1);
        const std::vector<Component> all = Components(whole);
        CFormAnalyzer banded;
        const std::vector<unsigned char> marks = Marks(banded, page, c.options.dpi);
        ASSERT_EQ(banded.ExtractComponentsInRows(marks.data()), 1);
        const std::vector<Component> linked = Components(banded);

        // Every component lies in read rows or in rows left out, whole; those read come in
        // their order on the whole page, with the same box and runs.
        std::vector<Component> expected, leftOut;
        for (const Component &k : all) {
            const bool bRead = marks[k.nTop] != 0;
            for (int y = k.nTop; y <= k.nBottom; ++y)
                ASSERT_EQ(marks[y] != 0, bRead) << "component cut at row " << y;
            (bRead ? expected : leftOut).push_back(k);
        }
        ASSERT_EQ(linked.size(), expected.size());
        for (size_t i = 0; i < linked.size(); ++i) {
            ASSERT_EQ(
                std::tie(linked[i].nLeft, linked[i].nTop, linked[i].nRight, linked[i].nBottom),
                std::tie(expected[i].nLeft, expected[i].nTop, expected[i].nRight,
                         expected[i].nBottom));
            ASSERT_EQ(linked[i].runs, expected[i].runs);
        }
        if (c.bSomeLeftOut) {
            EXPECT_FALSE(leftOut.empty());
        }
        EXPECT_FALSE(expected.empty()); // the table is read

        // Nothing left out comes within reach of what is read, and what is left out stands in
        // bands lower than a block.
        const int R = Reach(banded);
        for (const Component &out : leftOut)
            for (const Component &in : expected)
                ASSERT_TRUE(out.nTop - in.nBottom > R || in.nTop - out.nBottom > R)
                    << "rows " << out.nTop << ".." << out.nBottom << " left out, " << in.nTop
                    << ".." << in.nBottom << " read";
        for (const Component &out : leftOut)
            ASSERT_LT(out.nBottom - out.nTop + 1, banded.MinTableSide());
    }
}
} // namespace
