// CSV, one file per table: RFC 4180 records (fields with a comma, a quote or a line break
// quoted, quotes doubled, CRLF after every record), UTF-8 without a byte-order mark. Texts are
// written as read: a spreadsheet that opens the file decides what a leading "=" means.
#pragma once

#include <string>

#include "PageResult.h"

std::string CsvOfTable(const TableResult &table);

// Writes table N of the page to TableFilePath(path, N), each file replaced atomically. A page
// without a table writes nothing. Returns an empty string or the reason, naming the file.
std::string WriteCsvTables(const std::string &path, const PageResult &result);
