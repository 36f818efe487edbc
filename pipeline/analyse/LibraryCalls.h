// The one place where the page pipeline calls the library: the per-table analysis, the skew and
// the cell cutter. Every other file of the pipeline, the program and the Python module go
// through these, so that switching them to another entry of the library (the public per-call
// interface, say) changes this file alone. Each call works on a context of its own: calls on
// different threads are independent. The library's messages reach the caller's
// LibraryMessages collector (analyse/LibraryMessages.h).
#pragma once

#include <vector>

#include "AnalysisSettings.h"
#include "Bitmap.h"
#include "PageResult.h"

// Finds the tables of `work` (at `resolution` pixels per metre) and erases their rulings from
// it. The tables come in reading order, in the pixels of `work`. Returns false, no table and
// `work` unchanged when the page holds none (or the library failed, with a message). With
// `skew`, the page's skew is measured as well, as LibraryMeasureSkew would measure `work`, on the
// components the analysis takes apart anyway; it is set whatever the analysis finds.
bool LibraryFindTables(Bitmap &work, int resolution, const AnalysisSettings &settings,
                       std::vector<TableResult> &tables, DeskewResult *skew = nullptr);

// The page's skew as skew / scale; false when nothing on the page is long enough to measure.
bool LibraryMeasureSkew(const Bitmap &page, int resolution, int &scale, int &skew);

// Cuts `rect` out of a page of packed rows (bytesPerRow bytes a row) as the library's cell
// cutter does: rows of whole bytes, the columns outside the rectangle white, the rectangle's
// left and right widened to the bytes' edges. `cell` gets (bottom - top + 1) rows of
// (right - left + 1) / 8 bytes. Returns false (with a message) for a rectangle outside the
// page or when memory runs out.
bool LibraryCutCell(const unsigned char *bits, int width, int height, int bytesPerRow,
                    FormRect &rect, std::vector<unsigned char> &cell);
