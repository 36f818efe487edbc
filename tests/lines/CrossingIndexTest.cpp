// The crossing index must meet exactly the segments a plain walk meets, in the same order, on
// any table: lines out of order, segments of one line out of order or overlapping, empty lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "context/FormAnalyzer.h"
#include "lines/CrossingIndex.h"
#include "support/LineTables.h"
#include "support/Messages.h"

namespace {
// A small generator that depends on nothing but its seed, so the seed named in a failure trace
// reproduces the same tables and queries. Unsigned arithmetic makes the overflow in each step well
// defined.
struct Random {
    unsigned state;
    explicit Random(unsigned seed) : state(seed * 2654435761u + 1u) {}
    int Below(int n)
    {
        // The result lies in 0..n-1, so n must be positive. The low eight bits are dropped because
        // in a generator of this kind they repeat after short cycles.
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<unsigned>(n));
    }
};

// nLines vertical and as many horizontal lines of up to nSegs segments each, placed roughly in
// order as extraction leaves them but shuffled a little, with some lines left empty.
void MakeTables(CFormAnalyzer &ctx, Random &rnd, int nLines, int nSegs)
{
    MakeBlocks(ctx, {FormRect{0, 0, 2000, 2000}});
    for (int side = 0; side < 2; ++side)
        for (int v = 0; v < nLines; ++v) {
            std::vector<LineSegment> segs;
            // The jitter of -60 to 59 decides how disordered the lines are. Twelve lines stand
            // about 166 apart and keep their order, while 150 lines stand about 13 apart and often
            // change places.
            const int across = v * 2000 / nLines + rnd.Below(120) - 60;
            // About one line in eight stays empty; the others get 1 to nSegs segments.
            const int n = rnd.Below(8) == 0 ? 0 : 1 + rnd.Below(nSegs);
            for (int i = 0; i < n; ++i) {
                const int a = across + rnd.Below(9) - 4, w = 1 + rnd.Below(6);
                // Starts are spread evenly and then moved by -100 to 99. With 40 segments they are
                // only 50 apart, so segments of one line overlap and come out of order.
                const int lo = i * 2000 / n + rnd.Below(200) - 100, len = 5 + rnd.Below(300);
                segs.push_back(side == 0 ? Seg(a, lo, a + w, lo + len)
                                         : Seg(lo, a, lo + len, a + w));
            }
            if (side == 0)
                AddVerLine(ctx, 0, segs);
            else
                AddHorLine(ctx, 0, segs);
        }
}

// GetJunctionCode is given rectangles here, so a segment's box is converted first.
FormRect RectOf(const LineSegment &s)
{
    return {s.nX1, s.nY1, s.nX2, s.nY2};
}

// The meeting pairs of a walk, in the order met.
std::vector<std::pair<int, int>> Meetings(CFormAnalyzer &ctx, const CrossingIndex &index,
                                          bool bVertical, const FormRect &rect, bool bForward)
{
    std::vector<std::pair<int, int>> met;
    // The walk proposes segments and GetJunctionCode decides whether they really meet the
    // rectangle. Proposals that do not meet it are dropped, so two walks compare equal when their
    // true meetings and the order of these agree. Returning false keeps the walk going.
    index.Walk(rect, bForward, [&](int v, int i) {
        const FormRect seg = RectOf((bVertical ? ctx.n_pppVerLines : ctx.n_pppHorLines)[0][v][i]);
        // The horizontal box goes first and the vertical one second, so the arguments swap with
        // the kind of line that was indexed.
        if ((bVertical ? ctx.GetJunctionCode(rect, seg) : ctx.GetJunctionCode(seg, rect)) != 0)
            met.emplace_back(v, i);
        return false;
    });
    return met;
}

TEST(CrossingIndex, MeetsWhatThePlainWalkMeetsInItsOrder)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random rnd(seed);
        // The seeds cover all four pairings of table size: seed 1 gives 12 lines of up to 4
        // segments, seed 2 gives 150 of up to 4, seed 3 gives 12 of up to 40, and seed 6 gives 150
        // of up to 40.
        CFormAnalyzer ctx;
        // Small tables live in the index itself, larger ones on the heap.
        MakeTables(ctx, rnd, seed % 2 ? 12 : 150, seed % 3 ? 4 : 40);
        for (bool bVertical : {true, false}) {
            // The second object is set up with Plain and serves as the reference for the indexed
            // one.
            CrossingIndex indexed, plain;
            ASSERT_EQ(indexed.Build(ctx, 0, bVertical), 1);
            plain.Plain(ctx, 0, bVertical);
            EXPECT_TRUE(indexed.Describes(ctx, 0));
            for (int q = 0; q < 200; ++q) {
                // Queries start between -50 and 2049, so some lie partly or wholly off the block.
                // Every fourth may be up to 899 thick and every third up to 1499 long; the rest
                // are small.
                const int a = rnd.Below(2100) - 50, w = rnd.Below(q % 4 ? 8 : 900);
                const int lo = rnd.Below(2100) - 50, len = rnd.Below(q % 3 ? 20 : 1500);
                // The query is laid across the indexed lines: its length runs along x for vertical
                // lines and along y for horizontal ones.
                const FormRect rect =
                    bVertical ? FormRect{lo, a, lo + len, a + w} : FormRect{a, lo, a + w, lo + len};
                for (bool bForward : {true, false})
                    ASSERT_EQ(Meetings(ctx, indexed, bVertical, rect, bForward),
                              Meetings(ctx, plain, bVertical, rect, bForward))
                        << "query " << q << (bForward ? " forward" : " backward");
            }
        }
    }
}

// Segments edited after the index was built (moved, grown or shrunk along and across) and
// widened into it: the walks, from any line and over single lines, still meet what plain walks
// meet, in their order.
TEST(CrossingIndex, AWidenedIndexStillMeetsWhatThePlainWalkMeets)
{
    for (unsigned seed = 20; seed < 28; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random rnd(seed);
        CFormAnalyzer ctx;
        MakeTables(ctx, rnd, 60, 10);
        for (bool bVertical : {true, false}) {
            CrossingIndex indexed, plain;
            ASSERT_EQ(indexed.Build(ctx, 0, bVertical), 1);
            plain.Plain(ctx, 0, bVertical);
            // These point into the live tables, so plain walks see every edit below at once, while
            // the index learns of it only through Widen.
            LineSegment **ppLines = (bVertical ? ctx.n_pppVerLines : ctx.n_pppHorLines)[0];
            const int *pnSegs = (bVertical ? ctx.n_ppnVerSegNum : ctx.n_ppnHorSegNum)[0];
            for (int q = 0; q < 300; ++q) {
                const int v = rnd.Below(60);
                if (pnSegs[v] > 0) {
                    LineSegment &seg = ppLines[v][rnd.Below(pnSegs[v])];
                    // The ends move by -100 to 99 along the line but only by -5 to 4 across it,
                    // because of the division by 20. Edits pile up over the 300 rounds without the
                    // index being built again.
                    const int d1 = rnd.Below(200) - 100, d2 = rnd.Below(200) - 100;
                    seg.nX1 += bVertical ? d1 / 20 : d1;
                    seg.nY1 += bVertical ? d1 : d1 / 20;
                    // The maximum keeps the far edge from falling before the near one when a
                    // segment shrinks past zero.
                    seg.nX2 = std::max(seg.nX1, seg.nX2 + (bVertical ? d2 / 20 : d2));
                    seg.nY2 = std::max(seg.nY1, seg.nY2 + (bVertical ? d2 : d2 / 20));
                    // Has to follow the edit, since the index was built from the old box. The
                    // pointer difference gives the segment's position in its line.
                    indexed.Widen(v, static_cast<int>(&seg - ppLines[v]));
                }
                const int a = rnd.Below(2100) - 50, lo = rnd.Below(2100) - 50;
                const int w = rnd.Below(10), len = rnd.Below(q % 3 ? 30 : 1200);
                const FormRect rect =
                    bVertical ? FormRect{lo, a, lo + len, a + w} : FormRect{a, lo, a + w, lo + len};
                // The starting line is chosen freely, and may be an empty one or lie far from the
                // query.
                const int vFirst = rnd.Below(60);
                for (bool bForward : {true, false}) {
                    std::vector<std::pair<int, int>> got, want;
                    // Builds a visitor that appends true meetings to the given list. It captures
                    // that list by reference, so the list must outlive the walk.
                    auto collect = [&](std::vector<std::pair<int, int>> &out) {
                        return [&ctx, &out, &rect, bVertical](int k, int i) {
                            const FormRect seg = RectOf(
                                (bVertical ? ctx.n_pppVerLines : ctx.n_pppHorLines)[0][k][i]);
                            if ((bVertical ? ctx.GetJunctionCode(rect, seg)
                                           : ctx.GetJunctionCode(seg, rect)) != 0)
                                out.emplace_back(k, i);
                            return false;
                        };
                    };
                    indexed.WalkFrom(vFirst, rect, bForward, collect(got));
                    plain.WalkFrom(vFirst, rect, bForward, collect(want));
                    ASSERT_EQ(got, want) << "query " << q;
                }
                std::vector<std::pair<int, int>> got, want;
                // Unlike the lists above, this one takes every segment offered, met or not, while
                // the plain walk below is filtered. The two are therefore compared by inclusion,
                // not for equality.
                indexed.WalkLine(v, rect, [&](int k, int i) {
                    got.emplace_back(k, i);
                    return false;
                });
                plain.WalkLine(v, rect, [&](int k, int i) {
                    const FormRect seg =
                        RectOf((bVertical ? ctx.n_pppVerLines : ctx.n_pppHorLines)[0][k][i]);
                    if ((bVertical ? ctx.GetJunctionCode(rect, seg)
                                   : ctx.GetJunctionCode(seg, rect)) != 0)
                        want.emplace_back(k, i);
                    return false;
                });
                // The line walk may look at more segments than meet, never at fewer.
                for (const auto &m : want)
                    ASSERT_NE(std::find(got.begin(), got.end(), m), got.end()) << "query " << q;
            }
        }
    }
}

TEST(CrossingIndex, StopsWhereTheVisitSaysSo)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {FormRect{0, 0, 500, 500}});
    for (int x : {100, 200, 300})
        AddVerLine(ctx, 0, {Seg(x, 50, x + 2, 450)});
    CrossingIndex index;
    ASSERT_EQ(index.Build(ctx, 0, true), 1);
    std::vector<int> seen;
    EXPECT_TRUE(index.Walk(FormRect{50, 200, 400, 202}, false, [&](int v, int) {
        seen.push_back(v);
        return v == 1;
    }));
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
}

TEST(CrossingIndex, LargeTableWithoutMemoryReportsAndWalksPlainly)
{
    Random rnd(5);
    CFormAnalyzer ctx;
    // The table has to be large, because a small one fits in the index itself and would never make
    // the request that is to fail.
    MakeTables(ctx, rnd, 150, 40);
    CrossingIndex index, plain;
    plain.Plain(ctx, 0, true);
    MessageCapture messages;
    PlatformFailAllocationAfter(1);
    // A failed Build returns 0 but leaves the index usable: the walk below still finds the same
    // meetings as the plain one.
    EXPECT_EQ(index.Build(ctx, 0, true), 0);
    PlatformFailAllocationAfter(-1);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
    const FormRect rect{0, 990, 2000, 1000};
    EXPECT_EQ(Meetings(ctx, index, true, rect, true), Meetings(ctx, plain, true, rect, true));
    // Without this check the comparison above would also hold for two empty lists.
    EXPECT_FALSE(Meetings(ctx, plain, true, rect, true).empty());
}

TEST(CrossingIndex, ARemovedBlockIsNoLongerDescribed)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {FormRect{0, 0, 500, 500}, FormRect{600, 0, 900, 500}});
    AddVerLine(ctx, 0, {Seg(100, 50, 102, 450)});
    AddVerLine(ctx, 1, {Seg(700, 50, 702, 450)});
    CrossingIndex index;
    ASSERT_EQ(index.Build(ctx, 0, true), 1);
    ctx.DeleteVerLine(0, 0); // block 0 has no line left and goes; block 1 takes its place
    // Block number 0 is still in use but now holds other lines, so a matching number is not enough
    // for the index to describe the block.
    EXPECT_FALSE(index.Describes(ctx, 0));
}
} // namespace
