// The junction update and the four crossing searches against an index of the crossing lines
// give what the plain members give, on random tables whose lines are out of order, overlap and
// sometimes have no segment.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cleanup/SegmentJunctions.h"
#include "support/LineTables.h"

namespace {
// A linear congruential generator fixed by its seed, so a failing table can be rebuilt from the
// seed in the trace.
struct Random {
    unsigned state;
    explicit Random(unsigned seed) : state(seed * 2654435761u + 7u) {}
    // Returns 0..n-1; n must be above 0. The low eight bits are dropped because in such a
    // generator they repeat after few steps.
    int Below(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    }
};

// Adds nLines vertical lines and then as many horizontal ones to a single block.
void MakeTables(CFormAnalyzer &ctx, Random &rnd, int nLines)
{
    MakeBlocks(ctx, {FormRect{0, 0, 1500, 1500}});
    for (int side = 0; side < 2; ++side)
        for (int v = 0; v < nLines; ++v) {
            std::vector<LineSegment> segs;
            // The jitter is -30..29. With 20 lines the pitch is 75 and the order holds; with 200
            // it is about 7, so neighbours often change places.
            const int across = v * 1500 / nLines + rnd.Below(60) - 30;
            const int n = rnd.Below(10) == 0 ? 0 : 1 + rnd.Below(6);
            for (int i = 0; i < n; ++i) {
                // Starts along a line still ascend, but pieces can overlap: with n = 6 the pitch
                // is 250, while a segment may reach 79 + 269 = 348 past its slot's start.
                const int a = across + rnd.Below(7) - 3, lo = i * 1500 / n + rnd.Below(80);
                const int len = 10 + rnd.Below(260);
                segs.push_back(side == 0 ? Seg(a, lo, a + 2, lo + len)
                                         : Seg(lo, a, lo + len, a + 2));
            }
            if (side == 0)
                AddVerLine(ctx, 0, segs);
            else
                AddHorLine(ctx, 0, segs);
        }
}

TEST(IndexedSearch, SearchesAndJunctionUpdatesMatchThePlainOnes)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random rnd(seed);
        CFormAnalyzer ctx;
        // Odd seeds give sparse tables, even seeds dense ones.
        MakeTables(ctx, rnd, seed % 2 ? 20 : 200);
        CrossingIndex verLines, horLines;
        ASSERT_EQ(verLines.Build(ctx, 0, true), 1);
        ASSERT_EQ(horLines.Build(ctx, 0, false), 1);
        for (int q = 0; q < 400; ++q) {
            // Starts run from -50 to 1549, so some rectangles lie partly or wholly outside the
            // block.
            const int x = rnd.Below(1600) - 50, y = rnd.Below(1600) - 50;
            // The two moduli mix the shapes: q = 0 may be large both ways, q = 1 is small both
            // ways, q = 2 may only be wide and q = 3 only tall.
            const FormRect rect{x, y, x + rnd.Below(q % 2 ? 40 : 700),
                                y + rnd.Below(q % 3 ? 40 : 700)};
            int plain[8], indexed[8];
            // Both arrays start from the same marker, so an output that only one of the two
            // searches writes shows up as a difference.
            for (int &n : plain)
                n = -7;
            std::memcpy(indexed, plain, sizeof plain);
            ctx.FindFirstVerSegment(0, rect, &plain[0], &plain[1]);
            ctx.FindLastVerSegment(0, rect, &plain[2], &plain[3]);
            ctx.FindFirstHorSegment(0, rect, &plain[4], &plain[5]);
            ctx.FindLastHorSegment(0, rect, &plain[6], &plain[7]);
            FindFirstVerSegment(ctx, verLines, 0, rect, &indexed[0], &indexed[1]);
            FindLastVerSegment(ctx, verLines, 0, rect, &indexed[2], &indexed[3]);
            FindFirstHorSegment(ctx, horLines, 0, rect, &indexed[4], &indexed[5]);
            FindLastHorSegment(ctx, horLines, 0, rect, &indexed[6], &indexed[7]);
            ASSERT_EQ(std::vector<int>(plain, plain + 8), std::vector<int>(indexed, indexed + 8))
                << "query " << q;
        }
        // Every segment's junctions, updated both ways from the same starting fields.
        for (int j = 0; j < ctx.n_pnHorLineNum[0]; ++j)
            for (int k = 0; k < ctx.n_ppnHorSegNum[0][j]; ++k) {
                LineSegment &s = ctx.n_pppHorLines[0][j][k];
                const LineSegment before = s;
                ctx.ComputeHorSegJunctions(0, j, k);
                const LineSegment plain = s;
                // The plain update wrote into the table itself, so the segment is put back before
                // the indexed one runs.
                s = before;
                UpdateHorSegJunctions(ctx, verLines, 0, j, k);
                ASSERT_EQ(std::memcmp(&plain, &s, sizeof s), 0) << j << "/" << k;
            }
        for (int j = 0; j < ctx.n_pnVerLineNum[0]; ++j)
            for (int k = 0; k < ctx.n_ppnVerSegNum[0][j]; ++k) {
                LineSegment &s = ctx.n_pppVerLines[0][j][k];
                const LineSegment before = s;
                ctx.ComputeVerSegJunctions(0, j, k);
                const LineSegment plain = s;
                s = before;
                // Vertical segments are crossed by horizontal lines, hence the other index.
                UpdateVerSegJunctions(ctx, horLines, 0, j, k);
                ASSERT_EQ(std::memcmp(&plain, &s, sizeof s), 0) << j << "/" << k;
            }
    }
}
} // namespace
