/*
 * Builds one HTML page from a page's result and writes it to disk. WriteHtml opens the file and
 * calls HtmlPage, which adds one TableHtml per table; that lays the real cells out on a grid and
 * has CellTag write each cell once. CellTag puts borders, spans, text and image together, the
 * image being cut from the erased page, encoded as PNG and embedded as Base64. Text from outside
 * goes through Escaped before it enters the markup.
 */
#include "report/HtmlReport.h"

#include <algorithm>
#include <cstdio>

#include "analyse/RealCells.h"
#include "report/Base64.h"
#include "report/RuleNames.h"
#include "report/TextReport.h"
#include "write/AtomicFile.h"
#include "write/CellImages.h"
#include "write/ImageWriters.h"

namespace {
const char STYLE[] =
    "body{font-family:sans-serif;margin:1.5em}"
    "table{border-collapse:collapse;margin-bottom:2em}"
    "td{vertical-align:top;padding:2px}"
    "td.gap{background:repeating-linear-gradient(45deg,#eee 0 4px,#fff 4px 8px)}"
    "td.diagonal{background:linear-gradient(to top right,#fff calc(50% - 1px),#c00,"
    "#fff calc(50% + 1px))}"
    "img{display:block;image-rendering:pixelated}"
    ".where{font-size:70%;color:#666}";

// The result fits element text and attributes in double quotes; apostrophes pass unchanged, so it
// does not suit attributes in single quotes.
std::string Escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// CSS has no triple or thick-and-thin border, so these get the nearest look: a wider double line
// and a heavy solid one. A double border needs 3px to show two lines with a gap. An unknown kind
// is drawn as dotted.
std::string BorderStyle(int rule)
{
    switch (rule) {
    case LINE_NONE:
        return "1px dashed #d00";
    case LINE_SINGLE:
        return "1px solid #000";
    case LINE_DOUBLE:
        return "3px double #000";
    case LINE_THICKTHIN:
    case LINE_THINTHICK:
        return "3px solid #000";
    case LINE_TRIPLE:
        return "5px double #000";
    case LINE_DOTTED:
        return "1px dotted #000";
    default:
        return "1px dotted #000";
    }
}

// The cell's content as an <img>, shown at its size on paper (CSS pixels are 1/96 inch).
std::string CellImage(const Bitmap &erased, const RealCell &cell, double ppm)
{
    FormRect rect = cell.inner;
    Bitmap cut;
    if (!CutCell(erased, rect, cut))
        return "<div class=\"where\">(no inside)</div>";
    std::vector<unsigned char> png;
    // A non-empty answer is an error; the cell then goes without its picture and the rest of the
    // page is still written.
    if (!EncodePngPage(cut, ppm, png).empty())
        return "";
    // ppm * 0.0254 is the resolution in dots per inch. At 300 dpi a pixel is 96 / 300 = 0.32 CSS
    // pixels, so a cut 250 pixels wide is shown 80 wide. The lower bound of 1 below keeps a cut of
    // 3 pixels (0.96) from getting width 0.
    const double cssPerPixel = 96 / (ppm * 0.0254);
    char size[64];
    std::snprintf(size, sizeof size, " width=\"%d\" height=\"%d\"",
                  std::max(1, static_cast<int>(cut.width * cssPerPixel)),
                  std::max(1, static_cast<int>(cut.height * cssPerPixel)));
    return "<img alt=\"\"" + std::string(size) + " src=\"data:image/png;base64," + Base64(png) +
           "\">";
}

// What a cell shows: its text (line breaks kept), its cut-out, or both.
struct CellShow {
    const CellText *text = nullptr;
    bool image = true;
};

// Goes character by character so that line breaks become tags while everything else is escaped;
// escaping the finished string would turn the tags into visible text. Multi-byte UTF-8 survives,
// as Escaped changes only ASCII characters.
std::string TextHtml(const std::string &text)
{
    std::string html = "<div class=\"text\">";
    for (char c : text)
        html += c == '\n' ? std::string("<br>") : Escaped(std::string(1, c));
    return html + "</div>";
}

std::string CellTag(const Bitmap &erased, const RealCell &cell, double ppm, const CellShow &show)
{
    std::string tag = "<td";
    if (cell.rowspan > 1)
        tag += " rowspan=\"" + std::to_string(cell.rowspan) + "\"";
    if (cell.colspan > 1)
        tag += " colspan=\"" + std::to_string(cell.colspan) + "\"";
    if (cell.diagonal)
        tag += " class=\"diagonal\"";
    // The order must match the index order of cell.rules and cell.widths, which the loop below
    // reads with the same `s`.
    static const char *SIDES[4] = {"left", "top", "right", "bottom"};
    tag += " style=\"";
    std::string title;
    // Each side goes into the style as a border and into the tooltip as kind/width, so the exact
    // kind can be read even where two kinds are drawn alike.
    for (int s = 0; s < 4; ++s) {
        tag += std::string("border-") + SIDES[s] + ":" + BorderStyle(cell.rules[s]) + ";";
        title += std::string(s ? ", " : "") + SIDES[s] + " " + RuleName(cell.rules[s]) + "/" +
                 std::to_string(cell.widths[s]);
    }
    tag += "\" title=\"" + title + "\">";
    // Null when the table has no text for this cell.
    if (show.text)
        tag += TextHtml(show.text->text);
    if (show.image)
        tag += CellImage(erased, cell, ppm);
    char where[96];
    std::snprintf(where, sizeof where, "<div class=\"where\">r%d c%d</div>", cell.row, cell.column);
    return tag + where + "</td>";
}

std::string TableHtml(const Bitmap &erased, const TableResult &table, int number, double ppm,
                      bool images)
{
    // The index of a cell in layout.cells is also its index in table.texts; a cell past the end of
    // the texts is shown without text.
    const CellLayout layout = LayOutCells(table);
    // The larger of the two counts, so that neither a stored row nor a counted row without pieces
    // is dropped.
    const int rows = std::max(table.rowCount, static_cast<int>(table.rows.size()));
    const int columns = table.columnCount;
    // Which real cell covers each slot of the grid; -1 for none.
    std::vector<std::vector<int>> owner(rows, std::vector<int>(std::max(columns, 0), -1));
    for (size_t c = 0; c < layout.cells.size(); ++c) {
        const RealCell &cell = layout.cells[c];
        // The span is cut to the grid so that no slot outside `owner` is written: in a table of 4
        // columns, a cell at column 2 with colspan 3 takes slots 2 and 3. Where cells overlap, the
        // first one keeps the slot.
        for (int r = cell.row; r < std::min(rows, cell.row + cell.rowspan); ++r)
            for (int k = std::max(cell.column, 0);
                 k < std::min(columns, cell.column + cell.colspan); ++k)
                if (owner[r][k] < 0)
                    owner[r][k] = static_cast<int>(c);
    }
    std::string html =
        "<h2>Table " + std::to_string(number) + ": " + TableSize(table) + "</h2>\n<table>\n";
    for (int r = 0; r < rows; ++r) {
        html += "<tr>";
        for (int k = 0; k < columns; ++k) {
            // A slot without a cell needs an empty <td>, or the cells after it would slide to the
            // left. A cell is written only at its top left slot; its other slots write nothing,
            // because rowspan and colspan already fill them. The max matches the clamp used when
            // filling `owner`, so a cell with a negative column is still written, at slot 0.
            const int c = owner[r][k];
            if (c < 0)
                html += "<td class=\"gap\"></td>";
            else if (layout.cells[c].row == r && std::max(layout.cells[c].column, 0) == k)
                html += CellTag(erased, layout.cells[c], ppm,
                                {static_cast<size_t>(c) < table.texts.size() ? &table.texts[c]
                                                                             : nullptr,
                                 images});
        }
        html += "</tr>\n";
    }
    return html + "</table>\n";
}
} // namespace

std::string HtmlPage(const Bitmap &erased, const PageResult &result, bool images)
{
    // Escaped once here, as the name goes into both the title and the heading.
    const std::string name = Escaped(PageName(result.file, result.page, result.pageCount));
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>ostrane: " +
                       name + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n<h1>" +
                       name + "</h1>\n<p>" + std::to_string(result.width) + " x " +
                       std::to_string(result.height) + " pixels at " + std::to_string(result.dpi) +
                       " dpi; ";
    html += result.tables.empty() ? std::string("no table found")
                                  : Counted(result.tables.size(), "table");
    html += ".</p>\n";
    for (size_t t = 0; t < result.tables.size(); ++t)
        html += TableHtml(erased, result.tables[t], static_cast<int>(t + 1), result.ppm, images);
    return html + "</body>\n</html>\n";
}

std::string WriteHtml(const std::string &path, const Bitmap &erased, const PageResult &result,
                      bool images)
{
    AtomicFile file;
    // Opening comes first, so a path that cannot be opened is reported before any cell image is
    // encoded.
    const std::string error = file.Open(path);
    if (!error.empty())
        return error;
    const std::string html = HtmlPage(erased, result, images);
    std::fwrite(html.data(), 1, html.size(), file.Stream());
    // The caller gets Commit's answer, in which an empty string means success, as with Open.
    return file.Commit();
}
