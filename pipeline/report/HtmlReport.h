// The HTML page of a page's tables, to check the structure in a browser: each table as an HTML
// table whose cells span the rows and columns of the real cells, each cell showing its content
// cut out of the erased page (embedded, so the file stands alone) and its borders drawn in the
// style of their kind of ruling.
#pragma once

#include <string>

#include "Bitmap.h"
#include "PageResult.h"

// A page whose text was recognised shows each cell's text; `images` leaves the cut-outs out
// when false (the text export without them).
std::string HtmlPage(const Bitmap &erased, const PageResult &result, bool images = true);
std::string WriteHtml(const std::string &path, const Bitmap &erased, const PageResult &result,
                      bool images = true);
