// The writer makes its file by name and seeks back in it, so it is given the name of the output's
// temporary file (AtomicFile::TemporaryName), which is then put in place as every other output's
// is: a failure or an interrupt leaves the old file and nothing else. An output written directly
// (a device, a fifo) gets the workbook in a scratch file first, copied over whole.
#include "export/XlsxExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

#include "export/TextGrid.h"
#include "ostrane.h"
#include "write/AtomicFile.h"
#include "write/ScratchFile.h"

namespace {
// A single rule at least this wide is drawn medium, at least THICK_RULE_MM thick.
constexpr double MEDIUM_RULE_MM = 0.45;
constexpr double THICK_RULE_MM = 0.7;
// Column widths in the sheet's character units: about 2 mm each on screen.
constexpr double MM_PER_CHARACTER = 2.0;
constexpr double MIN_COLUMN_CHARACTERS = 6, MAX_COLUMN_CHARACTERS = 80;

// `width` in twips, as the analysis measures a ruling.
uint8_t BorderOf(int rule, int width)
{
    const double mm = width * 25.4 / 1440;
    switch (rule) {
    case LINE_SINGLE:
        return mm >= THICK_RULE_MM    ? LXW_BORDER_THICK
               : mm >= MEDIUM_RULE_MM ? LXW_BORDER_MEDIUM
                                      : LXW_BORDER_THIN;
    case LINE_DOUBLE:
    case LINE_TRIPLE:
        return LXW_BORDER_DOUBLE;
    case LINE_THICKTHIN:
    case LINE_THINTHICK:
        return LXW_BORDER_THICK;
    case LINE_DOTTED:
        return LXW_BORDER_DOTTED;
    default:
        return LXW_BORDER_NONE;
    }
}

// One format per combination of the four borders.
class Formats {
  public:
    explicit Formats(lxw_workbook *book) : book_(book) {}
    lxw_format *Of(const uint8_t sides[4])
    {
        const unsigned key = sides[0] | sides[1] << 4 | sides[2] << 8 | sides[3] << 12;
        auto found = formats_.find(key);
        if (found != formats_.end())
            return found->second;
        lxw_format *format = workbook_add_format(book_);
        format_set_left(format, sides[0]);
        format_set_top(format, sides[1]);
        format_set_right(format, sides[2]);
        format_set_bottom(format, sides[3]);
        format_set_text_wrap(format);
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        formats_[key] = format;
        return format;
    }

  private:
    lxw_workbook *book_;
    std::map<unsigned, lxw_format *> formats_;
};

lxw_error WriteSheet(lxw_worksheet *sheet, const TableResult &table, int dpi, Formats &formats)
{
    const TextGrid grid = GridOfTable(table);
    const CellLayout layout = LayOutCells(table);
    std::vector<double> widthMM(grid.columns, 0);
    for (size_t c = 0; c < layout.cells.size(); ++c) {
        const RealCell &cell = layout.cells[c];
        const int row = cell.row, column = std::max(cell.column, 0);
        if (row >= grid.rows || column >= grid.columns)
            continue;
        const int lastRow = std::min(grid.rows, row + cell.rowspan) - 1;
        const int lastColumn = std::min(grid.columns, column + cell.colspan) - 1;
        uint8_t sides[4];
        for (int s = 0; s < 4; ++s)
            sides[s] = BorderOf(cell.rules[s], cell.widths[s]);
        lxw_format *format = formats.Of(sides);
        const std::string &text = grid.text[row][column];
        const lxw_error error =
            lastRow > row || lastColumn > column
                ? worksheet_merge_range(sheet, row, column, lastRow, lastColumn, text.c_str(),
                                        format)
                : worksheet_write_string(sheet, row, column, text.c_str(), format);
        if (error != LXW_NO_ERROR)
            return error;
        if (cell.colspan == 1 && dpi > 0)
            widthMM[column] = std::max(widthMM[column],
                                       (cell.inner.nRight - cell.inner.nLeft + 1) * 25.4 / dpi);
    }
    for (int c = 0; c < grid.columns; ++c)
        worksheet_set_column(sheet, c, c,
                             std::clamp(widthMM[c] / MM_PER_CHARACTER, MIN_COLUMN_CHARACTERS,
                                        MAX_COLUMN_CHARACTERS),
                             nullptr);
    return LXW_NO_ERROR;
}

std::string SheetName(const PageResult &page, size_t table, bool severalPages)
{
    return (severalPages ? "Page " + std::to_string(page.page) + " " : std::string()) + "Table " +
           std::to_string(table + 1);
}

// The reason of a failed close: the system's, when the writer failed on its file.
std::string CloseFailure(lxw_error error, int systemError)
{
    const bool onTheFile =
        error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
        error == LXW_ERROR_READING_TMPFILE || error == LXW_ERROR_ZIP_FILE_OPERATION ||
        error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE;
    return std::string("cannot write the workbook: ") +
           (onTheFile && systemError ? std::strerror(systemError) : lxw_strerror(error));
}

std::string WriteBook(const std::string &name, const std::vector<const PageResult *> &pages)
{
    lxw_workbook *book = workbook_new(name.c_str());
    if (!book)
        return "cannot create the workbook";
    Formats formats(book);
    lxw_error error = LXW_NO_ERROR;
    bool anySheet = false;
    for (const PageResult *page : pages) {
        const bool severalPages = page->pageCount > 1;
        for (size_t t = 0; t < page->tables.size() && error == LXW_NO_ERROR; ++t) {
            lxw_worksheet *sheet =
                workbook_add_worksheet(book, SheetName(*page, t, severalPages).c_str());
            error = sheet ? WriteSheet(sheet, page->tables[t], page->dpi, formats)
                          : LXW_ERROR_MEMORY_MALLOC_FAILED;
            anySheet = true;
        }
    }
    // A workbook needs a sheet: a file without a table gets an empty one.
    if (!anySheet && error == LXW_NO_ERROR && !workbook_add_worksheet(book, "No table"))
        error = LXW_ERROR_MEMORY_MALLOC_FAILED;
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int systemError = errno;
    if (error != LXW_NO_ERROR)
        return std::string("cannot write the workbook: ") + lxw_strerror(error);
    return closed == LXW_NO_ERROR ? "" : CloseFailure(closed, systemError);
}
} // namespace

std::string WriteWorkbook(const std::string &path, const std::vector<const PageResult *> &pages)
{
    AtomicFile file;
    std::string error = file.Open(path);
    if (!error.empty())
        return error;
    std::string name = file.TemporaryName();
    ScratchFile scratch;
    if (name.empty() &&
        (!(scratch = MakeScratchFile()) || (name = NameOfScratchFile(scratch)).empty()))
        return "cannot create a scratch file for the workbook";
    if (!(error = WriteBook(name, pages)).empty())
        return error;
    if (scratch && !CopyScratchFile(scratch, file.Stream()))
        return std::string("write failed: ") + std::strerror(errno);
    return file.Commit();
}
