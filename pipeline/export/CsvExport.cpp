/*
 * Lays each table out as a text grid, joins the grid's rows into one CSV string and writes that to
 * the table's own file.
 */
#include "export/CsvExport.h"

#include "export/ExportFile.h"
#include "export/TextGrid.h"

namespace {
// For example, a "b" becomes "a ""b""", while a field without special characters is returned as it
// is.
std::string Field(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
} // namespace

std::string CsvOfTable(const TableResult &table)
{
    const TextGrid grid = GridOfTable(table);
    std::string csv;
    for (const std::vector<std::string> &row : grid.text) {
        for (size_t c = 0; c < row.size(); ++c)
            csv += (c ? "," : "") + Field(row[c]);
        csv += "\r\n";
    }
    return csv;
}

std::string WriteCsvTables(const std::string &path, const PageResult &result)
{
    // Files are numbered from 1. The first failure ends the loop, and files already written for
    // earlier tables stay.
    for (size_t t = 0; t < result.tables.size(); ++t) {
        const std::string file = TableFilePath(path, static_cast<int>(t + 1));
        const std::string error = WriteWholeFile(file, CsvOfTable(result.tables[t]));
        if (!error.empty())
            return file + ": " + error;
    }
    return "";
}
