/*
 * Builds the plain text for one page as a string and prints nothing itself. PageText writes the
 * heading, then how the page was prepared, then its tables in order, each helper appending to the
 * same string; SkewText draws a single line from the same record. Tables go through LayOutCells,
 * which links the pieces stored row by row to the whole cells they belong to, so that spans and
 * recognised text are printed on a cell's top piece.
 */
#include "report/TextReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "analyse/RealCells.h"
#include "report/RuleNames.h"

namespace {
void Append(std::string &text, const char *format, ...)
{
    // A formatted piece longer than 1023 characters is cut here, so text of free length, such as
    // file names and cell texts, is added with += instead.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

const char *DpiNote(DpiSource from)
{
    switch (from) {
    case DpiSource::File:
        return "";
    case DpiSource::Option:
        return " (--dpi)";
    case DpiSource::Default:
        return " (assumed)";
    }
    return "";
}

void AppendPreparation(std::string &text, const PageResult &r)
{
    if (r.binarised)
        Append(text, "binarised: grey below %d is black (%s)\n", r.threshold,
               r.thresholdFromOption ? "--threshold" : "Otsu's threshold");
    // Nothing is said unless deskewing was requested; the skew's numbers are printed only when one
    // was measured, even if it was too small to rotate the page.
    if (r.deskew.requested) {
        if (!r.deskew.measured)
            text += "deskew: no skew measured (no ruling line long enough); page left as it was\n";
        else
            Append(text, "deskew: skew %d/%d (%.3f degrees), %s\n", r.deskew.skew, r.deskew.scale,
                   r.deskew.degrees,
                   r.deskew.rotated ? "page rotated level" : "too small to rotate");
    }
    // The resolution is divided in whole numbers: a 600 dpi page at factor 4 is reported as
    // analysed at 150 dpi.
    if (r.factor > 1)
        Append(text,
               "reduced: analysed at 1/%d size (%d x %d pixels at %d dpi); coordinates "
               "are the page's own\n",
               r.factor, r.analysedWidth, r.analysedHeight, r.dpi / r.factor);
}

void AppendTable(std::string &text, const TableResult &table, int number)
{
    // cellOf[r][i] is the index of the whole cell that piece i of row r belongs to; the same index
    // finds its text in table.texts.
    const CellLayout layout = LayOutCells(table);
    Append(text, "table %d: %s, box (%d,%d)-(%d,%d)\n", number, TableSize(table).c_str(),
           table.box.nLeft, table.box.nTop, table.box.nRight, table.box.nBottom);
    for (size_t r = 0; r < table.rows.size(); ++r) {
        Append(text, "row %zu: %s\n", r, Counted(table.rows[r].size(), "cell").c_str());
        for (size_t i = 0; i < table.rows[r].size(); ++i) {
            const CellRecord &k = table.rows[r][i];
            const RealCell &cell = layout.cells[layout.cellOf[r][i]];
            Append(text,
                   "  cell %zu: lines %d-%d x %d-%d, inside (%d,%d)-(%d,%d), borders left %s/%d "
                   "top %s/%d right %s/%d bottom %s/%d",
                   i, k.nLeftLine, k.nRightLine, k.nTopLine, k.nBottomLine, k.nLeft, k.nTop,
                   k.nRight, k.nBottom, RuleName(k.nLeftRule), k.nLeftWidth, RuleName(k.nTopRule),
                   k.nTopWidth, RuleName(k.nRightRule), k.nRightWidth, RuleName(k.nBottomRule),
                   k.nBottomWidth);
            // A cell covering rows 1 to 3 prints "spans 3 rows" in row 1 and nothing about it in
            // rows 2 and 3.
            if (cell.rowspan > 1 && cell.row == static_cast<int>(r))
                Append(text, ", spans %d rows", cell.rowspan);
            if (k.nDiagonal)
                text += ", diagonal";
            if (!k.nFirstPiece)
                text += ", continued";
            // The text, when it was read, on the cell's top piece, its line breaks shown as \n.
            const size_t real = static_cast<size_t>(layout.cellOf[r][i]);
            // The size test skips cells that have no entry in texts; an entry that is empty still
            // prints as text "".
            if (real < table.texts.size() && cell.row == static_cast<int>(r)) {
                text += ", text \"";
                for (char c : table.texts[real].text)
                    text += c == '\n' ? std::string("\\n") : std::string(1, c);
                text += "\"";
            }
            text += "\n";
        }
    }
}
} // namespace

std::string Counted(size_t count, const char *thing)
{
    // The plural is formed by adding "s", so the thing must be a regular noun in the singular.
    if (count == 0)
        return std::string("no ") + thing + "s";
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::string TableSize(const TableResult &table)
{
    // Negative counts are raised to 0 before the cast, since -1 as a size_t would print as a huge
    // number.
    return Counted(static_cast<size_t>(std::max(table.rowCount, 0)), "row") + " x " +
           Counted(static_cast<size_t>(std::max(table.columnCount, 0)), "column") + ", " +
           Counted(LayOutCells(table).cells.size(), "cell");
}

std::string PageName(const std::string &file, int page, int pageCount)
{
    return pageCount > 1
               ? file + " page " + std::to_string(page) + " of " + std::to_string(pageCount)
               : file;
}

std::string PageText(const PageResult &r)
{
    std::string text = PageName(r.file, r.page, r.pageCount);
    Append(text, ": %d x %d pixels at %d dpi%s, ", r.width, r.height, r.dpi, DpiNote(r.dpiFrom));
    if (r.tables.empty())
        text += "no table found\n";
    else
        text += Counted(r.tables.size(), "table") + "\n";
    AppendPreparation(text, r);
    // Tables are numbered from 1, while the rows and cells inside them count from 0.
    for (size_t t = 0; t < r.tables.size(); ++t)
        AppendTable(text, r.tables[t], static_cast<int>(t + 1));
    return text;
}

std::string SkewText(const PageResult &r)
{
    std::string text = PageName(r.file, r.page, r.pageCount);
    if (!r.deskew.measured)
        return text + ": no skew measured (no ruling line long enough)\n";
    Append(text, ": skew %d/%d (%.3f degrees)\n", r.deskew.skew, r.deskew.scale, r.deskew.degrees);
    return text;
}
