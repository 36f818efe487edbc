// Profile searches of line extraction and the row counts of block selection.
#pragma once

#include "context/Records.h"

// Runs of a profile whose distance (next first - last) is at most this become one: four empty
// entries between them are bridged, five are not.
constexpr int PROFILE_RUN_JOIN_DISTANCE = 5;

// Cuts a profile of n entries into runs of entries above 0, then joins runs separated by at most
// four empty entries. pRuns needs room for n pairs; *pnCount receives their number. Returns 1.
int FindProfileRuns(const int *pProfile, int n, ProfileRange *pRuns, int *pnCount);

// Black pixels per row of a component inside rect (inclusive): pnCounts[y - rect.nTop] for the
// rows rect.nTop..rect.nBottom; pnCounts needs rect.nBottom - rect.nTop + 1 entries. Returns 1.
int CountComponentRows(const CompRun *pRuns, ComponentRecord comp, FormRect rect, int *pnCounts);
