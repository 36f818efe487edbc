// One page of a file through the whole pipeline: read (read/), prepared (prepare/), analysed
// (analyse/), with the library's messages of the page collected for it. What a front end does
// with the result (reports, page files, Python objects) is its own business: the program writes
// the outputs of report/ and write/, the Python package hands the result over to Python.
#pragma once

#include <string>
#include <vector>

#include "AnalysisSettings.h"
#include "Bitmap.h"
#include "PageResult.h"
#include "read/PagePlan.h"

struct PageRun {
    PageResult result;
    Bitmap page;       // as analysed: read, binarised, turned level when asked (empty once
                       // analysed without settings.keepPage)
    Bitmap erased;     // the same with the rulings of its tables erased (empty without analysis)
    std::string error; // why the page could not be read or worked on; empty when it could
    std::vector<std::string> notes; // the resolution note, then the library's messages
    size_t heldBytes = 0; // taken from settings.memory for the page; given back by its caller
};

// Reads and prepares the page of `task`, then, when `analyse` is set, finds its tables. The
// library's messages reach `run.notes` once InstallLibraryMessageHandler has been called; memory
// running out is a failure of the page, not of the caller.
void RunPage(const PageTask &task, const AnalysisSettings &settings, bool analyse, PageRun &run);
