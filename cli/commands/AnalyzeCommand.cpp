// `ostrane analyze`: every page through the analysis, its outputs written by the thread that
// analysed it, its report handed on in input order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <new>

#include "RunPage.h"
#include "analyse/LibraryMessages.h"
#include "batch/BatchReport.h"
#include "commands/Commands.h"
#include "export/CsvExport.h"
#include "export/ExportFile.h"
#include "export/ExportKind.h"
#include "export/MarkdownExport.h"
#include "export/XlsxExport.h"
#include "read/PageSelection.h"
#include "text/CellEngine.h"
#include "options/OutputPaths.h"
#include "prepare/PageMemory.h"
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
    std::vector<std::string> exports; // the page's --output files (not the workbooks)
    // The workbooks of the page's input file, written after its last page: named on that page.
    std::vector<std::string> workbooks;
};

// The workbooks are written per input file, the others per page.
bool IsPerPageExport(const std::string &path)
{
    return ExportKindOf(path) != ExportKind::Xlsx;
}

// True when task i is the last page of its file that the batch reads (a file given twice is read
// twice, one pass after the other).
bool LastPageOfFile(const std::vector<PageTask> &tasks, size_t i)
{
    return i + 1 == tasks.size() || tasks[i + 1].file != tasks[i].file ||
           tasks[i + 1].page <= tasks[i].page;
}

std::vector<PageOutputs> NameOutputs(const std::vector<PageTask> &tasks, const ProgramOptions &o)
{
    std::vector<PageOutputs> outputs;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const PageTask &t = tasks[i];
        auto name = [&](const std::string &pattern) {
            return pattern.empty() || pattern == "-"
                       ? pattern
                       : ExpandOutputPath(pattern, t.file, t.page + 1, t.pageCount);
        };
        outputs.push_back({name(o.erased), name(o.overlay), name(o.cells), name(o.html), {}, {}});
        for (const std::string &pattern : o.exports)
            if (IsPerPageExport(pattern))
                outputs.back().exports.push_back(name(pattern));
            else if (LastPageOfFile(tasks, i))
                outputs.back().workbooks.push_back(ExpandOutputPath(pattern, t.file, 1, 1));
    }
    return outputs;
}

// No output may replace an input file (unless --in-place), and no two outputs of the batch may
// be one file: two input files of one name in different folders, named by {stem} alone, would
// otherwise write the same outputs, the later page replacing the earlier one's. Both are
// refused before any page is read, naming the inputs.
int CheckOutputNames(const std::vector<PageTask> &tasks, const std::vector<PageOutputs> &outputs,
                     const ProgramOptions &o)
{
    std::map<std::string, std::string> inputs; // canonical name -> name given
    for (const PageTask &t : tasks)
        if (!t.source.held) // standard input or a pipe, read already: nothing to replace
            inputs.emplace(CanonicalPath(t.file), t.file);
    // canonical name -> the name given, what it is written for (a page, or a file's workbook),
    // and the task that writes it
    struct Writer {
        std::string name, owner;
        size_t task;
    };
    std::map<std::string, Writer> written;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const PageOutputs &out = outputs[i];
        const PageTask &t = tasks[i];
        const std::string page = PageName(t.file, t.page + 1, t.pageCount);
        std::vector<std::pair<const std::string *, const std::string *>> names = {
            {&out.erased, &page}, {&out.overlay, &page}, {&out.cells, &page}, {&out.html, &page}};
        for (const std::string &name : out.exports)
            names.push_back({&name, &page});
        for (const std::string &name : out.workbooks)
            names.push_back({&name, &t.file});
        for (const auto &[name, owner] : names) {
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
            const auto [earlier, first] = written.emplace(canonical, Writer{*name, *owner, i});
            if (first)
                continue;
            const Writer &other = earlier->second;
            if (other.task == i)
                return UsageError(*name + " would be written twice for " + *owner +
                                  "; give each output a name of its own");
            if (other.owner == *owner)
                return UsageError(*owner + " is given twice, and " + *name +
                                  " would be written for each time");
            return UsageError(*name + " would be written for both " + other.owner + " and " +
                              *owner + " (the one replacing the other); name the outputs apart " +
                              "with {dir}, {stem} and {page}, e.g. out/{dir}/{stem}" +
                              std::filesystem::path(*name).extension().string());
        }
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
    for (const std::string &path : out.exports) {
        switch (ExportKindOf(path)) {
        case ExportKind::Csv:
            if ((error = WriteCsvTables(path, result)) != "")
                return error; // names the table's file
            break;
        case ExportKind::Markdown:
            error = WriteMarkdown(path, result);
            break;
        case ExportKind::Html:
            error = WriteHtml(path, erased, result, o.exportImages);
            break;
        case ExportKind::Json:
            error = WriteWholeFile(path, PageJson(result).dump(2) + "\n");
            break;
        case ExportKind::Xlsx:
        case ExportKind::Unknown:
            break;
        }
        if (!error.empty())
            return path + ": " + error;
    }
    return "";
}

bool WantsWorkbooks(const ProgramOptions &o)
{
    for (const std::string &path : o.exports)
        if (!IsPerPageExport(path))
            return true;
    return false;
}

// Gathers the pages of each input file as they are handed on, in order, and writes the file's
// workbooks after its last page.
class Workbooks {
  public:
    // Takes page `i`'s result; false when a workbook could not be written (said on stderr).
    bool Add(const std::vector<PageTask> &tasks, const std::vector<PageOutputs> &outputs, size_t i,
             const PageOutcome &outcome)
    {
        if (outcome.result)
            pages_.push_back(outcome.result);
        if (!LastPageOfFile(tasks, i))
            return true;
        bool written = true;
        std::vector<const PageResult *> pages;
        for (const auto &page : pages_)
            pages.push_back(page.get());
        for (const std::string &path : outputs[i].workbooks) {
            const std::string error = WriteWorkbook(path, pages);
            if (!error.empty()) {
                std::fprintf(stderr, "ostrane: %s: %s\n", path.c_str(), error.c_str());
                written = false;
            }
        }
        pages_.clear();
        return written;
    }

  private:
    std::vector<std::shared_ptr<const PageResult>> pages_;
};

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

// Gives a page's share of the batch's memory back when the page is done with.
class MemoryShare {
  public:
    explicit MemoryShare(PageMemoryBudget &budget) : budget_(budget) {}
    ~MemoryShare() { budget_.Give(bytes); }
    MemoryShare(const MemoryShare &) = delete;
    MemoryShare &operator=(const MemoryShare &) = delete;
    size_t bytes = 0;

  private:
    PageMemoryBudget &budget_;
};

PageOutcome AnalyzeOne(const PageTask &task, const PageOutputs &out, const ProgramOptions &o,
                       PageMemoryBudget &memory)
{
    AnalysisSettings settings;
    settings.memory = &memory;
    settings.dpi = o.dpi;
    settings.threshold = o.threshold;
    settings.deskew = o.deskew;
    settings.measureSkew = !o.quiet; // for the hint to deskew, which --quiet would not show
    settings.keepPage = !out.overlay.empty(); // the overlay alone shows the page as analysed
    settings.singleBlock = o.singleBlock;
    settings.shadingFilter = !o.noShadingFilter;
    settings.text = o.text;
    settings.language = o.language;

    PageOutcome outcome;
    const std::string name = PageName(task.file, task.page + 1, task.pageCount);
    LibraryMessages messages; // those of writing the outputs; RunPage collects its own
    MemoryShare share(memory); // given back after the page's memory below is released
    PageRun run;
    RunPage(task, settings, true, run);
    share.bytes = run.heldBytes;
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
            if (WantsWorkbooks(o))
                outcome.result = std::make_shared<PageResult>(run.result);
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
    const std::vector<PageTask> tasks = PlanSelectedPages(o.pages, o.pageList);
    const std::vector<PageOutputs> outputs = NameOutputs(tasks, o);
    const int status = CheckOutputNames(tasks, outputs, o);
    if (status >= 0)
        return status;
    BatchReport report;
    const std::string error = report.Open(o.json, o.jsonl);
    if (!error.empty())
        return UsageError(error);
    report.SetOutput(o.erased != "-" && o.overlay != "-" && o.html != "-", o.quiet);
    if (o.text) {
        // A missing recogniser or missing language data is found once, before any page, rather
        // than on every page.
        const std::string module = RecogniserMissing();
        if (!module.empty())
            return UsageError(module);
        CellEngine probe;
        const std::string missing = probe.Open(o.language);
        if (!missing.empty())
            return UsageError("--lang: " + missing);
    }
    InstallLibraryMessageHandler();
    Workbooks workbooks;
    bool workbooksWritten = true;
    const bool gatherWorkbooks = WantsWorkbooks(o);
    // Many large pages on many threads wait for each other's memory rather than exhaust it.
    PageMemoryBudget memory(DefaultBatchMemory());
    RunBatch(
        tasks.size(), o.jobs,
        [&](size_t i) { return AnalyzeOne(tasks[i], outputs[i], o, memory); },
        [&](size_t i, PageOutcome &outcome) {
            report.Emit(outcome);
            if (gatherWorkbooks)
                workbooksWritten = workbooks.Add(tasks, outputs, i, outcome) && workbooksWritten;
        },
        o.quiet);
    const int finished = report.Finish(o.jobs, true);
    return workbooksWritten ? finished : std::max(finished, 1);
}
