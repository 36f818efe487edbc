// The walk that deletes the segments failing a test, shared by the segment checks and the solid
// test of the shading mode. Deletions cascade through the line tables: a line left without
// segments goes, and a block left without lines goes with its component.
#pragma once

#include "context/FormAnalyzer.h"

// The two directions of the line tables, for the walk below.
struct HorTables {
    static LineSegment **Lines(CFormAnalyzer &ctx, int b) { return ctx.n_pppHorLines[b]; }
    static int LineNum(CFormAnalyzer &ctx, int b) { return ctx.n_pnHorLineNum[b]; }
    static int SegNum(CFormAnalyzer &ctx, int b, int j) { return ctx.n_ppnHorSegNum[b][j]; }
    static void Delete(CFormAnalyzer &ctx, int b, int j, int k) { ctx.DeleteHorSegment(b, j, k); }
};

struct VerTables {
    static LineSegment **Lines(CFormAnalyzer &ctx, int b) { return ctx.n_pppVerLines[b]; }
    static int LineNum(CFormAnalyzer &ctx, int b) { return ctx.n_pnVerLineNum[b]; }
    static int SegNum(CFormAnalyzer &ctx, int b, int j) { return ctx.n_ppnVerSegNum[b][j]; }
    static void Delete(CFormAnalyzer &ctx, int b, int j, int k) { ctx.DeleteVerSegment(b, j, k); }
};

// Walks the lines of block b in one direction and deletes the segments for which keep(b, segment)
// is false; keep may also change the segment it passes. Returns 0 when the deletions removed
// block b itself, so that the caller goes on with the block that has moved into its place. The
// test reads only the page and the segment itself, so each line is tested in one walk: the
// segments that pass move down over the failed ones, which then leave from the end of the line
// (moving nothing), the last of them taking the line, and perhaps the block, with it.
template <typename Tables, typename Keep>
int DeleteFailedSegments(CFormAnalyzer &ctx, int b, Keep keep)
{
    const int nBlocks = ctx.n_nBlockNum;
    int j = 0;
    while (j < Tables::LineNum(ctx, b)) {
        LineSegment *segs = Tables::Lines(ctx, b)[j];
        const int n = Tables::SegNum(ctx, b, j);
        int nKept = 0;
        for (int k = 0; k < n; ++k) {
            LineSegment s = segs[k];
            if (keep(b, s))
                segs[nKept++] = s;
        }
        bool lineGone = false;
        while (!lineGone && Tables::SegNum(ctx, b, j) > nKept) {
            const int nSegs = Tables::SegNum(ctx, b, j);
            Tables::Delete(ctx, b, j, nSegs - 1);
            if (ctx.n_nBlockNum < nBlocks)
                return 0;
            lineGone = nSegs == 1; // the next line now has index j
        }
        if (!lineGone)
            ++j;
    }
    return 1;
}

// The same walk over every block, horizontal lines first; a block removed by its deletions is
// replaced by the next one, which starts afresh.
template <typename KeepHor, typename KeepVer>
void DeleteFailedSegments(CFormAnalyzer &ctx, KeepHor keepHor, KeepVer keepVer)
{
    int b = 0;
    while (b < ctx.n_nBlockNum) {
        if (!DeleteFailedSegments<HorTables>(ctx, b, keepHor) ||
            !DeleteFailedSegments<VerTables>(ctx, b, keepVer))
            continue;
        ++b;
    }
}
