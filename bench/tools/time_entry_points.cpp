// Times the exported entry points on one PBM page the way the comparison programs time theirs:
// best of N calls, the processing alone (reading the file and restoring the caller's page between
// calls are outside the timing).
//     time_entry_points PAGE.pbm [--dpi D] [--repeat N]
// Prints one line of key=value pairs: the microseconds of GetFormStructure, GetFormTables (its
// shading mode on), the per-table analysis with the shading mode off (plain_us) and GetFormSkew, of the set-up with the working copy (prepare_us) and of the component pass alone
// (components_us), and what the calls found (rows, columns, cells, tables, skew over 2000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "context/FormAnalyzer.h"
#include "interface/PageTables.h"
#include "ostrane.h"
#include "support/TestPage.h"
#include "support/PbmPages.h"

namespace {
using Clock = std::chrono::steady_clock;

double MicrosecondsSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

void OSTRANE_CALL Quiet(const char *, void *) {}
} // namespace

int main(int argc, char **argv)
{
    std::string path;
    int dpi = 300, repeat = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dpi" && i + 1 < argc)
            dpi = std::atoi(argv[++i]);
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (!a.empty() && a[0] != '-' && path.empty())
            path = a;
        else {
            std::fprintf(stderr, "usage: time_entry_points PAGE.pbm [--dpi D] [--repeat N]\n");
            return 2;
        }
    }
    TestPage page(1, 1);
    if (path.empty() || !ReadPbmPage(path, page)) {
        std::fprintf(stderr, "time_entry_points: cannot read %s\n", path.c_str());
        return 1;
    }
    SetFormMessageHandler(Quiet, nullptr);
    const int res = static_cast<int>(dpi / 0.0254 + 0.5);
    const int w = page.width, h = page.height;
    TestPage work = page; // GetFormStructure and GetFormTables erase the rulings of their page

    double structureUs = 1e30, tablesUs = 1e30, plainUs = 1e30, skewUs = 1e30, prepareUs = 1e30, compUs = 1e30;
    int structureRet = 0, tablesRet = 0, plainTables = 0, skewRet = 0, rows = 0, cols = 0, cells = 0, tables = 0;
    int scale = 0, skew = 0, comps = 0;
    for (int r = 0; r < repeat; ++r) {
        std::memcpy(work.data(), page.data(), page.bits.size());
        FormStructure *pForm = nullptr;
        auto t = Clock::now();
        structureRet = GetFormStructure(work.data(), w, h, res, &pForm);
        structureUs = std::min(structureUs, MicrosecondsSince(t));
        if (structureRet == 1) {
            rows = pForm->nRowNum;
            cols = pForm->nColNum;
            cells = 0;
            for (int i = 0; i < pForm->nRowNum; ++i)
                cells += pForm->pnCellNum[i];
        }
        FreeFormStructure(&pForm);

        std::memcpy(work.data(), page.data(), page.bits.size());
        FormTables *pTables = nullptr;
        t = Clock::now();
        tablesRet = GetFormTables(work.data(), w, h, res, &pTables);
        tablesUs = std::min(tablesUs, MicrosecondsSince(t));
        tables = tablesRet == 1 ? pTables->nTableNum : 0;
        FreeFormTables(&pTables);

        std::memcpy(work.data(), page.data(), page.bits.size());
        t = Clock::now();
        const int plainRet = AnalyzePageTables(work.data(), w, h, res, 0, 0, &pTables);
        plainUs = std::min(plainUs, MicrosecondsSince(t));
        plainTables = plainRet == 1 ? pTables->nTableNum : 0;
        FreeFormTables(&pTables);

        t = Clock::now();
        skewRet = GetFormSkew(page.data(), w, h, res, &scale, &skew);
        skewUs = std::min(skewUs, MicrosecondsSince(t));

        // The two first steps of every analysis on a context of our own.
        {
            CFormAnalyzer ctx;
            t = Clock::now();
            const int ok = ctx.PrepareImage(page.data(), w, h, res);
            prepareUs = std::min(prepareUs, MicrosecondsSince(t));
            if (ok) {
                t = Clock::now();
                ctx.ExtractComponents();
                compUs = std::min(compUs, MicrosecondsSince(t));
                comps = ctx.n_nCompNum;
            }
        }
    }
    const char *base = std::strrchr(path.c_str(), '/');
    std::printf("ostrane file=%s w=%d h=%d dpi=%d structure_ret=%d rows=%d cols=%d cells=%d "
                "structure_us=%.0f tables_ret=%d tables=%d tables_us=%.0f plain_tables=%d plain_us=%.0f "
                "skew_ret=%d skew2000=%d "
                "skew_us=%.0f prepare_us=%.0f components=%d components_us=%.0f repeat=%d\n",
                base ? base + 1 : path.c_str(), w, h, dpi, structureRet, rows, cols, cells,
                structureUs, tablesRet, tables, tablesUs, plainTables, plainUs, skewRet, skewRet ? skew : 0, skewUs,
                prepareUs, comps, compUs, repeat);
    return 0;
}
