// The order of every run list against the plain rule: runs are attached as the rows go by, and
// when components meet, the earliest survives and the others' runs follow its own in the order
// they were met. The reference copies whole lists at every merge; the pass must give the same
// lists on pages where young components join old ones and the reverse, combs included.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "context/FormAnalyzer.h"
#include "support/HostilePages.h"
#include "support/LineTables.h"
#include "support/ReferenceRuns.h"
#include "support/TestPage.h"

namespace {
typedef RunSpan Span;

std::vector<std::vector<Span>> ReferenceLists(const TestPage &page)
{
    std::vector<std::vector<Span>> lists; // by component number; emptied when merged away
    std::vector<int> parent;
    auto find = [&parent](int c) {
        while (parent[c] != c)
            c = parent[c];
        return c;
    };
    std::vector<std::pair<Span, int>> prev; // the row above, with component numbers
    for (const std::vector<Span> &row : RowRunsByRule(page)) {
        std::vector<std::pair<Span, int>> cur;
        for (const Span &run : row) {
            std::vector<int> met; // distinct components, in the order of the runs above
            for (const auto &p : prev) {
                const bool bTouch = std::get<0>(p.first) <= std::get<1>(run) + 1 &&
                                    std::get<1>(p.first) >= std::get<0>(run) - 1;
                const int c = find(p.second);
                if (bTouch && std::find(met.begin(), met.end(), c) == met.end())
                    met.push_back(c);
            }
            if (met.empty()) {
                parent.push_back(static_cast<int>(lists.size()));
                lists.push_back({run});
                cur.emplace_back(run, static_cast<int>(lists.size()) - 1);
                continue;
            }
            const int survivor = *std::min_element(met.begin(), met.end());
            for (int c : met)
                if (c != survivor) {
                    lists[survivor].insert(lists[survivor].end(), lists[c].begin(), lists[c].end());
                    lists[c].clear();
                    parent[c] = survivor;
                }
            lists[survivor].push_back(run);
            cur.emplace_back(run, survivor);
        }
        prev = cur;
    }
    std::vector<std::vector<Span>> live;
    for (size_t c = 0; c < lists.size(); ++c)
        if (parent[c] == static_cast<int>(c))
            live.push_back(lists[c]);
    return live;
}

void ExpectSameLists(const TestPage &page)
{
    const std::vector<std::vector<Span>> expected = ReferenceLists(page);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    ASSERT_EQ(ctx.ExtractComponents(), 1);
    ASSERT_EQ(ctx.n_nCompNum, static_cast<int>(expected.size()));
    // Read from the last component back: a list is written when first read, whatever was read
    // before it.
    for (int i = ctx.n_nCompNum - 1; i >= 0; --i) {
        std::vector<Span> runs;
        const CompRun *pRuns = ctx.ComponentRuns(i);
        for (int r = 0; r < ctx.n_pComps[i].nRunNum; ++r)
            runs.emplace_back(pRuns[r].nX1, pRuns[r].nX2, pRuns[r].nY);
        ASSERT_EQ(runs, expected[i]) << "component " << i;
    }
}


TEST(RunOrder, ListsFollowTheAttachOrderOnCombsAndNoise)
{
    for (int teeth : {3, 17, 60}) {
        SCOPED_TRACE("comb of " + std::to_string(teeth));
        ExpectSameLists(MakeCombPage(teeth));
        ExpectSameLists(MirroredPage(MakeCombPage(teeth))); // teeth joining in the other order
    }
    for (unsigned seed = 1; seed <= 8; ++seed)
        for (int pct : {10, 30, 50}) {
            SCOPED_TRACE("noise " + std::to_string(pct) + "%, seed " + std::to_string(seed));
            ExpectSameLists(MakeNoisePage(97, 61, pct, seed));
        }
    ExpectSameLists(MakeBrokenGridPage(12, 9, 30, 2));
}
} // namespace
