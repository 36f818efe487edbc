#include "RunPage.h"

#include <new>

#include "analyse/AnalyzeTables.h"
#include "analyse/LibraryMessages.h"
#include "prepare/PreparePage.h"

void RunPage(const PageTask &task, const AnalysisSettings &settings, bool analyse, PageRun &run)
{
    LibraryMessages messages;
    try {
        run.error = PreparePage(task, settings, run.page, run.result);
        if (run.error.empty() && analyse)
            AnalyzeTables(run.page, settings, run.result, run.erased);
    } catch (const std::bad_alloc &) {
        run.error = "not enough memory for the page";
    }
    if (!run.result.resolutionNote.empty())
        run.notes.push_back(run.result.resolutionNote);
    run.notes.insert(run.notes.end(), messages.texts.begin(), messages.texts.end());
}
