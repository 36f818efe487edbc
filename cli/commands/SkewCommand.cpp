// `ostrane skew`: the skew of every page, measured on a context of its own, reported in input
// order.
#include <new>

#include "RunPage.h"
#include "read/PageSelection.h"
#include "analyse/LibraryMessages.h"
#include "batch/BatchReport.h"
#include "commands/Commands.h"
#include "report/JsonReport.h"
#include "report/TextReport.h"

namespace {
// Plans tasks for the selected pages, has RunBatch call MeasureOne on them and passes the outcomes
// to the report. An error on a page becomes a failed outcome with its own note and JSON. The
// report is opened before any page is measured, so an error from Open ends the run as a usage
// error. The lambdas hold references to locals of RunSkew, which must outlive the batch.
PageOutcome MeasureOne(const PageTask &task, const ProgramOptions &o)
{
    AnalysisSettings settings;
    settings.dpi = o.dpi;
    settings.threshold = o.threshold;
    settings.measureSkew = true;

    PageOutcome outcome;
    const std::string name = PageName(task.file, task.page + 1, task.pageCount);
    PageRun run;
    RunPage(task, settings, false, run);
    std::string error = run.error;
    // Building the text or JSON can exhaust memory even after a good measurement; that becomes
    // this page's error.
    try {
        if (error.empty()) {
            outcome.text = SkewText(run.result);
            outcome.json = SkewJson(run.result);
            outcome.assumedDpi = run.result.dpiFrom == DpiSource::Default;
        }
    } catch (const std::bad_alloc &) {
        error = "not enough memory for the page";
    }
    for (const std::string &text : run.notes)
        outcome.notes.push_back(name + ": " + text);
    // Tested after the catch, so that both kinds of error end here.
    if (!error.empty()) {
        outcome.failed = true;
        outcome.notes.push_back(name + ": " + error);
        outcome.json = FailedPageJson(task.file, task.page + 1, task.pageCount, error);
    }
    return outcome;
}
} // namespace

int RunSkew(const ProgramOptions &o)
{
    const std::vector<PageTask> tasks = PlanSelectedPages(o.pages, o.pageList);
    BatchReport report;
    const std::string error = report.Open(o.json, o.jsonl);
    if (!error.empty())
        return UsageError(error);
    report.SetOutput(true, o.quiet);
    InstallLibraryMessageHandler();
    RunBatch(
        tasks.size(), o.jobs, [&](size_t i) { return MeasureOne(tasks[i], o); },
        [&](size_t, PageOutcome &outcome) { report.Emit(outcome); }, o.quiet);
    return report.Finish(o.jobs, false);
}
