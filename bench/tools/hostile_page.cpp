// Runs one entry point of the C interface on one page and prints its time per call, its time per
// megapixel and the peak memory the call needed above what the process held before it: the
// figures the hostile-page benchmark reports, for one page in a process of its own, so that a slow
// build can be stopped from outside (timeout) and memory of earlier pages never hides a peak.
//     hostile_page PAGE SIDE ENTRY [DPI]
// PAGE is one of the hostile pages (noise1, noise10, noise50, black, stripes, tables, grid; see
// support/HostilePages.h) or "form" (the generated A4 form, SIDE ignored); ENTRY is structure,
// tables or skew; DPI defaults to 300. Linux only (peak memory from /proc).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "context/FormAnalyzer.h"
#include "ostrane.h"
#include "support/FormPages.h"
#include "support/HostilePages.h"
#include "support/LineTables.h"
#include "../HostileRuns.h"

namespace {
// Returns freed heap to the system and resets the peak to the current resident size.
long ResetPeak()
{
    malloc_trim(0);
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return StatusKb("VmRSS");
}

void OSTRANE_CALL Quiet(const char *, void *) {}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: hostile_page PAGE SIDE structure|tables|skew [DPI]\n");
        return 2;
    }
    const std::string name = argv[1], entryName = argv[3];
    const HostileEntry entry = entryName == "structure" ? HOSTILE_STRUCTURE
                               : entryName == "tables"  ? HOSTILE_TABLES
                                                        : HOSTILE_SKEW;
    const int side = std::atoi(argv[2]);
    const int dpi = argc > 4 ? std::atoi(argv[4]) : 300;
    const int nResolution = PixelsPerMetre(dpi);
    SetFormMessageHandler(Quiet, nullptr);

    const TestPage original =
        name == "form" ? MakeFormPage(FormPageOptions{}) : MakeHostilePage(name, side);
    TestPage page = original;
    const double dMegapixels = double(page.width) * page.height / 1e6;

    // Peak memory of the first call, above what the process holds with the page in place.
    const long nBaseKb = ResetPeak();
    auto t0 = std::chrono::steady_clock::now();
    const int nResult = CallEntry(entry, page, nResolution);
    double dFirst = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long nPeakKb = StatusKb("VmHWM") - nBaseKb;

    // The page's run count, for the memory per run.
    const long long nRuns = CountPageRuns(original, nResolution);

    // Time: more calls while they are quick, the best one counts.
    double dBest = dFirst, dTotal = dFirst;
    int nCalls = 1;
    while (dTotal < 1.0 && nCalls < 50) {
        page.bits = original.bits;
        t0 = std::chrono::steady_clock::now();
        CallEntry(entry, page, nResolution);
        const double d =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        dBest = d < dBest ? d : dBest;
        dTotal += d;
        ++nCalls;
    }
    std::printf("%-8s %5dx%-5d %4ddpi %-9s result=%d runs=%lld calls=%d time=%.4f s "
                "per_MP=%.3f ms peak=%.1f MB bytes_per_run=%.1f\n",
                name.c_str(), page.width, page.height, dpi, entryName.c_str(), nResult, nRuns, nCalls,
                dBest, 1000.0 * dBest / dMegapixels, nPeakKb / 1024.0,
                nRuns > 0 ? nPeakKb * 1024.0 / nRuns : 0.0);
    return 0;
}
