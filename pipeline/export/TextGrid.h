// A table's text as a grid of rows and columns, the shape every export writes: a spanning
// cell's text in its top-left slot, the other slots it covers empty, as are slots no cell
// covers.
#pragma once

#include <string>
#include <vector>

#include "PageResult.h"
#include "analyse/RealCells.h"

struct TextGrid {
    int rows = 0, columns = 0;
    std::vector<std::vector<std::string>> text; // [row][column]
    std::vector<RealCell> spans;                // the cells covering more than one slot
};

// The table's grid; the texts are empty when the table has none.
TextGrid GridOfTable(const TableResult &table);

// "-tN" put before the extension of `path` (N from 1): the file of table N.
std::string TableFilePath(const std::string &path, int table);
