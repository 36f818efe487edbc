// The tables analysis beside the one-block analysis on the same page, and the grouping of
// candidates on text-heavy pages of growing size.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/LineTables.h"

namespace {
const TestPage &FormPage()
{
    static const TestPage page = MakeFormPage(FormPageOptions{});
    return page;
}

void BM_GetFormStructure(benchmark::State &state)
{
    const TestPage &original = FormPage();
    TestPage page = original;
    for (auto _ : state) {
        state.PauseTiming();
        page.bits = original.bits;
        state.ResumeTiming();
        FormStructure *pForm = nullptr;
        benchmark::DoNotOptimize(
            GetFormStructure(page.data(), page.width, page.height, 11811, &pForm));
        FreeFormStructure(&pForm);
    }
}
BENCHMARK(BM_GetFormStructure)->Unit(benchmark::kMillisecond);

void BM_GetFormTables(benchmark::State &state)
{
    const TestPage &original = FormPage();
    TestPage page = original;
    for (auto _ : state) {
        state.PauseTiming();
        page.bits = original.bits;
        state.ResumeTiming();
        FormTables *pTables = nullptr;
        benchmark::DoNotOptimize(GetFormTables(page.data(), page.width, page.height, 11811, &pTables));
        FreeFormTables(&pTables);
    }
}
BENCHMARK(BM_GetFormTables)->Unit(benchmark::kMillisecond);

// Text-heavy pages made of 1, 2 or 4 forms side by side and stacked: the grouping sees that many
// times the candidates, and its time should grow about as fast.
void BM_SelectTableBlocks(benchmark::State &state)
{
    const int copies = static_cast<int>(state.range(0));
    const TestPage &form = FormPage();
    const int across = copies >= 2 ? 2 : 1, down = copies / across;
    TestPage page(form.width * across, form.height * down);
    for (int d = 0; d < down; ++d)
        for (int a = 0; a < across; ++a)
            for (int y = 0; y < form.height; ++y)
                for (int x = 0; x < form.width; ++x)
                    if (form.Get(x, y))
                        page.Set(a * form.width + x, d * form.height + y);
    long nComponents = 0;
    std::unique_ptr<CFormAnalyzer> ctx;
    for (auto _ : state) {
        state.PauseTiming();
        ctx = std::make_unique<CFormAnalyzer>();
        LoadPage(*ctx, page);
        ctx->ExtractComponents();
        nComponents = ctx->n_nCompNum;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ctx->SelectTableBlocks());
    }
    state.SetComplexityN(nComponents);
    state.counters["components"] = static_cast<double>(nComponents);
}
BENCHMARK(BM_SelectTableBlocks)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity();
} // namespace
