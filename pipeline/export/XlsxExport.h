// Workbooks: one sheet per table, a spanning cell a merged range, each side of a cell bordered in
// the kind of ruling the analysis found (single thin, medium or thick by its width, double,
// thick for the thick-thin pairs, dotted), every text written as a string, so that one beginning
// with = + - or @ stays text and is never taken for a formula.
#pragma once

#include <string>
#include <vector>

#include "PageResult.h"

// Writes the tables of `pages` (the pages of one input file, in order) to the workbook `path`,
// which is replaced whole or not at all. Sheets are "Table N", or "Page P Table N" when the file
// has several pages. Returns an empty string or the reason (naming no file).
std::string WriteWorkbook(const std::string &path, const std::vector<const PageResult *> &pages);
