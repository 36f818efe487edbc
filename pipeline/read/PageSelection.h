// Choosing pages of multi-page files (PDF, TIFF): "1,3-5" takes pages 1, 3, 4 and 5, "7-" page 7
// to the last. The selection applies to every file of a batch; a page it names that a file does
// not have gives a failed entry saying so, so that no asked-for page goes missing in silence.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "read/PagePlan.h"

struct PageSelection {
    std::vector<std::pair<int, int>> ranges; // first and last page, from 1; last 0 for "to the end"
    bool Contains(int page) const;           // page from 1
};

// Parses the list; returns an empty string or the reason.
std::string ParsePageSelection(const std::string &text, PageSelection &selection);

// The planned pages that the selection keeps, in the order planned, with an entry for each
// selected page a file lacks. Entries that carry a file's failure are kept as they are.
std::vector<PageTask> SelectPages(const std::vector<PageTask> &planned,
                                  const PageSelection &selection);

// PlanPages of the files, narrowed to `pageList` ("1,3-5"; empty for every page). The list has
// been checked by ParsePageSelection.
std::vector<PageTask> PlanSelectedPages(const std::vector<std::string> &files,
                                        const std::string &pageList);
