// The exports of a page's tables, chosen by the output file's extension (any case).
#pragma once

#include <string>

enum class ExportKind { Unknown, Csv, Xlsx, Markdown, Html, Json };

ExportKind ExportKindOf(const std::string &path);
