// The junction update of one segment, and the crossing searches, against an index of the block's
// crossing lines (the vertical lines for a horizontal segment), for a stage that updates many
// segments while the crossing lines stay as they are. They give what ComputeHorSegJunctions and
// the Find...Segment searches give, which are the same against a plain walk over the lines.
#pragma once

#include "context/FormAnalyzer.h"
#include "lines/CrossingIndex.h"

int UpdateHorSegJunctions(CFormAnalyzer &ctx, const CrossingIndex &verLines, int b, int j, int k);
int UpdateVerSegJunctions(CFormAnalyzer &ctx, const CrossingIndex &horLines, int b, int j, int k);

// The four crossing searches against an index of the searched lines; the same answers as
// FindFirstVerSegment and its siblings.
int FindFirstVerSegment(CFormAnalyzer &ctx, const CrossingIndex &verLines, int b, FormRect rect,
                        int *pnLine, int *pnSeg);
int FindLastVerSegment(CFormAnalyzer &ctx, const CrossingIndex &verLines, int b, FormRect rect,
                       int *pnLine, int *pnSeg);
int FindFirstHorSegment(CFormAnalyzer &ctx, const CrossingIndex &horLines, int b, FormRect rect,
                        int *pnLine, int *pnSeg);
int FindLastHorSegment(CFormAnalyzer &ctx, const CrossingIndex &horLines, int b, FormRect rect,
                       int *pnLine, int *pnSeg);
