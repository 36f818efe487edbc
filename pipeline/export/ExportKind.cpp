/*
 * Picks the export from whatever follows the last dot of the file name, compared in lower case.
 */
#include "export/ExportKind.h"

#include <algorithm>
#include <cctype>

ExportKind ExportKindOf(const std::string &path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "out.d/tables" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return ExportKind::Unknown;
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters, as tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "csv")
        return ExportKind::Csv;
    if (ext == "xlsx")
        return ExportKind::Xlsx;
    if (ext == "md" || ext == "markdown")
        return ExportKind::Markdown;
    if (ext == "html" || ext == "htm")
        return ExportKind::Html;
    if (ext == "json")
        return ExportKind::Json;
    return ExportKind::Unknown;
}
