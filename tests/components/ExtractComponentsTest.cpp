// Component extraction: runs with in-byte gaps closed, 8-connected linking, the numbering and
// run-list order of the table, and the out-of-memory paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "context/FormAnalyzer.h"
#include "support/LineTables.h"
#include "support/Messages.h"
#include "support/ReferenceRuns.h"
#include "support/TestPage.h"

namespace {
typedef std::tuple<int, int, int> Span; // a run: x1, x2, y

std::vector<Span> RunsOf(CFormAnalyzer &ctx, int i)
{
    std::vector<Span> runs;
    const CompRun *pRuns = ctx.ComponentRuns(i);
    for (int r = 0; r < ctx.n_pComps[i].nRunNum; ++r) {
        const CompRun &run = pRuns[r];
        runs.emplace_back(run.nX1, run.nX2, run.nY);
    }
    return runs;
}

// A page of raw row bytes (spare bits included).
TestPage RawPage(int width, int height, const std::vector<unsigned char> &bytes)
{
    TestPage page(width, height);
    page.bits = bytes;
    return page;
}

// The components of a page found the slow way: every byte of a row has its gaps of at most 3
// white pixels between two black ones filled, the row's runs are the black stretches of that,
// and runs of consecutive rows are joined when they overlap or meet at a corner. Components come
// ordered by their first run in raster order, each with its runs sorted.
std::vector<std::vector<Span>> ReferenceComponents(const TestPage &page)
{
    std::vector<Span> runs;
    for (const std::vector<Span> &row : RowRunsByRule(page))
        runs.insert(runs.end(), row.begin(), row.end());
    std::vector<int> parent(runs.size());
    for (size_t i = 0; i < runs.size(); ++i)
        parent[i] = static_cast<int>(i);
    auto find = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (size_t i = 0; i < runs.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const auto [ax1, ax2, ay] = runs[i];
            const auto [bx1, bx2, by] = runs[j];
            if (by == ay - 1 && ax1 <= bx2 + 1 && ax2 >= bx1 - 1)
                parent[find(static_cast<int>(i))] = find(static_cast<int>(j));
        }
    // Runs are in raster order, so a component's first run is its earliest index.
    std::vector<int> order;
    std::vector<std::vector<Span>> comps;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int root = find(static_cast<int>(i));
        auto it = std::find(order.begin(), order.end(), root);
        if (it == order.end()) {
            order.push_back(root);
            comps.emplace_back();
            it = order.end() - 1;
        }
        comps[it - order.begin()].push_back(runs[i]);
    }
    return comps;
}
} // namespace

TEST(ExtractComponents, EmptyPageHasTablesAndNoComponent)
{
    TestPage page(40, 12);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    EXPECT_EQ(ctx.ExtractComponents(), 1);
    EXPECT_EQ(ctx.n_nCompNum, 0);
    EXPECT_NE(ctx.n_pComps, nullptr);
    EXPECT_NE(ctx.n_ppCompRuns, nullptr);
}

TEST(ExtractComponents, RunsOfSingleRows)
{
    struct Case {
        const char *name;
        int width;
        std::vector<unsigned char> bytes;
        std::vector<std::vector<Span>> comps;
    };
    const Case cases[] = {
        // Pixels 0 and 3: the gap of two inside the byte is closed.
        {"gap closed in byte", 8, {0x90}, {{Span{0, 3, 0}}}},
        // Pixels 7 and 10: a gap across the byte boundary stays open.
        {"gap across bytes", 16, {0x01, 0x20}, {{Span{7, 7, 0}}, {Span{10, 10, 0}}}},
        // Nine pixels wide: the seven spare bits of the second byte are read too.
        {"spare bits", 9, {0xFF, 0xFF}, {{Span{0, 15, 0}}}},
        // A run continues across bytes only where both edge pixels are black.
        {"run across bytes", 24, {0x01, 0xFF, 0x80}, {{Span{7, 16, 0}}}},
        // Two runs in one byte, the second one continued by the next byte.
        {"second run continues", 16, {0x81, 0xC1}, {{Span{0, 0, 0}}, {Span{7, 9, 0}}, {Span{15, 15, 0}}}},
        // Ten black bytes: the stretch skipped eight at a time ends in the right place.
        {"long stretch", 96, {0, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0},
         {{Span{12, 91, 0}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, RawPage(c.width, 1, c.bytes)), 1);
        ASSERT_EQ(ctx.ExtractComponents(), 1);
        ASSERT_EQ(ctx.n_nCompNum, static_cast<int>(c.comps.size()));
        for (int i = 0; i < ctx.n_nCompNum; ++i)
            EXPECT_EQ(RunsOf(ctx, i), c.comps[i]) << "component " << i;
    }
    // The box of the spare-bit run reaches column 15.
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, RawPage(9, 1, {0xFF, 0xFF})), 1);
    ASSERT_EQ(ctx.ExtractComponents(), 1);
    EXPECT_EQ(ctx.n_pComps[0].nLeft, 0);
    EXPECT_EQ(ctx.n_pComps[0].nRight, 15);
}

TEST(ExtractComponents, DiagonalNeighboursTouch)
{
    struct Case {
        int secondColumn;
        int components;
    };
    for (const Case c : {Case{6, 1}, Case{4, 1}, Case{5, 1}, Case{7, 2}, Case{3, 2}}) {
        SCOPED_TRACE(c.secondColumn);
        TestPage page(24, 2);
        page.Set(5, 0);
        page.Set(c.secondColumn, 1);
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, page), 1);
        ASSERT_EQ(ctx.ExtractComponents(), 1);
        EXPECT_EQ(ctx.n_nCompNum, c.components);
    }
}

// The pass writes a list only when a stage first reads it. Lists still unread when the table is
// rearranged (exchanged, deleted, merged) come out as their components' lists all the same, and
// a second pass on the same context starts from a table of its own.
TEST(ExtractComponents, ListsReadAfterTheTableIsRearrangedAreTheirComponentsLists)
{
    TestPage page(40, 8);
    page.FillRect(0, 0, 1, 3);   // an arm, merged below with the second one
    page.FillRect(20, 1, 21, 3);
    page.FillRect(0, 4, 21, 4);
    page.Set(30, 0);             // two dots
    page.Set(35, 6);
    const std::vector<Span> u = {Span{0, 1, 0}, Span{0, 1, 1}, Span{0, 1, 2},  Span{0, 1, 3},
                                Span{20, 21, 1}, Span{20, 21, 2}, Span{20, 21, 3}, Span{0, 21, 4}};
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(ctx.ExtractComponents(), 1);
        ASSERT_EQ(ctx.n_nCompNum, 3);
        ctx.SwapComponents(0, 2);  // the lower dot, the upper dot, the U
        ctx.MergeComponents(0, 1); // both dots, the U
        ASSERT_EQ(ctx.n_nCompNum, 2);
        EXPECT_EQ(RunsOf(ctx, 1), u);
        EXPECT_EQ(RunsOf(ctx, 0), (std::vector<Span>{Span{35, 35, 6}, Span{30, 30, 0}}));
        ctx.DeleteComponent(0);
        EXPECT_EQ(RunsOf(ctx, 0), u);
    }
}

// Two arms, first seen as two components, meet in the bottom bar: the earlier one survives, its
// list holds its own runs, then the other arm's, then the bar. A later component moves down.
TEST(ExtractComponents, UShapeMergesIntoTheEarlierComponent)
{
    TestPage page(40, 8);
    page.FillRect(0, 0, 1, 3);   // left arm
    page.FillRect(20, 1, 21, 3); // right arm, starting a row lower
    page.Set(30, 0);             // a dot: third component before the merge
    page.Set(35, 6);             // a dot below: fourth before the merge
    page.FillRect(0, 4, 21, 4);  // bottom bar
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    ASSERT_EQ(ctx.ExtractComponents(), 1);
    ASSERT_EQ(ctx.n_nCompNum, 3);
    const std::vector<Span> u = {Span{0, 1, 0}, Span{0, 1, 1}, Span{0, 1, 2},  Span{0, 1, 3},
                                Span{20, 21, 1}, Span{20, 21, 2}, Span{20, 21, 3}, Span{0, 21, 4}};
    EXPECT_EQ(RunsOf(ctx, 0), u);
    EXPECT_EQ(RunsOf(ctx, 1), std::vector<Span>{Span(30, 30, 0)});
    EXPECT_EQ(RunsOf(ctx, 2), std::vector<Span>{Span(35, 35, 6)});
    const ComponentRecord &c0 = ctx.n_pComps[0];
    EXPECT_EQ(std::make_tuple(c0.nLeft, c0.nTop, c0.nRight, c0.nBottom, c0.nRunNum),
              std::make_tuple(0, 0, 21, 4, 8));
    const ComponentRecord &c1 = ctx.n_pComps[1];
    EXPECT_EQ(std::make_tuple(c1.nLeft, c1.nTop, c1.nRight, c1.nBottom, c1.nRunNum),
              std::make_tuple(30, 0, 30, 0, 1));
}

// Three arms join in one run: both later arms merge into the first, in the order they are met,
// and a run of the previous row that touches two runs of the current row links both.
TEST(ExtractComponents, SeveralMergesInOneRun)
{
    TestPage page(32, 4);
    page.Set(2, 0);
    page.Set(12, 0);
    page.Set(22, 0);
    page.FillRect(2, 1, 22, 1);
    page.Set(10, 2); // under the bar: joins the merged component
    page.Set(20, 2);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    ASSERT_EQ(ctx.ExtractComponents(), 1);
    ASSERT_EQ(ctx.n_nCompNum, 1);
    const std::vector<Span> expected = {Span{2, 2, 0},  Span{12, 12, 0}, Span{22, 22, 0},
                                       Span{2, 22, 1}, Span{10, 10, 2}, Span{20, 20, 2}};
    EXPECT_EQ(RunsOf(ctx, 0), expected);
}

// Random pages against the slow reference: the same components, in the same order, with the
// same runs, and boxes that enclose them.
TEST(ExtractComponents, MatchesReferenceOnRandomPages)
{
    unsigned state = 7;
    auto next = [&]() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFFu;
    };
    for (int trial = 0; trial < 60; ++trial) {
        const int width = 1 + static_cast<int>(next() % 150);
        const int height = 1 + static_cast<int>(next() % 40);
        const unsigned density = 1 + next() % 6; // one bit in `density` is black
        TestPage page(width, height);
        for (auto &byte : page.bits) {
            unsigned b = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (next() % density == 0)
                    b |= 1u << bit;
            byte = static_cast<unsigned char>(b);
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial << " " << width << "x" << height);
        const std::vector<std::vector<Span>> expected = ReferenceComponents(page);
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, page), 1);
        ASSERT_EQ(ctx.ExtractComponents(), 1);
        ASSERT_EQ(ctx.n_nCompNum, static_cast<int>(expected.size()));
        for (int i = 0; i < ctx.n_nCompNum; ++i) {
            std::vector<Span> runs = RunsOf(ctx, i);
            // The first run of a list is the component's first run in raster order.
            ASSERT_EQ(runs.front(), expected[i].front());
            std::sort(runs.begin(), runs.end(), [](const Span &a, const Span &b) {
                return std::tie(std::get<2>(a), std::get<0>(a)) <
                       std::tie(std::get<2>(b), std::get<0>(b));
            });
            ASSERT_EQ(runs, expected[i]);
            const ComponentRecord &c = ctx.n_pComps[i];
            int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
            for (const Span &r : runs) {
                left = std::min(left, std::get<0>(r));
                right = std::max(right, std::get<1>(r));
                top = std::min(top, std::get<2>(r));
                bottom = std::max(bottom, std::get<2>(r));
            }
            EXPECT_EQ(std::make_tuple(c.nLeft, c.nRight, c.nTop, c.nBottom),
                      std::make_tuple(left, right, top, bottom));
        }
    }
}

// Every allocation of the pass fails once in turn: each failure reports one of the pass's texts,
// returns 0 and leaves a table that the destructor can release (every listed component has its
// run list). Over all the failures every documented report shows up.
TEST(ExtractComponents, EveryFailedAllocationReportsAndLeavesValidTables)
{
    TestPage page(64, 24);
    page.FillRect(0, 0, 1, 15);   // a long arm: its run list grows
    page.FillRect(30, 2, 31, 15); // the other arm, merged when the bar comes
    page.FillRect(0, 16, 31, 16);
    for (int i = 0; i < 6; ++i)
        page.Set(40 + 10 * (i % 2), 18 + 2 * (i / 2)); // more components than the table starts with
    const std::set<std::string> allowed = {
        "Not enough memory!",           "Not enough memory ---vek!--1",
        "Not enough memory ---vek!--2", "Not enough memory--4",
        "Not enough memory--5"};
    std::set<std::string> seen;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        MessageCapture messages;
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, page), 1);
        PlatformFailAllocationAfter(n);
        const int result = ctx.ExtractComponents();
        PlatformFailAllocationAfter(-1);
        if (result == 1) {
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_EQ(ctx.n_nCompNum, 7);
            EXPECT_GT(n, 6);
            break;
        }
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(allowed.count(messages.texts[0]), 1u) << messages.texts[0];
        seen.insert(messages.texts[0]);
        ASSERT_GE(ctx.n_nCompNum, 0);
        for (int i = 0; i < ctx.n_nCompNum; ++i) {
            ASSERT_NE(ctx.n_ppCompRuns[i], nullptr);
            EXPECT_GE(ctx.n_pComps[i].nRunNum, 1);
        }
        ASSERT_LT(n, 1000);
    }
    EXPECT_EQ(seen, allowed);
}
