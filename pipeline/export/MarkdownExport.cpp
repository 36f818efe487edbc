/*
 * Builds a page's Markdown as one string, a heading followed by a section per table, and writes it
 * whole. Each section is a pipe table made from the text grid. Spans, which pipe tables cannot
 * express, are listed in a sentence below the table.
 */
#include "export/MarkdownExport.h"

#include "export/ExportFile.h"
#include "export/TextGrid.h"
#include "report/TextReport.h"

namespace {
// Keeps a text within its cell: a bare pipe would end the cell and a line feed the row. Carriage
// returns are dropped, so a CRLF yields a single break.
std::string Escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '|' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "<br>";
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string Row(const std::vector<std::string> &cells)
{
    std::string line = "|";
    for (const std::string &text : cells)
        line += " " + Escaped(text) + " |";
    return line + "\n";
}

std::string Plural(int n, const char *one)
{
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string TableMarkdown(const TableResult &table, int number)
{
    const TextGrid grid = GridOfTable(table);
    std::string md = "## Table " + std::to_string(number) + "\n\n";
    // Also guards grid.text[0] below, which needs at least one row.
    if (grid.rows == 0 || grid.columns == 0)
        return md + "(no cells)\n";
    md += Row(grid.text[0]);
    // The delimiter row must follow the first row, which Markdown then shows as the header.
    md += "|";
    for (int c = 0; c < grid.columns; ++c)
        md += " --- |";
    md += "\n";
    for (int r = 1; r < grid.rows; ++r)
        md += Row(grid.text[r]);
    if (!grid.spans.empty()) {
        md += "\nSpanning cells:";
        for (size_t s = 0; s < grid.spans.size(); ++s) {
            const RealCell &cell = grid.spans[s];
            // Indices are from 0 and shown from 1: row 0, column 2, rowspan 2, colspan 1 reads
            // "row 1, column 3 over 2 rows and 1 column".
            md += std::string(s ? ";" : "") + " row " + std::to_string(cell.row + 1) +
                  ", column " + std::to_string(cell.column + 1) + " over " +
                  Plural(cell.rowspan, "row") + " and " + Plural(cell.colspan, "column");
        }
        md += ".\n";
    }
    return md;
}
} // namespace

std::string MarkdownOfPage(const PageResult &result)
{
    std::string md = "# " + Escaped(PageName(result.file, result.page, result.pageCount)) + "\n";
    if (result.tables.empty())
        md += "\nNo table found.\n";
    for (size_t t = 0; t < result.tables.size(); ++t)
        md += "\n" + TableMarkdown(result.tables[t], static_cast<int>(t + 1));
    return md;
}

std::string WriteMarkdown(const std::string &path, const PageResult &result)
{
    return WriteWholeFile(path, MarkdownOfPage(result));
}
