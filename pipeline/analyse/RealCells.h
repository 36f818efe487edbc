// The real cells of a table, put together from its pieces: the library lists a cell that spans
// several rows once per row, as a first piece (nFirstPiece 1) in its top row followed by pieces
// with nFirstPiece 0 and the same left and right lines in the rows below.
#pragma once

#include <vector>

#include "PageResult.h"

struct RealCell {
    int row = 0, column = 0; // top grid row and left grid column (line indices)
    int rowspan = 1, colspan = 1;
    FormRect inner{};                  // from the top piece's top to the last piece's bottom
    int rules[4] = {}, widths[4] = {}; // left, top, right, bottom border kind and width
    bool diagonal = false;
};

struct CellLayout {
    std::vector<RealCell> cells;          // in reading order of their top-left corners
    std::vector<std::vector<int>> cellOf; // cellOf[r][i]: the real cell of piece rows[r][i]
};

CellLayout LayOutCells(const TableResult &table);
