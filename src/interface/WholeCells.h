// The whole cells of a table, put together from its pieces: the analysis lists a cell that spans
// several rows once per row, as a first piece (nFirstPiece 1) in its top row followed by pieces
// with nFirstPiece 0 and the same left and right lines in the rows below.
#pragma once

#include "ostrane.h"

// The number of pieces of the table: no table has more whole cells than that.
int CountPieces(const FormStructure &form);

// Writes the table's whole cells to pCells (room for CountPieces cells), in reading order of
// their top-left corners, and returns their number. With pnCellOf (room for CountPieces ints),
// also the whole cell of every piece, the pieces taken row by row.
int LayOutWholeCells(const FormStructure &form, ostrane_cell *pCells, int *pnCellOf);
