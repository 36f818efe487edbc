// Line verification, the three clean-up stages and the whole structure call on the generated A4
// form pages (a ruled table with a double rule, writing in most cells and paragraphs above and
// below) at 300 dpi (2480 x 3508) and 600 dpi (4960 x 7016), as generated (worn:0) and with its
// rules worn (worn:1: broken, overshooting, stopping short, stray strokes). A stage is timed alone:
// each iteration builds a fresh context and runs the stages before it outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/LineTables.h"
#include "support/RuledPages.h"

namespace {
int Resolution(int dpi)
{
    return dpi == 600 ? 23622 : 11811;
}

const TestPage &Page(int dpi, bool bWorn)
{
    static const TestPage page300 = MakeFormPage(FormPageOptions{300, true, 0.0, 1});
    static const TestPage page600 = MakeFormPage(FormPageOptions{600, true, 0.0, 1});
    static const TestPage worn300 = MakeWornFormPage(300);
    static const TestPage worn600 = MakeWornFormPage(600);
    if (dpi == 600)
        return bWorn ? worn600 : page600;
    return bWorn ? worn300 : page300;
}

using Stage = int (CFormAnalyzer::*)();
const Stage STAGES[] = {
    &CFormAnalyzer::ExtractComponents, &CFormAnalyzer::SelectBlocks,
    &CFormAnalyzer::ExtractLines,      &CFormAnalyzer::VerifyLines,
    &CFormAnalyzer::MergeDoubleLines,  &CFormAnalyzer::MergeCloseLines,
    &CFormAnalyzer::ResolveFreeEnds,
};
enum {
    EXTRACT_COMPONENTS,
    SELECT_BLOCKS,
    EXTRACT_LINES,
    VERIFY_LINES,
    MERGE_DOUBLE,
    MERGE_CLOSE,
    RESOLVE_FREE_ENDS
};

// A context on the page with the stages before `nStage` run, as the structure driver runs them;
// null when one of them stops (the page would then have no table).
std::unique_ptr<CFormAnalyzer> Prepared(int dpi, bool bWorn, int nStage)
{
    auto ctx = std::make_unique<CFormAnalyzer>();
    if (!LoadPage(*ctx, Page(dpi, bWorn), Resolution(dpi)))
        return nullptr;
    for (int i = 0; i < nStage; ++i)
        if (!((*ctx).*STAGES[i])() || ctx->n_nCompNum == 0 ||
            (i == SELECT_BLOCKS && ctx->n_nBlockNum == 0))
            return nullptr;
    return ctx;
}

int SegmentCount(const CFormAnalyzer &ctx)
{
    int n = 0;
    for (int b = 0; b < ctx.n_nBlockNum; ++b) {
        for (int j = 0; j < ctx.n_pnHorLineNum[b]; ++j)
            n += ctx.n_ppnHorSegNum[b][j];
        for (int j = 0; j < ctx.n_pnVerLineNum[b]; ++j)
            n += ctx.n_ppnVerSegNum[b][j];
    }
    return n;
}

// Every segment rectangle of every block, in table order: two calls that leave the same list
// changed nothing.
std::vector<int> Rectangles(const CFormAnalyzer &ctx)
{
    std::vector<int> v;
    for (int b = 0; b < ctx.n_nBlockNum; ++b)
        for (int side = 0; side < 2; ++side) {
            const int nLines = side ? ctx.n_pnVerLineNum[b] : ctx.n_pnHorLineNum[b];
            for (int j = 0; j < nLines; ++j) {
                const int nSegs = side ? ctx.n_ppnVerSegNum[b][j] : ctx.n_ppnHorSegNum[b][j];
                const LineSegment *p = side ? ctx.n_pppVerLines[b][j] : ctx.n_pppHorLines[b][j];
                v.push_back(-1);
                for (int k = 0; k < nSegs; ++k)
                    v.insert(v.end(), {p[k].nX1, p[k].nY1, p[k].nX2, p[k].nY2});
            }
        }
    return v;
}

// Times stage `nStage` alone (or the stages nStage .. nLast together) on fresh contexts. The
// set-up of a context costs far more than most stages, so only the stage calls are timed, by the
// clock around them (manual time), and the iteration count is fixed.
void TimeStages(benchmark::State &state, int nStage, int nLast)
{
    const int dpi = static_cast<int>(state.range(0));
    const bool bWorn = state.range(1) != 0;
    int nBefore = 0, nAfter = 0;
    for (auto _ : state) {
        std::unique_ptr<CFormAnalyzer> ctx = Prepared(dpi, bWorn, nStage);
        if (!ctx) {
            state.SkipWithError("an earlier stage stopped");
            break;
        }
        nBefore = SegmentCount(*ctx);
        const auto start = std::chrono::steady_clock::now();
        for (int i = nStage; i <= nLast; ++i)
            benchmark::DoNotOptimize(((*ctx).*STAGES[i])());
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        nAfter = SegmentCount(*ctx);
    }
    state.counters["segments_in"] = nBefore;
    state.counters["segments_out"] = nAfter;
}

// Fixed iterations for the stage benchmarks: each one sets up a whole context untimed.
void StageArgs(benchmark::internal::Benchmark *b)
{
    b->ArgsProduct({{300, 600}, {0, 1}})
        ->ArgNames({"dpi", "worn"})
        ->UseManualTime()
        ->Iterations(100)
        ->Unit(benchmark::kMicrosecond);
}

void BM_VerifyLines(benchmark::State &state)
{
    TimeStages(state, VERIFY_LINES, VERIFY_LINES);
}
BENCHMARK(BM_VerifyLines)->Apply(StageArgs);

void BM_MergeDoubleLines(benchmark::State &state)
{
    TimeStages(state, MERGE_DOUBLE, MERGE_DOUBLE);
}
BENCHMARK(BM_MergeDoubleLines)->Apply(StageArgs);

void BM_MergeCloseLines(benchmark::State &state)
{
    TimeStages(state, MERGE_CLOSE, MERGE_CLOSE);
}
BENCHMARK(BM_MergeCloseLines)->Apply(StageArgs);

// The stage cannot be asked how many sweeps it ran. What is measured instead, once outside the
// timing: how many calls of the stage, one after the other on the same tables, it takes until a
// call deletes nothing (calls_to_no_deletion) and until a call changes no segment at all
// (calls_to_fixed_point). 2 means the first call's result was already stable; each call runs at
// least one sweep, and a call that deletes anything at least two.
void BM_ResolveFreeEnds(benchmark::State &state)
{
    const int dpi = static_cast<int>(state.range(0));
    const bool bWorn = state.range(1) != 0;
    int nNoDeletion = 0, nFixedPoint = 0, nDeleted = 0;
    if (std::unique_ptr<CFormAnalyzer> ctx = Prepared(dpi, bWorn, RESOLVE_FREE_ENDS)) {
        for (int call = 1; call <= 100 && (nNoDeletion == 0 || nFixedPoint == 0); ++call) {
            const int nBefore = SegmentCount(*ctx);
            const std::vector<int> before = Rectangles(*ctx);
            ctx->ResolveFreeEnds();
            if (call == 1)
                nDeleted = nBefore - SegmentCount(*ctx);
            if (nNoDeletion == 0 && SegmentCount(*ctx) == nBefore)
                nNoDeletion = call;
            if (nFixedPoint == 0 && Rectangles(*ctx) == before)
                nFixedPoint = call;
        }
    }
    TimeStages(state, RESOLVE_FREE_ENDS, RESOLVE_FREE_ENDS);
    state.counters["first_call_deletes"] = nDeleted;
    state.counters["calls_to_no_deletion"] = nNoDeletion;
    state.counters["calls_to_fixed_point"] = nFixedPoint;
}
BENCHMARK(BM_ResolveFreeEnds)->Apply(StageArgs);

void BM_CleanupStages(benchmark::State &state)
{
    TimeStages(state, MERGE_DOUBLE, RESOLVE_FREE_ENDS);
}
BENCHMARK(BM_CleanupStages)->Apply(StageArgs);

// The exported call end to end: set-up, every stage, the record, the erasing and the retained
// page. The caller's page is restored and the record released with the timer paused.
void BM_GetFormStructureA4(benchmark::State &state)
{
    const int dpi = static_cast<int>(state.range(0));
    const TestPage &original = Page(dpi, state.range(1) != 0);
    TestPage page = original;
    int nRows = 0, nCols = 0, nCells = 0, nResult = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.bits = original.bits;
        FormStructure *pForm = nullptr;
        state.ResumeTiming();
        nResult = GetFormStructure(page.data(), page.width, page.height, Resolution(dpi), &pForm);
        state.PauseTiming();
        if (pForm) {
            nRows = pForm->nRowNum;
            nCols = pForm->nColNum;
            nCells = 0;
            for (int r = 0; r < pForm->nRowNum; ++r)
                nCells += pForm->pnCellNum[r];
        }
        FreeFormStructure(&pForm);
        state.ResumeTiming();
    }
    if (nResult != 1)
        state.SkipWithError("no table found");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * original.bits.size());
    state.counters["rows"] = nRows;
    state.counters["cols"] = nCols;
    state.counters["cells"] = nCells;
}
BENCHMARK(BM_GetFormStructureA4)
    ->ArgsProduct({{300, 600}, {0, 1}})
    ->ArgNames({"dpi", "worn"})
    ->Unit(benchmark::kMillisecond);
} // namespace
