// Builds analysis state directly in a context, the way the stages leave it, so that a test can
// drive one stage on exactly the tables it needs. Everything is allocated on the C heap, where the
// library's own tables live, so the context's destructor releases it.
#pragma once

#include <vector>

#include "context/FormAnalyzer.h"

// A segment with the given rectangle; rule kind single, every other field 0.
LineSegment Seg(int x1, int y1, int x2, int y2, int nRuleKind = LINE_SINGLE, int nLineWidth = 0);

// Gives the context nBlocks blocks, each with its component (box as given, no runs) and empty
// line tables. Any earlier components and lines are released first.
void MakeBlocks(CFormAnalyzer &ctx, const std::vector<FormRect> &boxes);

// Appends a line of the given segments to block b (in the order given; callers keep the order).
void AddHorLine(CFormAnalyzer &ctx, int b, const std::vector<LineSegment> &segs);
void AddVerLine(CFormAnalyzer &ctx, int b, const std::vector<LineSegment> &segs);

// A copy of the segments of one line, for comparisons.
std::vector<LineSegment> HorLine(const CFormAnalyzer &ctx, int b, int j);
std::vector<LineSegment> VerLine(const CFormAnalyzer &ctx, int b, int j);

// Gives the context a working image: a copy of the page, with the lengths of the resolution.
// Returns PrepareImage's result.
struct TestPage;
int LoadPage(CFormAnalyzer &ctx, const TestPage &page, int nResolution = 11811);
