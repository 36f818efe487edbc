/*
 * MakeBlocks replaces a context's component and line tables with empty ones, AddHorLine and
 * AddVerLine grow them through the shared AddLine, and HorLine and VerLine copy single lines back
 * out through CopyLine. MakeBlocks has to run first, because the appenders index the per-block
 * arrays it allocates. LoadPage stands apart from these and supplies the image instead of the
 * tables.
 */
#include "support/LineTables.h"

#include <cstdlib>
#include <cstring>

#include "support/TestPage.h"

LineSegment Seg(int x1, int y1, int x2, int y2, int nRuleKind, int nLineWidth)
{
    LineSegment s;
    std::memset(&s, 0, sizeof s);
    s.nX1 = x1;
    s.nY1 = y1;
    s.nX2 = x2;
    s.nY2 = y2;
    s.nRuleKind = nRuleKind;
    s.nLineWidth = nLineWidth;
    return s;
}

void MakeBlocks(CFormAnalyzer &ctx, const std::vector<FormRect> &boxes)
{
    // The releases come before the pointers below are overwritten, which would otherwise lose the
    // old tables.
    ctx.FreeCrossPoints();
    ctx.FreeRealCells();
    ctx.FreeRTFCells();
    ctx.FreeLines();
    ctx.FreeComponents();
    const int n = static_cast<int>(boxes.size());
    ctx.n_nCompNum = n;
    ctx.n_nBlockNum = n;
    // The spare entry keeps the request above zero bytes for an empty box list, where calloc may
    // return null.
    ctx.n_pComps = static_cast<ComponentRecord *>(std::calloc(n + 1, sizeof(ComponentRecord)));
    ctx.n_ppCompRuns = static_cast<CompRun **>(std::calloc(n + 1, sizeof(CompRun *)));
    for (int b = 0; b < n; ++b) {
        ctx.n_pComps[b].nLeft = boxes[b].nLeft;
        ctx.n_pComps[b].nTop = boxes[b].nTop;
        ctx.n_pComps[b].nRight = boxes[b].nRight;
        ctx.n_pComps[b].nBottom = boxes[b].nBottom;
        ctx.n_ppCompRuns[b] = static_cast<CompRun *>(std::calloc(1, sizeof(CompRun)));
    }
    // Zeroed arrays give each block null line pointers and a line count of 0, the state from which
    // AddLine can start.
    ctx.n_pppHorLines = static_cast<LineSegment ***>(std::calloc(n + 1, sizeof(LineSegment **)));
    ctx.n_pnHorLineNum = static_cast<int *>(std::calloc(n + 1, sizeof(int)));
    ctx.n_ppnHorSegNum = static_cast<int **>(std::calloc(n + 1, sizeof(int *)));
    ctx.n_pppVerLines = static_cast<LineSegment ***>(std::calloc(n + 1, sizeof(LineSegment **)));
    ctx.n_pnVerLineNum = static_cast<int *>(std::calloc(n + 1, sizeof(int)));
    ctx.n_ppnVerSegNum = static_cast<int **>(std::calloc(n + 1, sizeof(int *)));
}

namespace {
// Appends at the index given by the current count: with two lines present, both arrays grow to
// three entries and the new line lands at index 2. On a block's first line realloc receives null
// and acts as malloc.
void AddLine(LineSegment ***pppLines, int *pnLineNum, int **ppnSegNum, int b,
             const std::vector<LineSegment> &segs)
{
    const int c = pnLineNum[b];
    pppLines[b] = static_cast<LineSegment **>(std::realloc(pppLines[b], (c + 1) * sizeof(LineSegment *)));
    ppnSegNum[b] = static_cast<int *>(std::realloc(ppnSegNum[b], (c + 1) * sizeof(int)));
    pppLines[b][c] = static_cast<LineSegment *>(std::calloc(segs.size() + 1, sizeof(LineSegment)));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!segs.empty())
        std::memcpy(pppLines[b][c], segs.data(), segs.size() * sizeof(LineSegment));
    ppnSegNum[b][c] = static_cast<int>(segs.size());
    pnLineNum[b] = c + 1;
}

// Returns a copy, so it stays valid after the table changes. Neither index is checked.
std::vector<LineSegment> CopyLine(LineSegment ***pppLines, int **ppnSegNum, int b, int j)
{
    return std::vector<LineSegment>(pppLines[b][j], pppLines[b][j] + ppnSegNum[b][j]);
}
} // namespace

void AddHorLine(CFormAnalyzer &ctx, int b, const std::vector<LineSegment> &segs)
{
    AddLine(ctx.n_pppHorLines, ctx.n_pnHorLineNum, ctx.n_ppnHorSegNum, b, segs);
}

void AddVerLine(CFormAnalyzer &ctx, int b, const std::vector<LineSegment> &segs)
{
    AddLine(ctx.n_pppVerLines, ctx.n_pnVerLineNum, ctx.n_ppnVerSegNum, b, segs);
}

std::vector<LineSegment> HorLine(const CFormAnalyzer &ctx, int b, int j)
{
    return CopyLine(ctx.n_pppHorLines, ctx.n_ppnHorSegNum, b, j);
}

std::vector<LineSegment> VerLine(const CFormAnalyzer &ctx, int b, int j)
{
    return CopyLine(ctx.n_pppVerLines, ctx.n_ppnVerSegNum, b, j);
}

int LoadPage(CFormAnalyzer &ctx, const TestPage &page, int nResolution)
{
    return ctx.PrepareImage(page.data(), page.width, page.height, nResolution);
}
