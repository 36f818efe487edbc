// Handing on the results of a batch's pages, in input order: failures and library messages to
// standard error, reports to standard output (unless the JSON goes there), JSON to its output,
// and at the end a summary on standard error when there was more than one page.
#pragma once

#include <chrono>
#include <string>

#include "batch/BatchRunner.h"
#include "batch/JsonOutput.h"

class BatchReport {
  public:
    // `json` is a file, "-" or empty for none.
    std::string Open(const std::string &json, bool jsonLines);
    // `textOnStdout`: the text reports go to standard output (not when an output takes it);
    // `quiet`: of the messages on standard error only the failures.
    void SetOutput(bool textOnStdout, bool quiet);
    void Emit(PageOutcome &outcome);
    bool Quiet() const { return quiet_; }
    // Closes the JSON output, writes the summary (with the tables found when `countTables`) and
    // returns the exit status: 1 when a page failed or a result could not be written (to the
    // JSON file or to standard output: said once on standard error), else 0.
    int Finish(int jobs, bool countTables);

  private:
    void NoteStdoutError();

    JsonOutput json_;
    bool hasJson_ = false;
    std::string jsonName_;
    bool jsonOnStdout_ = false;
    bool textOnStdout_ = true;
    bool quiet_ = false;
    int stdoutError_ = 0; // errno of the first failed write to standard output
    bool toldDefaultDpi_ = false;
    bool outputFailed_ = false;
    size_t pages_ = 0, failed_ = 0, tables_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};
