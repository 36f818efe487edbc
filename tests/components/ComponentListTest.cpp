// The component list operations and the main-component choice of the skew path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "context/FormAnalyzer.h"
#include "support/Messages.h"

namespace {
// Gives the context components with the given (left, right) spans, each in its own row with a
// run list of one run, so that entries can be told apart after they move.
void MakeComponents(CFormAnalyzer &ctx, const std::vector<std::pair<int, int>> &spans)
{
    const size_t n = spans.size();
    ctx.n_pComps = static_cast<ComponentRecord *>(std::calloc(n ? n : 1, sizeof(ComponentRecord)));
    ctx.n_ppCompRuns = static_cast<CompRun **>(std::calloc(n ? n : 1, sizeof(CompRun *)));
    for (size_t i = 0; i < n; ++i) {
        const int y = static_cast<int>(i);
        ctx.n_pComps[i] = ComponentRecord{spans[i].first, spans[i].second, y, y, 1, 0};
        ctx.n_ppCompRuns[i] = static_cast<CompRun *>(std::malloc(sizeof(CompRun)));
        *ctx.n_ppCompRuns[i] = CompRun{spans[i].first, spans[i].second, y};
    }
    ctx.n_nCompNum = static_cast<int>(n);
}

// The row an entry was made in: its identity.
std::vector<int> Identities(const CFormAnalyzer &ctx)
{
    std::vector<int> ids;
    for (int i = 0; i < ctx.n_nCompNum; ++i) {
        EXPECT_EQ(ctx.n_pComps[i].nTop, ctx.n_ppCompRuns[i][0].nY) << "record and list apart";
        ids.push_back(ctx.n_pComps[i].nTop);
    }
    return ids;
}
} // namespace

TEST(ComponentList, SwapMovesRecordAndRunListTogether)
{
    CFormAnalyzer ctx;
    MakeComponents(ctx, {{0, 5}, {10, 19}, {30, 32}});
    ctx.n_pComps[2].nWidth = 77;
    ctx.SwapComponents(0, 2);
    EXPECT_EQ(Identities(ctx), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(ctx.n_pComps[0].nLeft, 30);
    EXPECT_EQ(ctx.n_pComps[0].nRight, 32);
    EXPECT_EQ(ctx.n_pComps[0].nWidth, 77);
    EXPECT_EQ(ctx.n_pComps[2].nWidth, 0);
}

TEST(ComponentList, DeleteKeepsTheOrderOfTheRest)
{
    struct Case {
        int k;
        std::vector<int> remaining;
    };
    for (const Case &c : {Case{0, {1, 2, 3}}, Case{3, {0, 1, 2}}, Case{1, {0, 2, 3}}}) {
        SCOPED_TRACE(c.k);
        CFormAnalyzer ctx;
        MakeComponents(ctx, {{0, 1}, {2, 3}, {4, 5}, {6, 7}});
        EXPECT_EQ(ctx.DeleteComponent(c.k), 1);
        EXPECT_EQ(ctx.n_nCompNum, 3);
        EXPECT_EQ(Identities(ctx), c.remaining);
    }
}

TEST(SelectMainComponent, WidestMovesToTheFront)
{
    // Widths 5, 9, 9: the first of the two widest comes to the front, the former front takes
    // its place, and the equally wide third stays where it was.
    CFormAnalyzer ctx;
    MakeComponents(ctx, {{10, 15}, {0, 9}, {20, 29}});
    EXPECT_EQ(ctx.SelectMainComponent(), 1);
    EXPECT_EQ(Identities(ctx), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(ctx.n_pComps[0].nWidth, 9);
    EXPECT_EQ(ctx.n_pComps[1].nWidth, 5);
    EXPECT_EQ(ctx.n_pComps[2].nWidth, 9);
    EXPECT_EQ(ctx.n_nBlockNum, 0);
}

TEST(SelectMainComponent, ThirtyTwoMillimetresMakeTheBlock)
{
    // At 300 dpi 4 mm are 47 pixels, so the widest component needs a width of 376.
    struct Case {
        int right;
        int blocks;
    };
    for (const Case c : {Case{476, 1}, Case{475, 0}}) {
        SCOPED_TRACE(c.right);
        CFormAnalyzer ctx;
        ASSERT_EQ(ctx.n_nFourMM, 47);
        MakeComponents(ctx, {{0, 3}, {100, c.right}});
        EXPECT_EQ(ctx.SelectMainComponent(), 1);
        EXPECT_EQ(ctx.n_pComps[0].nLeft, 100);
        EXPECT_EQ(ctx.n_nBlockNum, c.blocks);
    }
}

TEST(SelectMainComponent, EmptyPageIsReported)
{
    MessageCapture messages;
    CFormAnalyzer ctx;
    MakeComponents(ctx, {});
    EXPECT_EQ(ctx.SelectMainComponent(), 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Nothing in this image!"});
    EXPECT_EQ(ctx.n_nBlockNum, 0);
}
