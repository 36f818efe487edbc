/*
 * Takes one page through preparation, analysis and text recognition, each stage running only while
 * run.error is empty. The notes are gathered after the try block, so a page that failed still
 * reports its messages.
 */
#include "RunPage.h"

#include <new>
#include <utility>

#include "analyse/AnalyzeTables.h"
#include "analyse/LibraryMessages.h"
#include "prepare/PreparePage.h"
#include "text/RecogniseCells.h"

void RunPage(const PageTask &task, const AnalysisSettings &settings, bool analyse, PageRun &run)
{
    // Declared outside the try block, so messages collected before a bad_alloc outlive the
    // unwinding.
    LibraryMessages messages;
    try {
        // A page that is analysed has its skew measured by the analysis (AnalyzeTables).
        AnalysisSettings preparing = settings;
        preparing.measureSkew = settings.measureSkew && !analyse;
        run.error = PreparePage(task, preparing, run.page, run.result, &run.heldBytes);
        // With keepPage the page is lent and stays in run.page; otherwise it is moved from.
        if (run.error.empty() && analyse && settings.keepPage)
            AnalyzeTables(run.page, settings, run.result, run.erased);
        else if (run.error.empty() && analyse)
            AnalyzeTables(std::move(run.page), settings, run.result, run.erased);
        if (run.error.empty() && analyse && settings.text)
            run.error = RecogniseCells(run.erased, settings.language, run.result);
    } catch (const std::bad_alloc &) {
        run.error = "not enough memory for the page";
    }
    if (!run.result.resolutionNote.empty())
        run.notes.push_back(run.result.resolutionNote);
    run.notes.insert(run.notes.end(), messages.texts.begin(), messages.texts.end());
}
