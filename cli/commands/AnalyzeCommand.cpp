// `ostrane analyze`: every page through the analysis, its outputs written by the thread that
// analysed it, its report handed on in input order.
#include <cmath>
#include <cstdio>
#include <map>
#include <new>

#include "RunPage.h"
#include "analyse/LibraryMessages.h"
#include "batch/BatchReport.h"
#include "commands/Commands.h"
#include "options/OutputPaths.h"
#include "prepare/PreparePage.h"
#include "report/HtmlReport.h"
#include "report/JsonReport.h"
#include "report/Overlay.h"
#include "report/TextReport.h"
#include "write/CellImages.h"
#include "write/ImageWriters.h"

namespace {
// The output files of one page; empty names are not written.
struct PageOutputs {
    std::string erased, overlay, cells, html;
};

std::vector<PageOutputs> NameOutputs(const std::vector<PageTask> &tasks, const ProgramOptions &o)
{
    std::vector<PageOutputs> outputs;
    for (const PageTask &t : tasks) {
        auto name = [&](const std::string &pattern) {
            return pattern.empty() || pattern == "-"
                       ? pattern
                       : ExpandOutputPath(pattern, t.file, t.page + 1, t.pageCount);
        };
        outputs.push_back({name(o.erased), name(o.overlay), name(o.cells), name(o.html)});
    }
    return outputs;
}

// No output may replace an input file (unless --in-place) or another page's output.
int CheckOutputNames(const std::vector<PageTask> &tasks, const std::vector<PageOutputs> &outputs,
                     const ProgramOptions &o)
{
    std::map<std::string, std::string> inputs, written; // canonical name -> name given
    for (const PageTask &t : tasks)
        inputs.emplace(CanonicalPath(t.file), t.file);
    for (const PageOutputs &out : outputs)
        for (const std::string *name : {&out.erased, &out.overlay, &out.cells, &out.html}) {
            if (name->empty())
                continue;
            if (*name == "-") {
                if (tasks.size() > 1)
                    return UsageError("standard output (-) takes the output of one page only; " +
                                      tasks.front().file + " has " + std::to_string(tasks.size()) +
                                      " pages");
                continue;
            }
            if (IsDeviceOrFifo(*name))
                continue; // /dev/null takes the outputs of any number of pages
            const std::string canonical = CanonicalPath(*name);
            const auto input = inputs.find(canonical);
            if (input != inputs.end() && !o.inPlace)
                return UsageError(*name + " would replace the input file " + input->second +
                                  " (--in-place allows it)");
            if (!written.emplace(canonical, *name).second)
                return UsageError(*name + " would be written twice; name the outputs with "
                                          "{stem} and {page}");
        }
    return -1;
}

// How a message names an output.
std::string Named(const std::string &path)
{
    return path == "-" ? "standard output" : path;
}

// Writes the page's output files; returns the first failure, naming its file.
std::string WriteOutputs(const PageOutputs &out, const Bitmap &page, const Bitmap &erased,
                         const PageResult &result, const ProgramOptions &o)
{
    std::string error;
    if (!out.erased.empty() && (error = WritePageFile(out.erased, erased, result.ppm)) != "")
        return Named(out.erased) + ": " + error;
    if (!out.overlay.empty() &&
        (error = WriteOverlay(out.overlay, page, erased, result, o.overlayScale)) != "")
        return Named(out.overlay) + ": " + error;
    if (!out.cells.empty() && (error = WriteCellImages(out.cells, erased, result)) != "")
        return error;
    if (!out.html.empty() && (error = WriteHtml(out.html, erased, result)) != "")
        return Named(out.html) + ": " + error;
    return "";
}

// A page skewed enough to hurt the analysis, analysed as it is: the note that says so, or "".
std::string SkewHint(const DeskewResult &skew)
{
    if (skew.requested || !skew.measured || std::fabs(skew.degrees) <= HARMFUL_SKEW_DEGREES)
        return "";
    char degrees[32];
    std::snprintf(degrees, sizeof degrees, "%.2f", skew.degrees);
    return std::string("the page is skewed by ") + degrees +
           " degrees, enough to leave pieces of its rulings on the erased page and in the cells "
           "(--deskew turns it level first)";
}

PageOutcome AnalyzeOne(const PageTask &task, const PageOutputs &out, const ProgramOptions &o)
{
    AnalysisSettings settings;
    settings.dpi = o.dpi;
    settings.threshold = o.threshold;
    settings.deskew = o.deskew;
    settings.measureSkew = !o.quiet; // for the hint to deskew, which --quiet would not show
    settings.singleBlock = o.singleBlock;
    settings.shadingFilter = !o.noShadingFilter;

    PageOutcome outcome;
    const std::string name = PageName(task.file, task.page + 1, task.pageCount);
    LibraryMessages messages; // those of writing the outputs; RunPage collects its own
    PageRun run;
    RunPage(task, settings, true, run);
    std::string error = run.error;
    // Each report is built only when it is written: the JSON record of a page costs about as
    // much as a small page's analysis.
    const bool wantsJson = !o.json.empty(), wantsText = o.json != "-";
    try {
        if (error.empty()) {
            if (wantsText)
                outcome.text = PageText(run.result);
            if (wantsJson)
                outcome.json = PageJson(run.result);
            outcome.tables = static_cast<int>(run.result.tables.size());
            outcome.assumedDpi = run.result.dpiFrom == DpiSource::Default;
            error = WriteOutputs(out, run.page, run.erased, run.result, o);
            if (!error.empty())
                outcome.json["error"] = error; // the results stand; an output is missing
        } else {
            outcome.json = FailedPageJson(task.file, task.page + 1, task.pageCount, error);
        }
    } catch (const std::bad_alloc &) {
        error = "not enough memory for the page";
        outcome.json = FailedPageJson(task.file, task.page + 1, task.pageCount, error);
    }
    for (const std::string &text : run.notes)
        outcome.notes.push_back(name + ": " + text);
    if (error.empty() && !SkewHint(run.result.deskew).empty())
        outcome.notes.push_back(name + ": " + SkewHint(run.result.deskew));
    for (const std::string &text : messages.texts)
        outcome.notes.push_back(name + ": " + text);
    if (!error.empty()) {
        outcome.failed = true;
        outcome.notes.push_back(name + ": " + error);
    }
    return outcome;
}
} // namespace

int RunAnalyze(const ProgramOptions &o)
{
    const std::vector<PageTask> tasks = PlanPages(o.pages);
    const std::vector<PageOutputs> outputs = NameOutputs(tasks, o);
    const int status = CheckOutputNames(tasks, outputs, o);
    if (status >= 0)
        return status;
    BatchReport report;
    const std::string error = report.Open(o.json, o.jsonl);
    if (!error.empty())
        return UsageError(error);
    report.SetOutput(o.erased != "-" && o.overlay != "-" && o.html != "-", o.quiet);
    InstallLibraryMessageHandler();
    RunBatch(
        tasks.size(), o.jobs, [&](size_t i) { return AnalyzeOne(tasks[i], outputs[i], o); },
        [&](size_t, PageOutcome &outcome) { report.Emit(outcome); }, o.quiet);
    return report.Finish(o.jobs, true);
}
