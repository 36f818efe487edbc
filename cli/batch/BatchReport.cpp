#include "batch/BatchReport.h"

#include <cstdio>

std::string BatchReport::Open(const std::string &json, bool jsonLines)
{
    start_ = std::chrono::steady_clock::now();
    if (json.empty())
        return "";
    hasJson_ = true;
    jsonOnStdout_ = json == "-";
    const std::string error = json_.Open(json, jsonLines);
    return error.empty() ? "" : json + ": " + error;
}

void BatchReport::Emit(PageOutcome &outcome)
{
    ++pages_;
    failed_ += outcome.failed ? 1 : 0;
    tables_ += outcome.tables;
    for (const std::string &note : outcome.notes)
        std::fprintf(stderr, "ostrane: %s\n", note.c_str());
    if (outcome.assumedDpi && !toldDefaultDpi_) {
        std::fputs("ostrane: pages without a resolution are taken at 300 dpi (--dpi sets it)\n",
                   stderr);
        toldDefaultDpi_ = true;
    }
    if (!jsonOnStdout_)
        std::fputs(outcome.text.c_str(), stdout);
    if (hasJson_)
        json_.Add(outcome.json);
    std::fflush(stdout);
}

int BatchReport::Finish(int jobs, bool countTables)
{
    const std::string error = json_.Close();
    if (!error.empty()) {
        std::fprintf(stderr, "ostrane: JSON output: %s\n", error.c_str());
        outputFailed_ = true;
    }
    if (pages_ > 1) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::fprintf(stderr, "ostrane: %zu pages", pages_);
        if (countTables)
            std::fprintf(stderr, ", %zu tables", tables_);
        std::fprintf(stderr, ", %zu failed, %.2f pages/s (%d job%s)\n", failed_,
                     seconds > 0 ? pages_ / seconds : 0.0, jobs, jobs == 1 ? "" : "s");
    }
    return failed_ || outputFailed_ ? 1 : 0;
}
