// Running the pages of a batch on several threads: each page is worked on by one thread from
// start to end (with an analysis context of its own), while the results are handed on in input
// order on the calling thread, as soon as all earlier ones are out.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PageResult.h"

// What became of one page.
struct PageOutcome {
    bool failed = false;
    std::string text;               // the page's report for standard output
    nlohmann::ordered_json json;    // its JSON object
    std::vector<std::string> notes; // lines for standard error: library messages, the failure last
    int tables = 0;
    bool assumedDpi = false; // the page gave no resolution and got the default
    std::shared_ptr<const PageResult> result; // kept for the workbooks of its file, when asked
};

// Works on items 0 ... count - 1 with `jobs` threads, calling `work` for each on some thread
// and `emit` for each, in order, on the calling thread. A progress bar runs on standard error
// while there are several items, unless `quiet`.
void RunBatch(size_t count, int jobs, const std::function<PageOutcome(size_t)> &work,
              const std::function<void(size_t, PageOutcome &)> &emit, bool quiet = false);
