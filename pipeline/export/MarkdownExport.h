// Markdown, one file per page: a heading naming the page, then each table under its own heading
// as a pipe table whose first row is the header. Pipes and backslashes in a text are escaped and
// its line breaks written as <br>; a spanning cell's text is in its top-left slot, and a line
// under the table lists the cells that span (Markdown tables cannot).
#pragma once

#include <string>

#include "PageResult.h"

std::string MarkdownOfPage(const PageResult &result);
std::string WriteMarkdown(const std::string &path, const PageResult &result);
