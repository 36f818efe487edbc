// Thickness trimming: where the trimmed band lands for a densest row near the top, near the
// bottom and in the middle, for both twins (whose bottom-edge cases differ by one).
#include <gtest/gtest.h>

#include <string>

#include "support/LineTables.h"
#include "support/TestPage.h"

namespace {

constexpr int UNTOUCHED_WIDTH = 999;

// A segment 50 long (u = 10..59) whose band is v1..v2; every band row holds 10 black pixels,
// the densest rows 40. The block spans u 0..199 and v 0..blockEnd.
struct TrimCase {
    const char *what;
    bool ver;
    int thick; // n_nHorThick or n_nVerThick
    int v1, v2;
    int densest, alsoDensest; // band indices; -1 for none
    int blockEnd;
    int expV1, expV2;
    bool trimmed;
};

const TrimCase kTrimCases[] = {
    {"near the top", false, 4, 100, 119, 2, -1, 199, 100, 103, true},
    {"near the bottom", false, 4, 100, 119, 17, -1, 199, 116, 119, true},
    {"in the middle", false, 4, 100, 119, 10, -1, 199, 109, 111, true},
    {"ties go to the upper row", false, 4, 100, 119, 10, 17, 199, 109, 111, true},
    {"index T is not near the top", false, 4, 100, 119, 4, -1, 199, 103, 105, true},
    {"index H - T is not near the bottom", false, 4, 100, 119, 16, -1, 199, 115, 117, true},
    {"not thick enough", false, 4, 100, 107, 2, -1, 199, 100, 107, false},
    {"T = 5 near the bottom", false, 5, 100, 119, 18, -1, 199, 116, 119, true},
    {"T = 5 near the bottom, vertical keeps one more", true, 5, 100, 119, 18, -1, 199, 115, 119,
     true},
    {"vertical in the middle", true, 4, 50, 69, 10, -1, 199, 59, 61, true},
    {"vertical near the left", true, 4, 50, 69, 1, -1, 199, 50, 53, true},
    {"T = 10 in the middle", false, 10, 100, 130, 15, -1, 199, 111, 119, true},
    {"kept above the block's last row", false, 10, 100, 130, 15, -1, 117, 111, 116, true},
    {"vertical kept left of the block's last column", true, 10, 100, 130, 15, -1, 117, 111, 116,
     true},
};

TEST(TrimThickSegments, NarrowsTheBandAroundItsDensestRow)
{
    for (const TrimCase &c : kTrimCases) {
        SCOPED_TRACE(c.what);
        TestPage page(220, 220);
        auto put = [&](int u, int v) { c.ver ? page.Set(v, u) : page.Set(u, v); };
        for (int v = c.v1; v <= c.v2; ++v) {
            const int i = v - c.v1;
            const int n = (i == c.densest || i == c.alsoDensest) ? 40 : 10;
            for (int u = 10; u < 10 + n; ++u)
                put(u, v);
        }
        CFormAnalyzer ctx;
        ASSERT_EQ(LoadPage(ctx, page), 1);
        ctx.n_nHorThick = ctx.n_nVerThick = c.thick;
        const LineSegment s = Seg(10, c.v1, 59, c.v2, LINE_SINGLE, UNTOUCHED_WIDTH);
        if (c.ver) {
            MakeBlocks(ctx, {{0, 0, c.blockEnd, 199}});
            AddVerLine(ctx, 0, {Seg(s.nY1, s.nX1, s.nY2, s.nX2, LINE_SINGLE, UNTOUCHED_WIDTH)});
        } else {
            MakeBlocks(ctx, {{0, 0, 199, c.blockEnd}});
            AddHorLine(ctx, 0, {s});
        }

        EXPECT_EQ(ctx.TrimThickSegments(), 1);
        const LineSegment out = c.ver ? VerLine(ctx, 0, 0)[0] : HorLine(ctx, 0, 0)[0];
        EXPECT_EQ(c.ver ? out.nX1 : out.nY1, c.expV1);
        EXPECT_EQ(c.ver ? out.nX2 : out.nY2, c.expV2);
        EXPECT_EQ(c.ver ? out.nY1 : out.nX1, 10); // the extent along the line stays
        EXPECT_EQ(c.ver ? out.nY2 : out.nX2, 59);
        EXPECT_EQ(out.nLineWidth, c.trimmed ? c.thick : UNTOUCHED_WIDTH);
    }
}

// Every segment of every line is trimmed, the horizontal ones with the horizontal thickness and
// the vertical ones with the vertical thickness.
TEST(TrimThickSegments, UsesEachTwinsOwnThickness)
{
    TestPage page(220, 220);
    CFormAnalyzer ctx;
    ASSERT_EQ(LoadPage(ctx, page), 1);
    ctx.n_nHorThick = 4;
    ctx.n_nVerThick = 6;
    MakeBlocks(ctx, {{0, 0, 199, 199}});
    // Blank page: the first row (column) is the densest, so each band keeps its top (left) edge.
    AddHorLine(ctx, 0, {Seg(10, 20, 59, 39), Seg(70, 20, 120, 39)});
    AddVerLine(ctx, 0, {Seg(100, 10, 119, 59)});
    ctx.TrimThickSegments();
    for (const LineSegment &s : HorLine(ctx, 0, 0)) {
        EXPECT_EQ(s.nY2, 23);
        EXPECT_EQ(s.nLineWidth, 4);
    }
    const LineSegment v = VerLine(ctx, 0, 0)[0];
    EXPECT_EQ(v.nX2, 104); // 100 + 0.8 x 6 truncated
    EXPECT_EQ(v.nLineWidth, 6);
}

} // namespace
