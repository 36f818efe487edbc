// The junction update of one segment against an index of its block's crossing lines (the
// vertical lines for a horizontal segment), for a stage that updates many segments while the
// crossing lines stay as they are. It writes the same fields as ComputeHorSegJunctions, which is
// the same update against a plain walk over the crossing lines.
#pragma once

#include "context/FormAnalyzer.h"
#include "lines/CrossingIndex.h"

int UpdateHorSegJunctions(CFormAnalyzer &ctx, const CrossingIndex &verLines, int b, int j, int k);
int UpdateVerSegJunctions(CFormAnalyzer &ctx, const CrossingIndex &horLines, int b, int j, int k);
