// What the program found on one page, in the pixels of the page as it was read (or deskewed):
// the tables as the library reports them, and how the page was prepared for the analysis.
#pragma once

#include <string>
#include <vector>

#include "ostrane.h"

// The text of one real cell as the recogniser read it: lines joined by "\n", spaces at the ends
// of lines dropped. `confidence` is the recogniser's mean word confidence, 0 to 100, or -1 for a
// cell with no ink (not recognised, empty text).
struct CellText {
    std::string text;
    int confidence = -1;
};

struct TableResult {
    FormRect box{};                            // the table's bounding rectangle
    int rowCount = 0, columnCount = 0;         // the FormStructure's nRowNum, nColNum
    std::vector<std::vector<CellRecord>> rows; // row r: the cells (pieces) of grid row r
    // With text: one entry per real cell, in the order of LayOutCells (analyse/RealCells.h);
    // empty when the text was not asked for.
    std::vector<CellText> texts;
};

enum class DpiSource { File, Option, Default };

struct DeskewResult {
    bool requested = false;
    bool measured = false; // the page had rulings long enough to measure
    bool rotated = false;  // the skew was above the limit and the page was turned
    int skew = 0, scale = 0;
    double degrees = 0;
};

struct PageResult {
    std::string file;
    int page = 1;      // from 1
    int pageCount = 1; // pages of the file
    int width = 0, height = 0;
    double ppm = 0; // pixels per metre the page was taken at
    int dpi = 0;
    DpiSource dpiFrom = DpiSource::Default;
    std::string resolutionNote; // why the file's own resolution was not used; empty when it was
    bool binarised = false;     // grey or colour page made 1-bit at `threshold`
    int threshold = 0;
    bool thresholdFromOption = false;
    int factor = 1; // the page was halved to 1 / factor of its size for the analysis
    int analysedWidth = 0, analysedHeight = 0;
    DeskewResult deskew;
    std::vector<TableResult> tables;
    bool hasText = false; // the cells' text was recognised (TableResult::texts)
};
