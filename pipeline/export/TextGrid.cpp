/*
 * Lays a table's texts out in rows and columns by the cells LayOutCells finds, and derives a file
 * name for each table.
 */
#include "export/TextGrid.h"

#include <algorithm>

TextGrid GridOfTable(const TableResult &table)
{
    TextGrid grid;
    const CellLayout layout = LayOutCells(table);
    grid.rows = std::max(table.rowCount, static_cast<int>(table.rows.size()));
    grid.columns = std::max(table.columnCount, 0);
    grid.text.assign(grid.rows, std::vector<std::string>(grid.columns));
    for (size_t c = 0; c < layout.cells.size(); ++c) {
        const RealCell &cell = layout.cells[c];
        const int column = std::max(cell.column, 0);
        // Text c belongs to layout cell c; a cell without one leaves its slot empty.
        if (cell.row < grid.rows && column < grid.columns && c < table.texts.size())
            grid.text[cell.row][column] = table.texts[c].text;
        if (cell.rowspan > 1 || cell.colspan > 1)
            grid.spans.push_back(cell);
    }
    return grid;
}

std::string TableFilePath(const std::string &path, int table)
{
    const size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot in a folder name or opening the file name starts no extension: "a.b/page" gives
    // "a.b/page-t1".
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        dot = path.size();
    return path.substr(0, dot) + "-t" + std::to_string(table) + path.substr(dot);
}
