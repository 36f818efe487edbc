// Cell images: the content of each cell cut out of the page with its rulings erased, the way
// FormCellExtract cuts it (rows of whole bytes, the columns that the widening adds white).
#pragma once

#include <string>

#include "Bitmap.h"
#include "PageResult.h"

// Cuts the rectangle out of the page; its left and right are widened to whole bytes. False for
// a rectangle that is empty or not inside the page, or when memory runs out.
bool CutCell(const Bitmap &page, FormRect &rect, Bitmap &cell);

// The file name of a cell image: "tT-rR-cC.png", T the table from 1, R the grid row and C the
// grid column (left line) of the cell, both from 0.
std::string CellFileName(int table, int row, int column);

// Writes every cell (every piece of a cell spanning rows) of every table into the directory,
// which is created when missing. Cells without an inside are skipped. Returns an empty string
// or the reason, naming the file.
std::string WriteCellImages(const std::string &dir, const Bitmap &erased, const PageResult &result);
