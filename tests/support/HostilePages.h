// Pages nobody would scan on purpose, for the benchmarks and stress tests that make sure the
// analysis never hangs or goes quadratic: noise, solid black, stripes, a crowd of tiny tables and
// a huge grid of cells. Deterministic for a given seed.
#pragma once

#include <string>

#include "support/TestPage.h"

// Random pixels, each black with the given probability in percent.
TestPage MakeNoisePage(int width, int height, int nPercent, unsigned seed = 1);
// Every bit of every row set, the spare bits of the last byte included.
TestPage MakeBlackPage(int width, int height);
// Rows of the repeated bytes 0x5F 0x00: a vertical stroke of seven columns every 16 columns.
TestPage MakeStripesPage(int width, int height);
// nAcross x nDown small tables of 2 x 2 cells (60-pixel cells, 1-pixel rules), 150 pixels apart.
TestPage MakeTinyTablesPage(int nAcross = 40, int nDown = 25);
// A grid of nCells x nCells cells: rules of one pixel every `pitch` pixels, the page just large
// enough to hold it.
TestPage MakeCellGridPage(int nCells, int pitch);
// The grid of MakeCellGridPage with each rule piece between two crossings left out with the
// given probability in percent: cells that span rows and columns, lines that stop anywhere.
TestPage MakeBrokenGridPage(int nCells, int pitch, int nPercent, unsigned seed = 1);
// The grid of MakeCellGridPage with the cells of each column joined down in pairs, every other
// column one row lower: each grid row is covered by cells that start in two different rows.
TestPage MakeStaggeredGridPage(int nCells, int pitch);
// Shapes that block selection for tables takes for tables and line extraction then drops (a
// diagonal stroke with a short rule on top, every `pitch` pixels), among two-pixel specks every
// six pixels: many blocks removed one at a time while many other components stand after them.
TestPage MakeDoomedTablesPage(int width, int height, int pitch = 150);
// A comb of nTeeth vertical teeth 5 pixels apart, tooth i from row i down to row 2 nTeeth - i,
// their feet joined by a stair from the right: each step meets a tooth older than every one
// met before, so the component grows by merging into ever older ones.
TestPage MakeCombPage(int nTeeth);
// Dashed rules across the whole page every 20 rows and every 20 columns: dashes of two pixels
// with gaps of six, each dash a component of its own and every gap a break to be bridged.
TestPage MakeDashedGridPage(int width, int height);
// Pairs of dashed rules five rows apart, every 10 rows: dashes of 7 pixels every 16, those of
// the lower rule under the gaps of the upper one, and an upright stroke closing each pair on the
// right. At 75 dpi no two dashes come within 1 mm of each other, but the stroke, its neighbour
// dash and their group's box do, and each dash the grown box reaches brings the next one within
// reach, from the right end to the left: a chain that grouping takes in one dash at a time, in
// the direction opposite to its sweep. bUpright swaps rows and columns (the chains run up from
// a stroke at the bottom). At 300 dpi every dash is near its neighbours.
TestPage MakeStaggeredDashesPage(int width, int height, bool bUpright);

// One of the pages above by name ("noise1", "noise10", "noise50", "black", "stripes", "dashes",
// "doomed", "comb", "tables", "grid", "broken", "staggered", "zigzag", "zigzag-upright"); side
// is the page side for the first seven and the two "zigzag" pages (square pages), the tooth count
// for "comb", the cell count for "grid", "broken" (9-pixel pitch, a fifth of the pieces missing)
// and "staggered" (23-pixel pitch), ignored for "tables". An unknown name gives a 1 x 1 white page.
TestPage MakeHostilePage(const std::string &name, int side, unsigned seed = 1);
