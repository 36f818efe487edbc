// RTF cells: the table written row by row. Every grid row lists, left to right, the pieces of the
// real cells that cover it; a real cell spanning several rows leaves one piece in each. A border
// between two pieces of one cell is no ruling (rule kind 0); its position and width come from the
// first segment of the grid line that runs there. The top piece carries the cell's diagonal flag
// and is its first piece.
//
// A row has room for one piece per vertical line. Where irregular junctions let real cells of
// different rows cover the same grid row, a row can receive more; it then grows one piece at a
// time, so its room is always the larger of the vertical line count and its own count.
#include <algorithm>

#include "context/FormAnalyzer.h"
#include "grid/CellTable.h"
#include "lines/StableOrder.h"

int CFormAnalyzer::AllocRTFCells()
{
    static const CellTableTexts texts = {
        "Not enough memory!--n_pppRTFCells", "Not enough memory!--n_ppnRTFCellNum",
        "Not enough memory!--n_pppRTFCells[i]", "Not enough memory!--n_pppRTFCell[i][j]",
        "Not enough memory!--n_pppRTFCellNum[i]"};
    return AllocCellTable(*this, n_pppRTFCells, n_ppnRTFCellNum, texts);
}

namespace {
// Stores the piece at the end of RTF row r of block b, growing the row when it is full. Returns
// 0 after reporting when the row can't grow; the row and its count are then unchanged.
int AppendPiece(CFormAnalyzer &ctx, int b, int r, const CellRecord &piece)
{
    int &nCount = ctx.n_ppnRTFCellNum[b][r];
    const int nRoom = std::max(ctx.n_pnVerLineNum[b], nCount);
    if (nCount >= nRoom) {
        void *pGrown = PlatformRealloc(ctx.n_pppRTFCells[b][r],
                                       (static_cast<size_t>(nCount) + 1) * sizeof(CellRecord));
        if (!pGrown) {
            PlatformReport("Not enough memory!");
            return 0;
        }
        ctx.n_pppRTFCells[b][r] = static_cast<CellRecord *>(pGrown);
    }
    ctx.n_pppRTFCells[b][r][nCount] = piece;
    ++nCount;
    return 1;
}

// The first segment of horizontal line t, which stands for the grid line between two pieces.
const LineSegment &GridLine(const CFormAnalyzer &ctx, int b, int t)
{
    return ctx.n_pppHorLines[b][t][0];
}

// Appends the pieces of a real cell spanning n >= 2 rows: the top piece, the bottom piece, then
// the middle ones from the top down.
int SplitTallCell(CFormAnalyzer &ctx, int b, const CellRecord &c, int n)
{
    CellRecord top = c;
    top.nBottomLine = c.nTopLine + 1;
    top.nBottom = GridLine(ctx, b, top.nBottomLine).nY1 - 1;
    top.nBottomRule = LINE_NONE;
    top.nBottomWidth = GridLine(ctx, b, top.nBottomLine).nLineWidth;
    if (!AppendPiece(ctx, b, c.nTopLine, top))
        return 0;

    CellRecord bottom = c;
    bottom.nTopLine = c.nBottomLine - 1;
    bottom.nTop = GridLine(ctx, b, bottom.nTopLine).nY2 + 1;
    bottom.nTopRule = LINE_NONE;
    bottom.nTopWidth = GridLine(ctx, b, bottom.nTopLine).nLineWidth;
    bottom.nDiagonal = 0;
    bottom.nFirstPiece = 0;
    if (!AppendPiece(ctx, b, bottom.nTopLine, bottom))
        return 0;

    for (int s = 1; s <= n - 2; ++s) {
        CellRecord middle = c;
        middle.nTopLine = c.nTopLine + s;
        middle.nBottomLine = middle.nTopLine + 1;
        middle.nTop = GridLine(ctx, b, middle.nTopLine).nY2 + 1;
        middle.nBottom = GridLine(ctx, b, middle.nBottomLine).nY1 - 1;
        middle.nTopRule = LINE_NONE;
        middle.nBottomRule = LINE_NONE;
        middle.nTopWidth = GridLine(ctx, b, middle.nTopLine).nLineWidth;
        middle.nBottomWidth = GridLine(ctx, b, middle.nBottomLine).nLineWidth;
        middle.nDiagonal = 0;
        middle.nFirstPiece = 0;
        if (!AppendPiece(ctx, b, middle.nTopLine, middle))
            return 0;
    }
    return 1;
}

// Pieces of tall cells reach the rows below before those rows' own cells, so a row is put in
// left-to-right order afterwards; pieces with equal left lines keep their order. The row is made
// of ordered runs (the pieces of each row of cells that covers it), which are merged.
void OrderRow(CellRecord *pCells, int nCount)
{
    SortStableInPlace(pCells, nCount, [](const CellRecord &a, const CellRecord &b) {
        return a.nLeftLine < b.nLeftLine;
    });
}
} // namespace

// Returns 1, or 0 when a row that had to grow could not (reported); the table stays valid.
int CFormAnalyzer::BuildRTFCells()
{
    for (int b = 0; b < n_nBlockNum; ++b) {
        const int nRows = n_pnHorLineNum[b] - 1;
        for (int i = 0; i < nRows; ++i) {
            for (int q = 0; q < n_ppnRealCellNum[b][i]; ++q) {
                const CellRecord &c = n_pppRealCells[b][i][q];
                const int n = c.nBottomLine - c.nTopLine;
                const int ok = n <= 1 ? AppendPiece(*this, b, i, c) : SplitTallCell(*this, b, c, n);
                if (!ok)
                    return 0;
            }
        }
        for (int r = 0; r < nRows; ++r)
            OrderRow(n_pppRTFCells[b][r], n_ppnRTFCellNum[b][r]);
    }
    return 1;
}
