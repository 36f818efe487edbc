// The blocks read without their dots: of a block's pixels, the filter keeps exactly those that lie
// in a horizontal or vertical black run of at least 1 mm, as a pixel-by-pixel reading says; small
// components near it go; other components stay; and the block's runs are rebuilt from what it
// keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/WordGaps.h"
#include "context/FormAnalyzer.h"
#include "support/FormPages.h"
#include "support/TestPage.h"

namespace {

// The pixel-by-pixel reading of the rule: the lengths of the runs through each pixel.
bool KeptByRule(const TestPage &page, int x, int y, int n)
{
    if (!page.Get(x, y))
        return false;
    int h = 1, v = 1;
    for (int i = x - 1; i >= 0 && page.Get(i, y); --i)
        ++h;
    for (int i = x + 1; i < page.bytesPerRow * 8 && page.Get(i, y); ++i)
        ++h;
    for (int i = y - 1; i >= 0 && page.Get(x, i); --i)
        ++v;
    for (int i = y + 1; i < page.height && page.Get(x, i); ++i)
        ++v;
    return h >= n || v >= n;
}

// A framed page (the frame makes the whole page one block) filled with noise of the given
// density, strokes of all lengths around the run length, and a rule. With columns, that many
// vertical rules of 1 to 4 pixels cross it (some across a 64-pixel word's end), and the noise
// keeps to the middle third of the rows: above and below it the rows are alike, only the rules'
// crossings.
// Whether pixel x, y of a packed page reads as black to the run finding: black, or in a white
// gap of up to 3 pixels between black ones of its byte.
bool BlackWhenClosed(const unsigned char *pPage, int bpl, int x, int y)
{
    const uint64_t closed = CloseGapsInBytes(pPage[static_cast<size_t>(y) * bpl + x / 8]);
    return (closed >> (7 - x % 8)) & 1;
}

TestPage NoisyFramedPage(int w, int h, int density, unsigned seed, int columns = 0)
{
    TestPage page(w, h);
    page.FrameRect(0, 0, w - 1, h - 1, 2);
    for (int k = 1; k <= columns; ++k)
        page.VLine(k * (w - 8) / (columns + 1) + (k % 3) * 21, 2, h - 3, 1 + k % 4);
    unsigned s = seed * 2654435761u + 1;
    const int top = columns > 0 ? h / 3 : 4, bottom = columns > 0 ? 2 * h / 3 : h - 4;
    for (int y = top; y < bottom; ++y)
        for (int x = 4; x < w - 4; ++x) {
            s = s * 1664525u + 1013904223u;
            if (static_cast<int>((s >> 8) % 100) < density)
                page.Set(x, y);
        }
    for (int len = 5; len <= 16; ++len) {
        page.HLine(10, 10 + len - 1, 10 + 3 * len);
        page.VLine(w - 20 - 3 * len, h - 30 - len, h - 31);
    }
    page.HLine(4, w - 5, h / 2, 3);
    return page;
}

// Runs the filter on the page and checks what it hides and the runs it leaves, against the
// pixel-by-pixel reading: the blocks' pixels outside long runs go, and so do the small components
// within a block's reach; nothing else changes. Counts the pixels it saw of each kind.
struct FilterCounts {
    int nKept = 0, nRemoved = 0, nSmall = 0, nOther = 0;
};

void CheckFilter(const TestPage &page, int dpi, const std::string &label, FilterCounts &seen)
{
    // The filter hides the dots on the page it reads; `page` keeps the pixels as drawn.
    TestPage read = page;
    CFormAnalyzer ctx;
    ASSERT_EQ(ctx.StartAnalysis(read.data(), page.width, page.height, PixelsPerMetre(dpi)), 1);
    ASSERT_EQ(ctx.SelectTableBlocks(), 1);
    ASSERT_GE(ctx.n_nBlockNum, 1) << label;
    const int n = std::max(2, ctx.n_nOneMM), m = CFormAnalyzer::SHADING_BLOCK_MARGIN;
    // Which pixels are the blocks', and which belong to components smaller than n both ways
    // within a block's reach.
    TestPage block(page.width, page.height), small(page.width, page.height);
    for (int i = 0; i < ctx.n_nCompNum; ++i) {
        const ComponentRecord &c = ctx.n_pComps[i];
        bool bSmall = false;
        for (int b = 0; b < ctx.n_nBlockNum && i >= ctx.n_nBlockNum; ++b) {
            const ComponentRecord &k = ctx.n_pComps[b];
            bSmall = bSmall || (c.nRight - c.nLeft + 1 < n && c.nBottom - c.nTop + 1 < n &&
                                c.nRight >= k.nLeft - m && c.nLeft <= k.nRight + m &&
                                c.nBottom >= k.nTop - m && c.nTop <= k.nBottom + m);
        }
        if (i >= ctx.n_nBlockNum && !bSmall)
            continue;
        const CompRun *pRuns = ctx.ComponentRuns(i);
        for (int r = 0; r < c.nRunNum; ++r)
            (i < ctx.n_nBlockNum ? block : small).HLine(pRuns[r].nX1, pRuns[r].nX2, pRuns[r].nY);
    }
    ASSERT_EQ(ctx.ReadBlocksWithoutDots(), 1);
    ASSERT_EQ(ctx.n_pImage, read.data());
    FilterCounts counts;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.bytesPerRow * 8; ++x) {
            const bool kept = (ctx.n_pImage[y * page.bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
            bool expected = page.Get(x, y);
            if (block.Get(x, y))
                expected = KeptByRule(page, x, y, n);
            else if (small.Get(x, y))
                expected = false, ++counts.nSmall;
            else if (expected)
                ++counts.nOther;
            ASSERT_EQ(kept, expected) << label << " at " << x << "," << y;
            counts.nKept += kept;
            counts.nRemoved += page.Get(x, y) && !kept;
        }
    EXPECT_GT(counts.nKept, 0) << label;
    EXPECT_GT(counts.nRemoved, 0) << label;
    seen.nSmall += counts.nSmall;
    seen.nOther += counts.nOther;

    // The blocks' runs are, within their runs as they were, those the run finding reads on the
    // page without its dots (a hidden dot between kept pixels of a byte is a closed gap, as a
    // white one is), each pixel once (a list is rewritten where it lies as long as it can be):
    // so they cover every pixel a block keeps.
    TestPage covered(page.width, page.height);
    for (int b = 0; b < ctx.n_nBlockNum; ++b) {
        const CompRun *pRuns = ctx.ComponentRuns(b);
        for (int i = 0; i < ctx.n_pComps[b].nRunNum; ++i)
            for (int x = pRuns[i].nX1; x <= pRuns[i].nX2; ++x) {
                ASSERT_TRUE(block.Get(x, pRuns[i].nY))
                    << label << " outside at " << x << "," << pRuns[i].nY;
                ASSERT_FALSE(covered.Get(x, pRuns[i].nY))
                    << label << " twice at " << x << "," << pRuns[i].nY;
                covered.Set(x, pRuns[i].nY);
            }
    }
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (block.Get(x, y)) {
                ASSERT_EQ(covered.Get(x, y), BlackWhenClosed(ctx.n_pImage, page.bytesPerRow, x, y))
                    << label << " at " << x << "," << y;
            }

    // While the solid test reads the page as it is, and for good afterwards, every hidden pixel
    // is back and nothing else changed.
    ctx.ShowDots(true);
    EXPECT_EQ(read.bits, page.bits) << label;
    ctx.ShowDots(false);
    EXPECT_NE(read.bits, page.bits) << label;
    ctx.ReadPageAsItIs();
    EXPECT_EQ(read.bits, page.bits) << label;
}

TEST(BlocksWithoutDots, KeepsExactlyThePixelsOfLongRuns)
{
    struct Case {
        int width, height, density, dpi, columns;
    };
    const Case cases[] = {{203, 150, 20, 300, 0},     {300, 170, 45, 300, 0},
                          {400, 300, 45, 600, 0},     {130, 140, 35, 150, 0},
                          {97, 90, 70, 75, 0},        {1600, 1200, 45, 1200, 0},
                          {700, 500, 45, 300, 9},     {1400, 900, 30, 600, 13}};
    FilterCounts seen; // over the cases: dots to clear, writing to keep
    for (const Case &c : cases) {
        const TestPage page = NoisyFramedPage(c.width, c.height, c.density, c.density, c.columns);
        CheckFilter(page, c.dpi, std::to_string(c.width) + "x" + std::to_string(c.height), seen);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(seen.nSmall, 0);
    EXPECT_GT(seen.nOther, 0);
}

// The same on generated forms shaded in a random grain: a dark header, whose texture rows keep
// enough pixels that their runs, found again, are more than they were and do not fit where the
// row's old runs were; and light shaded cells, whose grain is many components of the block, read
// in rows beside the plain cells.
TEST(BlocksWithoutDots, KeepsExactlyThePixelsOfLongRunsOnShadedForms)
{
    struct Case {
        FormExtra extra;
        int percent;
    };
    const Case cases[] = {{FormExtra::ShadedHeader, 80}, {FormExtra::ShadedCells, 35}};
    FilterCounts seen;
    for (const Case &c : cases) {
        FormPageOptions o;
        o.extra = c.extra;
        o.dither = Dither::Random;
        o.density = c.percent / 100.0;
        CheckFilter(MakeFormPage(o), o.dpi, "form " + std::to_string(c.percent), seen);
        if (HasFatalFailure())
            return;
    }
}

// A block joined from many components lists its runs component by component. The filter reads
// such a list in row order; what it hides and the runs it leaves are those of the same block
// listed row by row, whatever the order of the list. The list is cut into pieces of a few runs
// and the pieces are listed bottom up, as the clusters of a random texture come.
TEST(BlocksWithoutDots, TheOrderOfTheListChangesNothing)
{
    struct Case {
        int width, height, density, dpi, columns;
    };
    const Case cases[] = {{300, 170, 45, 300, 0}, {700, 500, 45, 300, 9}, {400, 300, 70, 600, 0}};
    for (const Case &c : cases)
        for (int nPiece : {3, 11}) {
            const TestPage page = NoisyFramedPage(c.width, c.height, c.density, 3, c.columns);
            TestPage pages[2] = {page, page};
            std::vector<CompRun> lists[2];
            for (int k = 0; k < 2; ++k) {
                CFormAnalyzer ctx;
                ASSERT_EQ(ctx.StartAnalysis(pages[k].data(), page.width, page.height,
                                            PixelsPerMetre(c.dpi)),
                          1);
                ASSERT_EQ(ctx.SelectTableBlocks(), 1);
                CompRun *pRuns = ctx.ComponentRuns(0);
                const int n = ctx.n_pComps[0].nRunNum;
                if (k == 1) {
                    std::vector<CompRun> pieces;
                    for (int end = n; end > 0; end -= nPiece)
                        pieces.insert(pieces.end(), pRuns + std::max(0, end - nPiece),
                                      pRuns + end);
                    std::copy(pieces.begin(), pieces.end(), pRuns);
                }
                ASSERT_EQ(ctx.ReadBlocksWithoutDots(), 1);
                const CompRun *pNew = ctx.ComponentRuns(0);
                lists[k].assign(pNew, pNew + ctx.n_pComps[0].nRunNum);
                std::sort(lists[k].begin(), lists[k].end(), [](const CompRun &a, const CompRun &b) {
                    return a.nY != b.nY ? a.nY < b.nY : a.nX1 < b.nX1;
                });
                ctx.ShowDots(false);
                TestPage hidden = pages[k];
                ctx.ReadPageAsItIs();
                EXPECT_EQ(pages[k].bits, page.bits);
                pages[k] = hidden;
            }
            EXPECT_NE(pages[0].bits, page.bits) << c.width << "x" << c.height;
            EXPECT_EQ(pages[1].bits, pages[0].bits) << c.width << "x" << c.height << " " << nPiece;
            ASSERT_EQ(lists[1].size(), lists[0].size()) << c.width << "x" << c.height;
            for (size_t i = 0; i < lists[0].size(); ++i)
                ASSERT_TRUE(lists[1][i].nX1 == lists[0][i].nX1 &&
                            lists[1][i].nX2 == lists[0][i].nX2 && lists[1][i].nY == lists[0][i].nY)
                    << c.width << "x" << c.height << " run " << i;
        }
}

// Every allocation of the stage can fail: it then reports, keeps the page it read and leaks
// nothing (the context's release finds every table whole).
TEST(BlocksWithoutDots, AFailedAllocationLeavesThePageAsItWas)
{
    const TestPage page = NoisyFramedPage(120, 100, 40, 7);
    for (long n = 1; n <= 6; ++n) {
        TestPage read = page;
        CFormAnalyzer ctx;
        ASSERT_EQ(ctx.StartAnalysis(read.data(), page.width, page.height, PixelsPerMetre(300)), 1);
        ASSERT_EQ(ctx.SelectTableBlocks(), 1);
        const long before = PlatformAllocationCount();
        PlatformFailAllocationAfter(n);
        const int ok = ctx.ReadBlocksWithoutDots();
        PlatformFailAllocationAfter(-1);
        PlatformTakeExhaustion();
        if (PlatformAllocationCount() - before < n) {
            EXPECT_EQ(ok, 1); // fewer requests than n: nothing failed
            break;
        }
        EXPECT_EQ(ok, 0) << n;
        ctx.ReadPageAsItIs();
        EXPECT_EQ(read.bits, page.bits) << n;
    }
}
} // namespace
