// The runs of the page as the component pass leaves them, kept by the context beside the
// component table. Most components of a page (the letters of its text) are never read run by
// run: block selection and the skew's main-component choice look at their boxes, and their lists
// are only released at the end. So the pass gives every component its list block but writes a
// list only when a stage first reads it (CFormAnalyzer::ComponentRuns). Until then the block's
// first entry marks it as not written and names the list's last run in the store; the store
// chains each run to the run before it in its list.
#pragma once

#include <cstddef>

#include "context/Records.h"

// A list block whose first entry has this nX1 is not written yet; its nX2 is the store index of
// the list's last run. Runs of a page never start at a negative column.
constexpr int UNWRITTEN_RUN_LIST = -1;

struct ComponentStore {
    void *pBlock = nullptr;     // the working block that holds the arrays
    size_t nBytes = 0;          // its size
    const int *pnEdges = nullptr; // [run] first column and one past the last
    const int *pnRow = nullptr;   // [run] its row
    const int *pnPrev = nullptr;  // [run] the run before it in its list
    int nUnwritten = 0;           // lists of the pass not written yet (released ones included)
};
