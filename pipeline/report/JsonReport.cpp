/*
 * Turns page results into JSON objects. PageJson gives the full result, SkewJson only the skew,
 * and both start from the same Heading; FailedPageJson stands in for a page that gave no result.
 * Tables are listed row by row as pieces of cells, with LayOutCells linking each piece to its real
 * cell for the row span and the text. Keys come out in the order they are added, so moving a line
 * changes the output. A value that does not apply is mostly written as null, not left out.
 */
#include "report/JsonReport.h"

#include "analyse/RealCells.h"
#include "report/RuleNames.h"

using json = nlohmann::ordered_json;

namespace {
// A braced list made up only of pairs that start with a string becomes a JSON object, here and in
// the functions below.
json Rect(int left, int top, int right, int bottom)
{
    return {{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
}

json Border(int rule, int width)
{
    return {{"kind", RuleName(rule)}, {"width", width}};
}

json CellJson(const CellRecord &k, int row, const RealCell &cell)
{
    return {{"row", row},
            {"column", k.nLeftLine},
            {"rowspan", cell.rowspan},
            {"colspan", k.nRightLine - k.nLeftLine},
            {"lines", Rect(k.nLeftLine, k.nTopLine, k.nRightLine, k.nBottomLine)},
            {"inner", Rect(k.nLeft, k.nTop, k.nRight, k.nBottom)},
            {"borders",
             {{"left", Border(k.nLeftRule, k.nLeftWidth)},
              {"top", Border(k.nTopRule, k.nTopWidth)},
              {"right", Border(k.nRightRule, k.nRightWidth)},
              {"bottom", Border(k.nBottomRule, k.nBottomWidth)}}},
            {"diagonal", k.nDiagonal != 0},
            {"first_piece", k.nFirstPiece != 0}};
}

// The text of the piece: its real cell's on the cell's first piece, null on the others.
void AddText(json &cell, const TableResult &table, const CellLayout &layout, size_t r, size_t i)
{
    const int real = layout.cellOf[r][i];
    // Looks for the same real cell in the rows above; if it is there, its text has already been
    // given. A cell over rows 0 to 2 gives its text in row 0 and null in rows 1 and 2.
    bool first = true;
    for (size_t above = 0; above < r && first; ++above)
        for (int other : layout.cellOf[above])
            first = first && other != real;
    // A piece without a real cell, or whose cell has no entry in the texts, gets null as well.
    if (first && real >= 0 && static_cast<size_t>(real) < table.texts.size()) {
        const CellText &text = table.texts[real];
        cell["text"] = text.text;
        // A negative confidence means there is none, and becomes null.
        cell["confidence"] = text.confidence >= 0 ? json(text.confidence) : json(nullptr);
    } else {
        cell["text"] = nullptr;
        cell["confidence"] = nullptr;
    }
}

json TableJson(const TableResult &table, bool withText)
{
    const CellLayout layout = LayOutCells(table);
    json rows = json::array();
    for (size_t r = 0; r < table.rows.size(); ++r) {
        json row = json::array();
        for (size_t i = 0; i < table.rows[r].size(); ++i) {
            // The piece is added first because AddText then fills it in place through row.back().
            row.push_back(
                CellJson(table.rows[r][i], static_cast<int>(r), layout.cells[layout.cellOf[r][i]]));
            if (withText)
                AddText(row.back(), table, layout, r, i);
        }
        rows.push_back(std::move(row));
    }
    return {{"box", Rect(table.box.nLeft, table.box.nTop, table.box.nRight, table.box.nBottom)},
            {"rows", table.rowCount},
            {"columns", table.columnCount},
            {"cells", std::move(rows)}};
}

const char *SourceName(DpiSource from)
{
    switch (from) {
    case DpiSource::File:
        return "file";
    case DpiSource::Option:
        return "option";
    case DpiSource::Default:
        return "default";
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn when a new enumerator is not handled.
    return "default";
}

json Heading(const PageResult &r)
{
    // The schema depends on hasText, which also decides whether PageJson adds text to the cells.
    // Pixels per metre are rounded to the nearest whole number: 11811.02 gives 11811.
    return {{"schema", r.hasText ? JSON_SCHEMA_TEXT : JSON_SCHEMA},
            {"file", r.file},
            {"page", r.page},
            {"pages", r.pageCount},
            {"width", r.width},
            {"height", r.height},
            {"resolution",
             {{"dpi", r.dpi},
              {"pixels_per_metre", static_cast<int>(r.ppm + 0.5)},
              {"from", SourceName(r.dpiFrom)}}},
            {"binarised", r.binarised ? json{{"threshold", r.threshold},
                                             {"from", r.thresholdFromOption ? "option" : "otsu"}}
                                      : json(nullptr)}};
}

json SkewFields(const DeskewResult &d)
{
    return {{"skew", d.skew}, {"scale", d.scale}, {"degrees", d.degrees}};
}
} // namespace

json PageJson(const PageResult &r)
{
    json page = Heading(r);
    // Null unless the page was analysed at a smaller size: 300 dpi with factor 2 is reported as
    // 150.
    page["reduced"] = r.factor > 1 ? json{{"factor", r.factor},
                                          {"width", r.analysedWidth},
                                          {"height", r.analysedHeight},
                                          {"dpi", r.dpi / r.factor}}
                                   : json(nullptr);
    json deskew = nullptr;
    // Three cases: null when deskewing was not requested, only the two flags when no skew could be
    // measured, and the numbers with the flags otherwise.
    if (r.deskew.requested) {
        deskew = r.deskew.measured ? SkewFields(r.deskew) : json::object();
        deskew["measured"] = r.deskew.measured;
        deskew["rotated"] = r.deskew.rotated;
    }
    page["deskew"] = std::move(deskew);
    json tables = json::array();
    for (const TableResult &table : r.tables)
        tables.push_back(TableJson(table, r.hasText));
    page["tables"] = std::move(tables);
    return page;
}

json SkewJson(const PageResult &r)
{
    json page = Heading(r);
    // Depends on the measurement alone, not on whether deskewing was requested.
    page["skew"] = r.deskew.measured ? SkewFields(r.deskew) : json(nullptr);
    return page;
}

// Carries "error" and none of the size or table fields, so a reader should test for that key
// first. The schema is the one without text.
json FailedPageJson(const std::string &file, int page, int pageCount, const std::string &reason)
{
    return {{"schema", JSON_SCHEMA},
            {"file", file},
            {"page", page},
            {"pages", pageCount},
            {"error", reason}};
}
