#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "support/LineTables.h"

namespace {

// The lines of one block, horizontal and vertical, in table order.
struct Lines {
    std::vector<std::vector<LineSegment>> hor;
    std::vector<std::vector<LineSegment>> ver;
};

const FormRect kPage = {0, 0, 999, 999};

// Runs the stage (F = 47) on one block holding the given lines and returns what is left.
Lines Resolve(const Lines &in, FormRect box = kPage)
{
    CFormAnalyzer ctx;
    MakeBlocks(ctx, {box});
    for (const std::vector<LineSegment> &line : in.hor)
        AddHorLine(ctx, 0, line);
    for (const std::vector<LineSegment> &line : in.ver)
        AddVerLine(ctx, 0, line);
    EXPECT_EQ(1, ctx.ResolveFreeEnds());
    Lines out;
    EXPECT_EQ(1, ctx.n_nBlockNum); // the stage never removes a block
    if (ctx.n_nBlockNum != 1)
        return out;
    for (int j = 0; j < ctx.n_pnHorLineNum[0]; ++j)
        out.hor.push_back(HorLine(ctx, 0, j));
    for (int j = 0; j < ctx.n_pnVerLineNum[0]; ++j)
        out.ver.push_back(VerLine(ctx, 0, j));
    return out;
}

LineSegment Transposed(const LineSegment &s)
{
    LineSegment t = s;
    t.nX1 = s.nY1;
    t.nY1 = s.nX1;
    t.nX2 = s.nY2;
    t.nY2 = s.nX2;
    return t;
}

Lines Transposed(const Lines &in)
{
    Lines out;
    for (const std::vector<LineSegment> &line : in.ver) {
        out.hor.emplace_back();
        for (const LineSegment &s : line)
            out.hor.back().push_back(Transposed(s));
    }
    for (const std::vector<LineSegment> &line : in.hor) {
        out.ver.emplace_back();
        for (const LineSegment &s : line)
            out.ver.back().push_back(Transposed(s));
    }
    return out;
}

FormRect Transposed(FormRect r)
{
    return FormRect{r.nTop, r.nLeft, r.nBottom, r.nRight};
}

// The segments' rectangles only (nX1, nY1, nX2, nY2): the junction codes of a transposed picture
// differ.
using Rect = std::array<int, 4>;
std::vector<std::vector<Rect>> Rects(const std::vector<std::vector<LineSegment>> &lines)
{
    std::vector<std::vector<Rect>> out;
    for (const std::vector<LineSegment> &line : lines) {
        out.emplace_back();
        for (const LineSegment &s : line)
            out.back().push_back(Rect{s.nX1, s.nY1, s.nX2, s.nY2});
    }
    return out;
}

// Runs the scenario and its transposed picture, checks that the vertical passes did to the
// transposed one exactly what the horizontal passes did to the original, and returns the result.
Lines ResolveBothWays(const Lines &in, FormRect box = kPage)
{
    const Lines out = Resolve(in, box);
    const Lines back = Transposed(Resolve(Transposed(in), Transposed(box)));
    EXPECT_EQ(Rects(out.hor), Rects(back.hor)) << "mirror differs (horizontal lines)";
    EXPECT_EQ(Rects(out.ver), Rects(back.ver)) << "mirror differs (vertical lines)";
    return out;
}

// A ruled box from column 100 to 901 and row 100 to 501: top and bottom lines 2 rows thick,
// vertical lines 2 columns wide at the given columns (100 and 900 among them), and the given
// horizontal lines between top and bottom. Every line of the box itself ends in a corner.
Lines Box(const std::vector<int> &columns, const std::vector<std::vector<LineSegment>> &middle)
{
    Lines l;
    l.hor.push_back({Seg(100, 100, 901, 101)});
    for (const std::vector<LineSegment> &line : middle)
        l.hor.push_back(line);
    l.hor.push_back({Seg(100, 500, 901, 501)});
    for (int x : columns)
        l.ver.push_back({Seg(x, 100, x + 1, 501)});
    return l;
}

// A segment of the middle row band 300..301.
LineSegment M(int x1, int x2)
{
    return Seg(x1, 300, x2, 301);
}

// The extent of every segment of horizontal line j.
std::vector<std::pair<int, int>> Extents(const Lines &l, size_t j)
{
    std::vector<std::pair<int, int>> out;
    if (j < l.hor.size())
        for (const LineSegment &s : l.hor[j])
            out.emplace_back(s.nX1, s.nX2);
    return out;
}

using Extent = std::vector<std::pair<int, int>>;

TEST(ResolveFreeEnds, WithoutVerticalLinesOnlyTheGapsAreJoined)
{
    Lines in;
    in.hor.push_back(
        {Seg(10, 300, 50, 301, LINE_DOUBLE), Seg(100, 300, 150, 301), Seg(400, 300, 500, 301)});
    in.hor.push_back({Seg(600, 400, 640, 401)}); // short, free and alone: left as it is
    const Lines out = ResolveBothWays(in);
    ASSERT_EQ(2u, out.hor.size());
    EXPECT_EQ((Extent{{10, 500}}), Extents(out, 0));
    EXPECT_EQ(LINE_DOUBLE, out.hor[0][0].nRuleKind); // the first segment's other fields stay
    EXPECT_EQ((Extent{{600, 640}}), Extents(out, 1));
}

TEST(ResolveFreeEnds, AGapWithoutACrossingIsJoinedWhateverItsLength)
{
    const Lines out = ResolveBothWays(Box({100, 900}, {{M(100, 300), M(700, 901)}}));
    EXPECT_EQ((Extent{{100, 901}}), Extents(out, 1));
    EXPECT_EQ((Extent{{100, 901}}), Extents(out, 0)); // the box is left alone
    EXPECT_EQ(2u, out.ver.size());
}

TEST(ResolveFreeEnds, OvershootAgainstDistance)
{
    struct Case {
        const char *what;
        std::vector<int> columns;
        LineSegment s;
        Extent result; // empty: deleted
    } cases[] = {
        // 10 past the crossing at 500..501, the next line's far edge 30 further: trimmed back.
        {"trim", {100, 500, 540, 900}, M(100, 511), {{100, 501}}},
        // Trimmed to the crossing it starts on: shorter than 4 mm, deleted.
        {"trim then delete", {100, 500, 540, 900}, M(500, 511), {}},
        // 40 past, the next far edge 30 further: it reaches that line.
        {"reach", {100, 500, 570, 900}, M(100, 541), {{100, 571}}},
        // More than 4 mm past: it reaches the next line however far that is.
        {"overshoot above F", {100, 500, 700, 900}, M(100, 560), {{100, 701}}},
        // Equal overshoot and distance trim: the comparison is strict.
        {"o = d", {100, 500, 540, 900}, M(100, 521), {{100, 501}}},
        // At the start, with a line to the left: o = F trims (unless o > d), o = F + 1 reaches.
        {"start o = F", {100, 300, 900}, M(253, 901), {{300, 901}}},
        {"start o = F + 1", {100, 300, 900}, M(252, 901), {{100, 901}}},
    };
    for (const Case &c : cases) {
        const Lines out = ResolveBothWays(Box(c.columns, {{c.s}}));
        if (c.result.empty()) {
            EXPECT_EQ(2u, out.hor.size()) << c.what;
        } else {
            ASSERT_EQ(3u, out.hor.size()) << c.what;
            EXPECT_EQ(c.result, Extents(out, 1)) << c.what;
        }
        EXPECT_EQ(c.columns.size(), out.ver.size()) << c.what;
    }
}

TEST(ResolveFreeEnds, InAGapOnlyTheDistanceCounts)
{
    // A overshoots the line at 500 by 59 (more than F) towards the line at 700, 141 away; B
    // starts on the line at 800. In a gap that is a trim, not a reach.
    const Lines out = ResolveBothWays(Box({100, 500, 700, 800, 900}, {{M(100, 560), M(800, 901)}}));
    EXPECT_EQ((Extent{{100, 501}, {800, 901}}), Extents(out, 1));
}

TEST(ResolveFreeEnds, GapJoinsAcrossTheLineThatHoldsTheOtherSegment)
{
    // B starts 2 pixels right of the line at 500, with no left arm: that line holds it, so A
    // joins B across it.
    const Lines out = ResolveBothWays(Box({100, 500, 900}, {{M(100, 480), M(503, 901)}}));
    EXPECT_EQ((Extent{{100, 901}}), Extents(out, 1));
}

TEST(ResolveFreeEnds, GapEndsThatBothReachOneLineAreJoined)
{
    // Both ends overshoot their own crossings (300 and 700) by far more than the distance to the
    // line at 500 in the gap: both reach it, and the pieces become one.
    const Lines joined =
        ResolveBothWays(Box({100, 300, 500, 700, 900}, {{M(100, 480), M(520, 901)}}));
    EXPECT_EQ((Extent{{100, 901}}), Extents(joined, 1));
    // With two lines in the gap each end reaches its own: the segments stay apart.
    const Lines apart =
        ResolveBothWays(Box({100, 300, 490, 510, 700, 900}, {{M(100, 470), M(530, 901)}}));
    EXPECT_EQ((Extent{{100, 491}, {510, 901}}), Extents(apart, 1));
}

TEST(ResolveFreeEnds, SegmentWithoutCrossingAndNothingToItsLeft)
{
    // Below the box (rows 600..601) no vertical segment lies in the band. Shorter than 2F: gone;
    // 2F or longer: drawn out to the first and the last vertical line.
    for (int x2 : {393, 394}) {
        Lines in = Box({100, 900}, {});
        in.hor.push_back({Seg(300, 600, x2, 601)});
        const Lines out = ResolveBothWays(in);
        if (x2 == 393) {
            EXPECT_EQ(2u, out.hor.size());
        } else {
            ASSERT_EQ(3u, out.hor.size());
            EXPECT_EQ((Extent{{100, 901}}), Extents(out, 2));
        }
    }
}

TEST(ResolveFreeEnds, SegmentWithoutCrossingAttachesWhenLongEnough)
{
    // The start lies 120 pixels right of the left edge of the line at 200. Length 100: deleted
    // (d > length); length 130: the start reaches that edge (then the end, now past a crossing
    // by more than F, reaches the last line).
    const Lines gone = ResolveBothWays(Box({100, 200, 900}, {{M(320, 420)}}));
    EXPECT_EQ(2u, gone.hor.size());
    const Lines kept = ResolveBothWays(Box({100, 200, 900}, {{M(320, 450)}}));
    ASSERT_EQ(3u, kept.hor.size());
    EXPECT_EQ((Extent{{200, 901}}), Extents(kept, 1));
}

TEST(ResolveFreeEnds, StrayPairIsRemovedWithItsLine)
{
    // Both pieces of the first middle line meet nothing and are short: the pair and the line go;
    // the next line, taking its index, is still settled.
    Lines in = Box({100, 200, 900}, {{M(150, 190), M(220, 260)}});
    in.hor.insert(in.hor.begin() + 2, {Seg(100, 400, 300, 401), Seg(700, 400, 901, 401)});
    const Lines out = ResolveBothWays(in);
    ASSERT_EQ(3u, out.hor.size());
    EXPECT_EQ((Extent{{100, 901}}), Extents(out, 1));
    EXPECT_EQ(400, out.hor[1][0].nY1);
}

TEST(ResolveFreeEnds, AfterAJoinTheSameSegmentMeetsItsNewNeighbour)
{
    // One short vertical line at 600. The three pieces join into [10, 500] within the pass, so the
    // end pass sees one long segment that can reach 600; the last piece alone (length 100, 101
    // from 600) would have been deleted.
    Lines in;
    in.hor.push_back({M(10, 50), M(100, 150), M(400, 500)});
    in.ver.push_back({Seg(600, 200, 601, 400)});
    const Lines out = ResolveBothWays(in);
    ASSERT_EQ(1u, out.hor.size());
    EXPECT_EQ((Extent{{10, 601}}), Extents(out, 0));
}

TEST(ResolveFreeEnds, AfterADeletionTheNextPairStartsAtTheSameIndex)
{
    // A (a stray 40 long, 41 from the line at 600) is deleted; B and C are then settled in the
    // same pass and joined across the line at 800, so the end pass stretches the joined segment
    // to the line at 1090 instead of deleting C (141 away, longer than C).
    Lines in;
    in.hor.push_back({M(520, 560), M(603, 780), M(820, 950)});
    for (int x : {600, 800, 1090})
        in.ver.push_back({Seg(x, 200, x + 1, 400)});
    const Lines out = ResolveBothWays(in, FormRect{0, 0, 1999, 999});
    ASSERT_EQ(1u, out.hor.size());
    EXPECT_EQ((Extent{{603, 1091}}), Extents(out, 0));
}

TEST(ResolveFreeEnds, ASweepThatOnlyMovesEndsIsTheLast)
{
    // The vertical line at 500 reaches down to the segment below the box in the vertical passes.
    // Had another sweep run, the segment would now cross it 30 from its start and be trimmed;
    // but nothing was deleted, so the stage stops with the start untouched.
    Lines in;
    in.hor.push_back({Seg(500, 100, 901, 101)});
    in.hor.push_back({Seg(470, 600, 901, 601)});
    in.ver.push_back({Seg(500, 100, 501, 560)});
    in.ver.push_back({Seg(900, 100, 901, 501)});
    const Lines out = Resolve(in);
    ASSERT_EQ(2u, out.hor.size());
    EXPECT_EQ((Extent{{470, 901}}), Extents(out, 1));
    ASSERT_EQ(2u, out.ver.size());
    EXPECT_EQ(601, out.ver[0][0].nY2);
    EXPECT_EQ(601, out.ver[1][0].nY2);
}

} // namespace
