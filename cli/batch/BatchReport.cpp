/*
 * Counts the outcomes of a batch's pages, prints their notes and text, passes their JSON on and
 * turns it all into an exit status. Open and SetOutput come before the first Emit, and Finish
 * comes once after the last. Emit does not lock, which suits RunBatch, as that calls it on one
 * thread. A failed write to standard output does not stop the batch: its errno is kept until
 * Finish.
 */
#include "batch/BatchReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string BatchReport::Open(const std::string &json, bool jsonLines)
{
    start_ = std::chrono::steady_clock::now();
    if (json.empty())
        return "";
    hasJson_ = true;
    jsonName_ = json;
    jsonOnStdout_ = json == "-";
    const std::string error = json_.Open(json, jsonLines);
    return error.empty() ? "" : json + ": " + error;
}

void BatchReport::SetOutput(bool textOnStdout, bool quiet)
{
    textOnStdout_ = textOnStdout;
    quiet_ = quiet;
}

void BatchReport::Emit(PageOutcome &outcome)
{
    ++pages_;
    failed_ += outcome.failed ? 1 : 0;
    tables_ += outcome.tables;
    if (!quiet_)
        for (const std::string &note : outcome.notes)
            std::fprintf(stderr, "ostrane: %s\n", note.c_str());
    else if (outcome.failed && !outcome.notes.empty())
        std::fprintf(stderr, "ostrane: %s\n", outcome.notes.back().c_str());
    if (outcome.assumedDpi && !toldDefaultDpi_ && !quiet_) {
        std::fputs("ostrane: pages without a resolution are taken at 300 dpi (--dpi sets it)\n",
                   stderr);
        toldDefaultDpi_ = true;
    }
    errno = 0; // what a failed write to standard output leaves, read by NoteStdoutError
    if (!jsonOnStdout_ && textOnStdout_ && !quiet_)
        std::fputs(outcome.text.c_str(), stdout);
    if (hasJson_)
        json_.Add(outcome.json);
    NoteStdoutError();
}

// stdio keeps only that a write failed; errno, cleared before the writes, still holds why.
void BatchReport::NoteStdoutError()
{
    // The error flag of stdout stays set, so later pages get here again; the first errno is kept,
    // and EIO stands in when errno is 0.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && !stdoutError_)
        stdoutError_ = errno ? errno : EIO;
}

int BatchReport::Finish(int jobs, bool countTables)
{
    errno = 0;
    // Without JSON output no stream was opened, and Close returns an empty string.
    const std::string error = json_.Close();
    if (!error.empty()) {
        std::fprintf(stderr, "ostrane: %s: %s\n", jsonName_.c_str(), error.c_str());
        outputFailed_ = true;
    }
    // Must follow Close, which may just have written the closing bracket to standard output.
    NoteStdoutError();
    if (stdoutError_) {
        std::fprintf(stderr, "ostrane: cannot write to standard output: %s\n",
                     std::strerror(stdoutError_));
        outputFailed_ = true;
    }
    if (pages_ > 1 && !quiet_) {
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
