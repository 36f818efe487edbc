// The readable report of a page on standard output: a heading line for the page, then each
// table with its rows and cells.
#pragma once

#include <string>

#include "PageResult.h"

// "FILE" or "FILE page N of M": how messages and reports name a page.
std::string PageName(const std::string &file, int page, int pageCount);

// "1 cell", "3 cells", "no cells".
std::string Counted(size_t count, const char *thing);
// "15 rows x 5 columns, 75 cells" (whole cells, each counted once).
std::string TableSize(const TableResult &table);

std::string PageText(const PageResult &result);

// The skew line of a page: "FILE: skew S/2000 (D degrees)" or that none was measured.
std::string SkewText(const PageResult &result);
