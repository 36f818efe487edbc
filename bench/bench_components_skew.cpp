// Component extraction and the skew call on generated A4 form pages (a ruled table with writing
// in and around it) at 300 dpi (2480 x 3508) and 600 dpi (4960 x 7016).
#include <benchmark/benchmark.h>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/LineTables.h"

namespace {
// Pixels per metre for the two resolutions.
int Resolution(int dpi)
{
    return dpi == 600 ? 23622 : 11811;
}

const TestPage &Page(int dpi, bool skewed)
{
    static const TestPage level300 = MakeFormPage(FormPageOptions{300, true, 0.0, 1});
    static const TestPage level600 = MakeFormPage(FormPageOptions{600, true, 0.0, 1});
    static const TestPage skewed300 = MakeFormPage(FormPageOptions{300, true, 0.005, 1});
    static const TestPage skewed600 = MakeFormPage(FormPageOptions{600, true, 0.005, 1});
    if (dpi == 600)
        return skewed ? skewed600 : level600;
    return skewed ? skewed300 : level300;
}

// The component pass alone, on a working image loaded once: each call releases the previous
// table and builds it again.
void BM_ExtractComponents(benchmark::State &state)
{
    const int dpi = static_cast<int>(state.range(0));
    const TestPage &page = Page(dpi, false);
    CFormAnalyzer ctx;
    if (!LoadPage(ctx, page, Resolution(dpi))) {
        state.SkipWithError("page refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ctx.ExtractComponents());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.bits.size());
    state.counters["components"] = ctx.n_nCompNum;
}
BENCHMARK(BM_ExtractComponents)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// The whole exported skew call on a page sheared by 1/200: set-up and copy, components, main
// component, estimate.
void BM_GetFormSkew(benchmark::State &state)
{
    const int dpi = static_cast<int>(state.range(0));
    const TestPage &page = Page(dpi, true);
    int nScale = 0, nSkew = 0, nResult = 0;
    for (auto _ : state) {
        nResult = GetFormSkew(page.data(), page.width, page.height, Resolution(dpi), &nScale,
                              &nSkew);
        benchmark::DoNotOptimize(nResult);
    }
    if (nResult != 1)
        state.SkipWithError("no skew measured");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.bits.size());
    state.counters["skew"] = nSkew;
}
BENCHMARK(BM_GetFormSkew)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
} // namespace
