// The cost of the cells' text: pages of ruled tables with real words (tests/text/TextPages)
// through the whole pipeline with text, on 1 worker thread and on N, each thread with its own
// engine as the program's workers have. Prints pages and cells per second, how throughput
// scales with the threads, the share of a page's time that is the structure analysis (the same
// pages without text), and what opening an engine costs (once per thread, never per page). Each
// figure is the best of REPEATS runs.
//     text_throughput [PAGES_PER_THREAD] [THREADS...]   (default 6 pages; 1 and the cores)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "RunPage.h"
#include "analyse/LibraryMessages.h"
#include "text/CellEngine.h"
#include "text/TextPages.h"
#include "write/ImageWriters.h"

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A form of 12 rows by 4 columns of words and numbers: 48 cells, an A4-ish page.
TextTable FormTable()
{
    TextTable t;
    t.columnMM = 44;
    t.rowMM = 10;
    t.cells.push_back({"Item", "Quantity", "Price", "Total"});
    const char *items[] = {"Apples", "Pears", "Plums", "Figs", "Dates", "Limes",
                           "Grapes", "Melons", "Cherries", "Peaches", "Lemons"};
    for (int i = 0; i < 11; ++i)
        t.cells.push_back({items[i], std::to_string(3 + 7 * i), std::to_string(i + 1) + ".25",
                           std::to_string((3 + 7 * i) * (i + 1)) + ".00"});
    return t;
}

// Each figure is the best of this many runs: on a machine shared with other work, a slow run
// says more about the others than about the pipeline.
constexpr int REPEATS = 3;

struct Run {
    double seconds = 0;
    long cells = 0;
    int pages = 0;
};

// `pages` pages over `threads` threads, each thread's engine opened before the clock starts.
Run RunPages(const PageTask &task, int threads, int pages, bool text)
{
    AnalysisSettings settings;
    settings.text = text;
    std::atomic<int> next{0};
    std::atomic<long> cells{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    auto worker = [&] {
        if (text) {
            CellEngine *engine = nullptr;
            if (!ThreadCellEngine("eng", engine).empty())
                std::abort();
        }
        ++ready;
        while (!go)
            std::this_thread::yield();
        for (int i = next++; i < pages; i = next++) {
            PageRun run;
            RunPage(task, settings, true, run);
            for (const TableResult &t : run.result.tables)
                cells += static_cast<long>(t.texts.size());
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    while (ready < threads)
        std::this_thread::yield();
    const Clock::time_point start = Clock::now();
    go = true;
    for (std::thread &t : pool)
        t.join();
    return {Seconds(start), cells.load(), pages};
}
} // namespace

int main(int argc, char **argv)
{
    const int perThread = argc > 1 ? std::atoi(argv[1]) : 6;
    std::vector<int> threads;
    for (int i = 2; i < argc; ++i)
        threads.push_back(std::atoi(argv[i]));
    if (threads.empty())
        threads = {1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))};
    InstallLibraryMessageHandler();

    const std::string path = "text_throughput_page.png";
    if (!WritePngPage(path, DrawTextTable(FormTable(), 300), 300 / 0.0254).empty())
        return 1;
    const PageTask task = PlanPages({path}).at(0);

    const Clock::time_point openStart = Clock::now();
    {
        CellEngine engine;
        if (!engine.Open("eng").empty())
            return 1;
    }
    std::printf("opening an engine: %.0f ms (once per worker thread)\n", Seconds(openStart) * 1000);

    double onePageRate = 0;
    std::printf("%8s %8s %10s %10s %10s %12s %10s\n", "threads", "pages", "pages/s", "cells/s",
                "scaling", "structure/s", "structure");
    for (int n : threads) {
        const int pages = perThread * n;
        Run text, plain;
        for (int r = 0; r < REPEATS; ++r) {
            const Run t = RunPages(task, n, pages, true), p = RunPages(task, n, pages, false);
            if (r == 0 || t.seconds < text.seconds)
                text = t;
            if (r == 0 || p.seconds < plain.seconds)
                plain = p;
        }
        const double rate = pages / text.seconds;
        if (n == threads.front())
            onePageRate = rate / n;
        std::printf("%8d %8d %10.2f %10.1f %9.2fx %12.1f %9.1f%%\n", n, pages, rate,
                    text.cells / text.seconds, rate / (onePageRate * n), pages / plain.seconds,
                    100 * plain.seconds / text.seconds);
    }
    std::printf("engines opened in all: %ld\n", CellEnginesOpened());
    std::remove(path.c_str());
    return 0;
}
