// The runs of the page as the component pass leaves them, kept by the context beside the
// component table. Most components of a page (the letters of its text) are never read run by
// run: block selection and the skew's main-component choice look at their boxes, and their lists
// are only released at the end. So the pass writes a list only when a stage first reads it
// (CFormAnalyzer::ComponentRuns). Until then a component's list is a block of one entry that
// marks it as not written and names the list's last run in the store; the store chains each run
// to the run before it in its list. The one-entry blocks lie side by side in one group of blocks,
// which also holds the room for the lists written later. The store is in raster order, so a run's
// row is the one whose span of store indexes holds it.
#pragma once

#include <cstddef>

#include "context/Records.h"
#include "platform/Platform.h"

// A list whose first entry has this nX1 is not written yet; its nX2 is the store index of
// the list's last run. Runs of a page never start at a negative column.
constexpr int UNWRITTEN_RUN_LIST = -1;

struct ComponentStore {
    void *pBlock = nullptr;               // the working block that holds the arrays
    size_t nBytes = 0;                    // its size
    const int *pnEdges = nullptr;         // [run] first column and one past the last
    const int *pnRowStart = nullptr;      // [row] store index of its first run; [nRows] the count
    int nRows = 0;                        // rows read
    const int *pnPrev = nullptr;          // [run] the run before it in its list
    PlatformBlockGroup *pLists = nullptr; // the lists' group, open while lists are to be written
    int nUnwritten = 0;                   // lists of the pass not yet written (released included)
};
