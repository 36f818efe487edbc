// A continued piece joins the cell above it whose last piece lies in the row before and has the
// same left and right lines. A continued piece that finds no such cell (the junctions of a page
// can be irregular) is taken as a cell of its own rather than dropped. Nothing is allocated: a
// cell grows only by the row below its last piece, so that piece's row is row + rowspan - 1.
#include "interface/WholeCells.h"

namespace {
ostrane_cell CellOfPiece(const CellRecord &piece, int nRow)
{
    ostrane_cell cell{};
    cell.row = nRow;
    cell.column = piece.nLeftLine;
    cell.rowspan = 1;
    cell.colspan = piece.nRightLine - piece.nLeftLine;
    cell.inner = {piece.nLeft, piece.nTop, piece.nRight, piece.nBottom};
    cell.rule[OSTRANE_LEFT] = piece.nLeftRule;
    cell.rule[OSTRANE_TOP] = piece.nTopRule;
    cell.rule[OSTRANE_RIGHT] = piece.nRightRule;
    cell.rule[OSTRANE_BOTTOM] = piece.nBottomRule;
    cell.width[OSTRANE_LEFT] = piece.nLeftWidth;
    cell.width[OSTRANE_TOP] = piece.nTopWidth;
    cell.width[OSTRANE_RIGHT] = piece.nRightWidth;
    cell.width[OSTRANE_BOTTOM] = piece.nBottomWidth;
    cell.diagonal = piece.nDiagonal != 0;
    return cell;
}

// The cell of pCells[0..nCells-1] that a continued piece of grid row nRow belongs to, or -1.
int CellAbove(const ostrane_cell *pCells, int nCells, const CellRecord &piece, int nRow)
{
    for (int c = 0; c < nCells; ++c) {
        const ostrane_cell &cell = pCells[c];
        if (cell.row + cell.rowspan == nRow && cell.column == piece.nLeftLine &&
            cell.column + cell.colspan == piece.nRightLine)
            return c;
    }
    return -1;
}
} // namespace

int CountPieces(const FormStructure &form)
{
    int n = 0;
    for (int r = 0; r < form.nRowNum; ++r)
        n += form.pnCellNum[r];
    return n;
}

int LayOutWholeCells(const FormStructure &form, ostrane_cell *pCells, int *pnCellOf)
{
    int nCells = 0, nPiece = 0;
    for (int r = 0; r < form.nRowNum; ++r) {
        for (int i = 0; i < form.pnCellNum[r]; ++i, ++nPiece) {
            const CellRecord &piece = form.ppCells[r][i];
            const int joined = piece.nFirstPiece ? -1 : CellAbove(pCells, nCells, piece, r);
            if (joined >= 0) {
                ostrane_cell &cell = pCells[joined];
                ++cell.rowspan;
                cell.inner.bottom = piece.nBottom;
                cell.rule[OSTRANE_BOTTOM] = piece.nBottomRule;
                cell.width[OSTRANE_BOTTOM] = piece.nBottomWidth;
            } else {
                pCells[nCells] = CellOfPiece(piece, r);
            }
            if (pnCellOf)
                pnCellOf[nPiece] = joined >= 0 ? joined : nCells;
            if (joined < 0)
                ++nCells;
        }
    }
    return nCells;
}
