// A continued piece joins the cell above it whose last piece lies in the row before and has the
// same left and right lines. A continued piece that finds no such cell (the junctions of a page
// can be irregular) is taken as a cell of its own rather than dropped.
#include "analyse/RealCells.h"

CellLayout LayOutCells(const TableResult &table)
{
    CellLayout layout;
    layout.cellOf.resize(table.rows.size());
    std::vector<int> lastRow; // per real cell, the grid row of its last piece
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<CellRecord> &row = table.rows[r];
        layout.cellOf[r].assign(row.size(), -1);
        for (size_t i = 0; i < row.size(); ++i) {
            const CellRecord &piece = row[i];
            int joined = -1;
            if (!piece.nFirstPiece) {
                for (size_t c = 0; c < layout.cells.size() && joined < 0; ++c) {
                    const RealCell &cell = layout.cells[c];
                    if (lastRow[c] == static_cast<int>(r) - 1 && cell.column == piece.nLeftLine &&
                        cell.column + cell.colspan == piece.nRightLine)
                        joined = static_cast<int>(c);
                }
            }
            if (joined >= 0) {
                RealCell &cell = layout.cells[joined];
                ++cell.rowspan;
                cell.inner.nBottom = piece.nBottom;
                cell.rules[3] = piece.nBottomRule;
                cell.widths[3] = piece.nBottomWidth;
                lastRow[joined] = static_cast<int>(r);
                layout.cellOf[r][i] = joined;
                continue;
            }
            RealCell cell;
            cell.row = static_cast<int>(r);
            cell.column = piece.nLeftLine;
            cell.colspan = piece.nRightLine - piece.nLeftLine;
            cell.inner = {piece.nLeft, piece.nTop, piece.nRight, piece.nBottom};
            const int rules[4] = {piece.nLeftRule, piece.nTopRule, piece.nRightRule,
                                  piece.nBottomRule};
            const int widths[4] = {piece.nLeftWidth, piece.nTopWidth, piece.nRightWidth,
                                   piece.nBottomWidth};
            for (int s = 0; s < 4; ++s) {
                cell.rules[s] = rules[s];
                cell.widths[s] = widths[s];
            }
            cell.diagonal = piece.nDiagonal != 0;
            layout.cellOf[r][i] = static_cast<int>(layout.cells.size());
            layout.cells.push_back(cell);
            lastRow.push_back(static_cast<int>(r));
        }
    }
    return layout;
}
