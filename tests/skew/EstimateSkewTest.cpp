// The skew estimate on component runs built directly: run selection, group linking, the choice
// of the measured groups, the fit quality bound and the out-of-memory path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "support/Messages.h"

namespace {
typedef std::vector<CompRun> Runs;

// Makes the runs component 0 of the context, the only one.
void SetComponent(CFormAnalyzer &ctx, const Runs &runs)
{
    ctx.n_pComps = static_cast<ComponentRecord *>(std::calloc(1, sizeof(ComponentRecord)));
    ctx.n_ppCompRuns = static_cast<CompRun **>(std::calloc(1, sizeof(CompRun *)));
    ctx.n_ppCompRuns[0] = static_cast<CompRun *>(std::malloc((runs.size() + 1) * sizeof(CompRun)));
    ComponentRecord &c = ctx.n_pComps[0];
    c = ComponentRecord{1 << 30, -1, 1 << 30, -1, static_cast<int>(runs.size()), 0};
    for (size_t i = 0; i < runs.size(); ++i) {
        ctx.n_ppCompRuns[0][i] = runs[i];
        c.nLeft = std::min(c.nLeft, runs[i].nX1);
        c.nRight = std::max(c.nRight, runs[i].nX2);
        c.nTop = std::min(c.nTop, runs[i].nY);
        c.nBottom = std::max(c.nBottom, runs[i].nY);
    }
    c.nWidth = c.nRight - c.nLeft;
    ctx.n_nCompNum = 1;
    ctx.n_nBlockNum = 1;
}

// A staircase descending one row per step: step i covers lengths[i] columns of row y + i, each
// step starting right after the one before, so consecutive steps link.
Runs Stairs(int x, int y, const std::vector<int> &lengths)
{
    Runs runs;
    for (size_t i = 0; i < lengths.size(); ++i) {
        runs.push_back(CompRun{x, x + lengths[i] - 1, y + static_cast<int>(i)});
        x += lengths[i];
    }
    return runs;
}

Runs Level(int x, int y, int width)
{
    return Runs{CompRun{x, x + width - 1, y}};
}

// Many short runs far below everything else: they pull the mean run length down so that the
// lines of a test, of whatever length, are all selected. Alone in their row, they never link.
Runs Decoys()
{
    Runs runs;
    for (int i = 0; i < 300; ++i)
        runs.push_back(CompRun{10 * i, 10 * i + 2, 9000});
    return runs;
}

Runs Join(std::initializer_list<Runs> parts)
{
    Runs all;
    for (const Runs &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Estimate {
    int result;
    int skew;
};

Estimate EstimateOn(const Runs &runs)
{
    CFormAnalyzer ctx;
    SetComponent(ctx, runs);
    ctx.n_nSkew = 12345;
    const int result = ctx.EstimateSkew();
    return Estimate{result, ctx.n_nSkew};
}

// A staircase of six steps of 100 columns: a falling line that fits well (slope about 1/100).
const std::vector<int> SIX_STEPS = {100, 100, 100, 100, 100, 100};

// The fit quality of a staircase with every column covered once, computed column by column.
float StairsQuality(const std::vector<int> &lengths)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    int x = 0;
    for (size_t i = 0; i < lengths.size(); ++i)
        for (int k = 0; k < lengths[i]; ++k, ++x) {
            const double y = static_cast<double>(i);
            n += 1, sx += x, sy += y, sxx += double(x) * x, sxy += x * y, syy += y * y;
        }
    const double a = sxy - sy * sx / n, b = sxx - sx * sx / n, c = syy - sy * sy / n;
    EXPECT_GE(c, 200.0) << "the quality bound applies only to rows that spread";
    return static_cast<float>(std::fabs(a / std::sqrt(c * b)));
}
} // namespace

TEST(EstimateSkew, LevelLineGivesZero)
{
    const Estimate e = EstimateOn(Join({Level(100, 50, 1000), Level(100, 51, 1000), Level(100, 52, 1000)}));
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(e.skew, 0);
}

TEST(EstimateSkew, FallingLineIsPositiveAndRisingNegative)
{
    const Estimate falling = EstimateOn(Stairs(0, 10, SIX_STEPS));
    EXPECT_EQ(falling.result, 1);
    // Six levels over 600 columns: the fitted slope is a little above 1/100.
    EXPECT_GE(falling.skew, 19);
    EXPECT_LE(falling.skew, 22);
    Runs rising = Stairs(0, 10, SIX_STEPS);
    for (CompRun &r : rising) {
        const int x1 = 599 - r.nX2;
        r.nX2 = 599 - r.nX1;
        r.nX1 = x1;
    }
    const Estimate mirrored = EstimateOn(rising);
    EXPECT_EQ(mirrored.result, 1);
    EXPECT_EQ(mirrored.skew, -falling.skew);
}

TEST(EstimateSkew, NoRunOfThreePixelsIsSuccessWithZero)
{
    const Estimate e = EstimateOn({CompRun{0, 1, 0}, CompRun{5, 5, 1}, CompRun{400, 401, 2}});
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(e.skew, 12345); // left as it was
}

// Which groups are measured: a sloped group is averaged with level ones, so the skew tells how
// many groups entered the average.
TEST(EstimateSkew, MeasuresTheWidestGroupsThatAreWideEnough)
{
    const int alone = EstimateOn(Join({Stairs(0, 10, SIX_STEPS), Decoys()})).skew;
    ASSERT_GT(alone, 0);
    auto halfOf = [](int s) { return static_cast<double>(s) / 2; };

    // 1000, 600 and 250: the first two are measured, the third is too narrow.
    const Estimate three = EstimateOn(Join({Level(0, 100, 1000), Stairs(0, 10, SIX_STEPS),
                                     Level(0, 200, 250), Decoys()}));
    EXPECT_EQ(three.result, 1);
    EXPECT_NEAR(three.skew, halfOf(alone), 1.0);

    // 1000 and 450: twice 450 falls short of 1000, so only the level line is measured; with a
    // stair of 500 both are.
    const Estimate narrow = EstimateOn(Join({Level(0, 100, 1000), Stairs(0, 10, {90, 90, 90, 90, 90}),
                                      Decoys()}));
    EXPECT_EQ(narrow.result, 1);
    EXPECT_EQ(narrow.skew, 0);
    const Estimate half = EstimateOn(Join({Level(0, 100, 1000), Stairs(0, 10, {100, 100, 100, 100, 100}),
                                    Decoys()}));
    EXPECT_GT(half.skew, 0);

    // Six groups 800 wide: equal widths keep their order, so the five topmost are measured.
    const std::vector<int> eight = {100, 100, 100, 100, 100, 100, 100, 100};
    Runs levels;
    for (int i = 0; i < 5; ++i)
        levels.push_back(Level(0, 100 + 10 * i, 800)[0]);
    const Estimate stairsLast = EstimateOn(Join({levels, Stairs(0, 300, eight), Decoys()}));
    EXPECT_EQ(stairsLast.result, 1);
    EXPECT_EQ(stairsLast.skew, 0);
    const int eightAlone = EstimateOn(Join({Stairs(0, 10, eight), Decoys()})).skew;
    ASSERT_GT(eightAlone, 0);
    const Estimate stairsFirst = EstimateOn(Join({Stairs(0, 10, eight), levels, Decoys()}));
    EXPECT_NEAR(stairsFirst.skew, eightAlone / 5.0, 1.0);
}

TEST(EstimateSkew, NoGroupThreeHundredWide)
{
    const Estimate e = EstimateOn(Join({Level(0, 10, 299), Level(500, 40, 299)}));
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.skew, 0);
    EXPECT_EQ(EstimateOn(Join({Level(0, 10, 300), Level(500, 40, 299)})).result, 1);
}

// Two runs of consecutive rows link when they come within 3 columns; linked, they form one
// group wide enough to measure (its two rows make it fall), apart, two groups that are not.
TEST(EstimateSkew, LinkTolerance)
{
    struct Case {
        const char *name;
        CompRun upper;
        CompRun lower;
        int result;
        int sign;
    };
    const Case cases[] = {
        {"3 to the right", {100, 300, 10}, {303, 503, 11}, 1, +1},
        {"4 to the right", {100, 300, 10}, {304, 504, 11}, 0, 0},
        {"3 to the left", {303, 503, 10}, {100, 300, 11}, 1, -1},
        {"4 to the left", {304, 504, 10}, {100, 300, 11}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Estimate e = EstimateOn({c.upper, c.lower});
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.skew > 0 ? 1 : e.skew < 0 ? -1 : 0, c.sign);
    }
}

TEST(EstimateSkew, RowsTwoApartNeverLink)
{
    // The run of row 11 counts into the mean length but is too short to be selected.
    const Estimate apart =
        EstimateOn({CompRun{100, 300, 10}, CompRun{295, 297, 11}, CompRun{290, 490, 12}});
    EXPECT_EQ(apart.result, 0);
    const Estimate bridged =
        EstimateOn({CompRun{100, 300, 10}, CompRun{290, 490, 11}, CompRun{290, 490, 12}});
    EXPECT_EQ(bridged.result, 1);
}

TEST(EstimateSkew, QualityOfExactlyNinetyFiveHundredthsIsLeftOut)
{
    // Two staircases found to fit with quality exactly 0.95f and the next float above it.
    const std::vector<int> exact = {231, 138, 170, 350};
    const std::vector<int> above = {392, 338, 234, 158};
    ASSERT_EQ(StairsQuality(exact), 0.95f);
    ASSERT_EQ(StairsQuality(above), std::nextafter(0.95f, 1.0f));

    const Estimate left = EstimateOn(Join({Stairs(0, 10, exact), Decoys()}));
    EXPECT_EQ(left.result, 1);
    EXPECT_EQ(left.skew, 0);
    const Estimate counted = EstimateOn(Join({Stairs(0, 10, above), Decoys()}));
    EXPECT_EQ(counted.result, 1);
    EXPECT_GT(counted.skew, 0);
    // With a level line beside it, the exact one still stays out of the average.
    const Estimate beside = EstimateOn(Join({Level(0, 100, 889), Stairs(0, 10, exact), Decoys()}));
    EXPECT_EQ(beside.skew, 0);
}

TEST(EstimateSkew, FailedAllocationReportsAndKeepsTheSkew)
{
    const Runs runs = Join({Stairs(0, 10, SIX_STEPS), Level(0, 100, 1000), Decoys()});
    int failures = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(n);
        MessageCapture messages;
        CFormAnalyzer ctx;
        SetComponent(ctx, runs);
        ctx.n_nSkew = 777;
        PlatformFailAllocationAfter(n);
        const int result = ctx.EstimateSkew();
        PlatformFailAllocationAfter(-1);
        if (result == 1) {
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_NE(ctx.n_nSkew, 777);
            break;
        }
        ++failures;
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Not enough memory!"});
        EXPECT_EQ(ctx.n_nSkew, 777);
        ASSERT_LT(n, 100);
    }
    EXPECT_GE(failures, 1);
}

// A component with no run to count needs no scratch, so short memory does not change its answer.
TEST(EstimateSkew, NoRunOfThreePixelsNeedsNoMemory)
{
    MessageCapture messages;
    CFormAnalyzer ctx;
    SetComponent(ctx, {CompRun{0, 1, 0}, CompRun{5, 5, 1}, CompRun{400, 401, 2}});
    ctx.n_nSkew = 777;
    PlatformFailAllocationAfter(1);
    const int result = ctx.EstimateSkew();
    PlatformFailAllocationAfter(-1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ctx.n_nSkew, 777);
    EXPECT_TRUE(messages.texts.empty());
}
