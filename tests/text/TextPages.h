// Ruled tables with real words in their cells, drawn with cairo in the DejaVu fonts: the pages
// the text and export tests read. Rules are filled rectangles, words are antialiased and then
// thresholded, and a shaded cell's ground is a 35 % grey dithered into dots with an ordered
// dither, as a 1-bit print of a grey gives it.
#pragma once

#include <string>
#include <vector>

#include "Bitmap.h"

struct CellSpan {
    int row, column, rowspan, colspan;
};

struct TextTable {
    std::vector<std::vector<std::string>> cells; // rows of the grid; a spanned slot's text unused
    std::vector<CellSpan> spans;
    std::vector<std::pair<int, int>> shaded; // (row, column) of cells on a dotted ground
    bool doubleUnderHeader = false;          // the rule under row 0 drawn double
    bool thickFrame = false;                 // the table's outer rules drawn 1 mm thick
    double columnMM = 48, rowMM = 11;
    double fontPoints = 11;
};

// The page at `dpi`, A5 landscape or larger when the table needs it.
Bitmap DrawTextTable(const TextTable &table, int dpi);

// A PDF of those pages (one page each), drawn with cairo's PDF surface, for the PDF input.
void WriteTextTablePdf(const std::string &path, const std::vector<TextTable> &pages);

// The tables of the tests: names and numbers in a plain grid; a header over two columns and a
// shaded question; texts beginning with formula characters and holding commas and quotes.
TextTable PlainTable();
TextTable SpannedShadedTable();
TextTable AwkwardTextTable();
