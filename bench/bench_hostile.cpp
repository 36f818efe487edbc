// The C interface on hostile pages (noise at 1%, 10% and 50%, all black, stripes of the bytes
// 0x5F 0x00, a grid of dashed rules, would-be tables among specks, a comb whose teeth merge one by
// one, a thousand tiny tables, a grid of 1000 x 1000 cells, whole, broken and with staggered
// cells, staggered dashes whose groups grow against the sweep of table grouping) against the
// dense A4 form page at 300 dpi. Each benchmark reports its time per megapixel (ms_per_MP), the
// page's run count and the peak memory of one call above what the process held
// before it (peak_MB, measured once in a forked child so that memory freed by earlier pages can't
// hide it; Linux only) with its bytes per run. The analysis must stay linear: every hostile page
// within a small factor of the form page per megapixel.
//     ostrane_bench --benchmark_filter=Hostile
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/HostilePages.h"
#include "support/LineTables.h"
#include "HostileRuns.h"

namespace {
struct PageInfo {
    TestPage page;
    long long nRuns;
};

// Pages are drawn once and kept: several benchmarks share each.
const PageInfo &Page(const std::string &name, int side, int nResolution)
{
    static std::map<std::string, std::unique_ptr<PageInfo>> pages;
    const std::string key = name + "/" + std::to_string(side) + "/" + std::to_string(nResolution);
    std::unique_ptr<PageInfo> &p = pages[key];
    if (!p) {
        p.reset(new PageInfo{
            name == "form" ? MakeFormPage(FormPageOptions{}) : MakeHostilePage(name, side), 0});
        p->nRuns = CountPageRuns(p->page, nResolution);
    }
    return *p;
}

// Peak resident memory of one call above the child's resident size before it, in kB; -1 when
// it can't be measured.
long PeakKb(HostileEntry entry, const TestPage &original, int nResolution)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        close(fds[0]);
        TestPage page = original; // the copy is written to, so it must be resident first
        malloc_trim(0);
        if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f); // resets the peak to the current resident size
            std::fclose(f);
        }
        const long nBase = StatusKb("VmRSS");
        CallEntry(entry, page, nResolution);
        const long nPeak = StatusKb("VmHWM") - nBase;
        const ssize_t nWritten = write(fds[1], &nPeak, sizeof nPeak);
        _exit(nWritten == sizeof nPeak ? 0 : 1);
    }
    close(fds[1]);
    long nPeak = -1;
    if (read(fds[0], &nPeak, sizeof nPeak) != sizeof nPeak)
        nPeak = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return nPeak;
}

void OSTRANE_CALL Quiet(const char *, void *) {}

void BM_Hostile(benchmark::State &state, HostileEntry entry, std::string name, int side, int dpi)
{
    SetFormMessageHandler(Quiet, nullptr);
    const int nResolution = PixelsPerMetre(dpi);
    const PageInfo &info = Page(name, side, nResolution);
    TestPage page = info.page;
    int nResult = 0;
    double dSeconds = 0.0;
    for (auto _ : state) {
        if (entry != HOSTILE_SKEW) { // the call erases the lines it found
            state.PauseTiming();
            page.bits = info.page.bits;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        nResult = CallEntry(entry, page, nResolution);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(nResult);
    }
    const double dMegapixels = double(page.width) * page.height / 1e6;
    const long nPeakKb = PeakKb(entry, info.page, nResolution);
    state.counters["result"] = nResult;
    state.counters["runs"] = static_cast<double>(info.nRuns);
    state.counters["ms_per_MP"] =
        1000.0 * dSeconds / static_cast<double>(state.iterations()) / dMegapixels;
    state.counters["peak_MB"] = nPeakKb / 1024.0;
    state.counters["B_per_run"] = info.nRuns > 0 ? nPeakKb * 1024.0 / info.nRuns : 0.0;
}

// Hostile/<entry>/<page>/<side>/<dpi>; the grid's side is its cell count.
int RegisterAll()
{
    const struct {
        HostileEntry entry;
        const char *name;
    } entries[] = {{HOSTILE_STRUCTURE, "structure"}, {HOSTILE_TABLES, "tables"}, {HOSTILE_SKEW, "skew"}};
    for (const auto &e : entries) {
        auto add = [&e](const char *page, int side, int dpi) {
            const std::string title = std::string("Hostile/") + e.name + "/" + page + "/" +
                                      std::to_string(side) + "/" + std::to_string(dpi) + "dpi";
            benchmark::RegisterBenchmark(title.c_str(), BM_Hostile, e.entry, std::string(page),
                                         side, dpi)
                ->Unit(benchmark::kMillisecond);
        };
        add("form", 0, 300);
        for (const char *page :
             {"noise1", "noise10", "noise50", "black", "stripes", "dashes", "doomed"})
            for (int side : {1000, 2000, 4000, 10000})
                add(page, side, 300);
        for (int side : {1000, 4000, 10000})
            add("noise10", side, 75); // low resolution: the noise reaches every stage
        add("comb", 1900, 300);
        add("tables", 0, 300);
        add("grid", 1000, 300);
        add("grid", 1000, 75);     // low resolution: a million cells survive
        add("broken", 1000, 75);   // the same grid with a fifth of its rule pieces left out
        add("staggered", 434, 75); // cells joined down in pairs, every other column lower
        for (int side : {1000, 4000, 10000})
            add("zigzag", side, 75); // chains that grouping takes in against its sweep
        add("zigzag", 10000, 300);
        add("zigzag-upright", 10000, 75);
    }
    return 0;
}
const int g_nRegistered = RegisterAll();
} // namespace
