// Copying a block's RTF cells out into the caller's FormStructure, and releasing such records.
#pragma once

#include "context/FormAnalyzer.h"

// Fills *pForm with block b's rows and cells: nRowNum is the block's horizontal lines less one
// (a block without horizontal lines gives no rows), nColNum its vertical lines less one. Every
// array is a fresh allocation. Returns 0 when memory runs out, with nothing left allocated.
int FillBlockRecord(const CFormAnalyzer &ctx, int b, FormStructure *pForm);

// Releases the arrays of a record that FillBlockRecord filled (not the record itself).
void ReleaseRecordArrays(FormStructure *pForm);

// Number of RTF cells of block b.
int CountBlockCells(const CFormAnalyzer &ctx, int b);
