// The reports of a page: real cells put together from the pieces, and the JSON, HTML and text
// made of them.
#include <gtest/gtest.h>

#include <regex>

#include "report/Base64.h"
#include "report/HtmlReport.h"
#include "report/JsonReport.h"
#include "analyse/RealCells.h"
#include "report/TextReport.h"

namespace {
CellRecord Piece(int left, int top, int right, bool first, int rule = LINE_SINGLE)
{
    CellRecord k{};
    k.nLeftLine = left, k.nTopLine = top, k.nRightLine = right, k.nBottomLine = top + 1;
    k.nLeft = 10 + 100 * left + 2, k.nTop = 10 + 100 * top + 2;
    k.nRight = 10 + 100 * right - 1, k.nBottom = 10 + 100 * (top + 1) - 1;
    k.nLeftRule = k.nTopRule = k.nRightRule = k.nBottomRule = rule;
    k.nLeftWidth = k.nTopWidth = k.nRightWidth = k.nBottomWidth = 14;
    k.nFirstPiece = first;
    return k;
}

// Three rows, three columns: cell (0, 2) spans rows 0 and 1, cell (2, 0) columns 0 and 1.
TableResult SpanningTable()
{
    TableResult t;
    t.rowCount = 3;
    t.columnCount = 3;
    t.box = {10, 10, 312, 312};
    CellRecord top = Piece(2, 0, 3, true), below = Piece(2, 1, 3, false);
    // No rule runs between the two halves of the tall cell, so both sides of that grid line say
    // none. The double rule belongs to the lower piece alone, which shows later where a joined
    // cell takes its bottom from.
    top.nBottomRule = LINE_NONE;
    below.nTopRule = LINE_NONE;
    below.nBottomRule = LINE_DOUBLE;
    CellRecord corner = Piece(0, 0, 1, true);
    corner.nDiagonal = 1;
    t.rows = {{corner, Piece(1, 0, 2, true), top},
              {Piece(0, 1, 1, true), Piece(1, 1, 2, true), below},
              {Piece(0, 2, 2, true), Piece(2, 2, 3, true)}};
    return t;
}

// Wraps a table as the second of three pages; 11811 pixels per metre agree with the 300 dpi.
PageResult ResultWith(const TableResult &table)
{
    PageResult r;
    r.file = "scan.tif";
    r.page = 2;
    r.pageCount = 3;
    r.width = 330;
    r.height = 330;
    r.ppm = 11811;
    r.dpi = 300;
    r.dpiFrom = DpiSource::File;
    r.tables = {table};
    return r;
}

TEST(RealCells, PiecesOfACellJoinAndSpansComeFromTheLines)
{
    const CellLayout layout = LayOutCells(SpanningTable());
    // The rows hold 3 + 3 + 2 = 8 pieces, and the two of the tall cell count as one.
    ASSERT_EQ(layout.cells.size(), 7u);
    const RealCell &tall = layout.cells[layout.cellOf[0][2]];
    EXPECT_EQ(layout.cellOf[1][2], layout.cellOf[0][2]);
    EXPECT_EQ(tall.row, 0);
    EXPECT_EQ(tall.column, 2);
    EXPECT_EQ(tall.rowspan, 2);
    EXPECT_EQ(tall.colspan, 1);
    // The top comes from the upper piece, 10 + 0 + 2.
    EXPECT_EQ(tall.inner.nTop, 12);
    EXPECT_EQ(tall.inner.nBottom, 209); // the lower piece's bottom
    // Index 3 is the bottom rule. It must come from the lower piece, as the upper one has none
    // there.
    EXPECT_EQ(tall.rules[3], LINE_DOUBLE);
    const RealCell &wide = layout.cells[layout.cellOf[2][0]];
    EXPECT_EQ(wide.rowspan, 1);
    EXPECT_EQ(wide.colspan, 2);
    EXPECT_TRUE(layout.cells[layout.cellOf[0][0]].diagonal);
}

TEST(RealCells, AContinuedPieceWithoutACellAboveStandsAlone)
{
    TableResult t;
    t.rowCount = 2;
    t.columnCount = 2;
    // Row 1's continued piece has other lines than the cell above it.
    t.rows = {{Piece(0, 0, 1, true)}, {Piece(0, 1, 2, false)}};
    const CellLayout layout = LayOutCells(t);
    ASSERT_EQ(layout.cells.size(), 2u);
    EXPECT_NE(layout.cellOf[0][0], layout.cellOf[1][0]);
    EXPECT_EQ(layout.cells[layout.cellOf[1][0]].colspan, 2);
}

TEST(JsonReport, MirrorsThePiecesWithTheirSpans)
{
    // Unlike the cell layout, the JSON keeps the pieces apart: row 1 still lists three entries,
    // and the lower piece carries the rowspan of the whole cell.
    const PageResult result = ResultWith(SpanningTable());
    const nlohmann::ordered_json page = PageJson(result);
    EXPECT_EQ(page["schema"], 1);
    EXPECT_EQ(page["file"], "scan.tif");
    EXPECT_EQ(page["page"], 2);
    EXPECT_EQ(page["pages"], 3);
    EXPECT_EQ(page["resolution"]["dpi"], 300);
    EXPECT_EQ(page["resolution"]["from"], "file");
    EXPECT_TRUE(page["reduced"].is_null());
    EXPECT_TRUE(page["deskew"].is_null());
    const auto &table = page["tables"][0];
    EXPECT_EQ(table["rows"], 3);
    EXPECT_EQ(table["columns"], 3);
    EXPECT_EQ(table["box"]["right"], 312);
    ASSERT_EQ(table["cells"].size(), 3u);
    ASSERT_EQ(table["cells"][2].size(), 2u);
    const auto &below = table["cells"][1][2];
    EXPECT_EQ(below["rowspan"], 2);
    EXPECT_EQ(below["first_piece"], false);
    EXPECT_EQ(below["borders"]["top"]["kind"], "none");
    EXPECT_EQ(below["borders"]["bottom"]["kind"], "double");
    // The piece's own top, 10 + 100 + 2, and not the 12 of the joined cell.
    EXPECT_EQ(below["inner"]["top"], 112);
    EXPECT_EQ(table["cells"][2][0]["colspan"], 2);
    EXPECT_EQ(table["cells"][0][0]["diagonal"], true);

    const nlohmann::ordered_json failed = FailedPageJson("bad.png", 1, 1, "truncated");
    EXPECT_EQ(failed["schema"], 1);
    EXPECT_EQ(failed["error"], "truncated");
}

TEST(JsonReport, SaysWhenThePageWasReducedOrDeskewed)
{
    PageResult result = ResultWith(SpanningTable());
    // Halving takes 330 pixels to 165 and 300 dpi to 150, the figure expected below.
    result.factor = 2;
    result.analysedWidth = 165;
    result.analysedHeight = 165;
    result.deskew.requested = result.deskew.measured = result.deskew.rotated = true;
    // 24 over 2000 is a slope of 0.012, which is an angle of about 0.6875 degrees.
    result.deskew.skew = 24;
    result.deskew.scale = 2000;
    result.deskew.degrees = 0.6875;
    const nlohmann::ordered_json page = PageJson(result);
    EXPECT_EQ(page["reduced"]["factor"], 2);
    EXPECT_EQ(page["reduced"]["dpi"], 150);
    EXPECT_EQ(page["deskew"]["rotated"], true);
    EXPECT_EQ(page["deskew"]["skew"], 24);
}

// The search moves on by one character after each hit, so overlapping matches would count too.
int Count(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(HtmlReport, OneTableCellPerRealCellWithItsSpans)
{
    Bitmap erased;
    erased.Allocate(330, 330);
    erased.Set(50, 50);
    const std::string html = HtmlPage(erased, ResultWith(SpanningTable()));
    // The prefix without its closing bracket also finds cells that carry attributes.
    EXPECT_EQ(Count(html, "<td"), 7);
    EXPECT_EQ(Count(html, "<tr>"), 3);
    EXPECT_EQ(Count(html, "rowspan=\"2\""), 1);
    EXPECT_EQ(Count(html, "colspan=\"2\""), 1);
    // One picture for each cell, blank ones included: the page has a single black pixel, inside
    // the first cell.
    EXPECT_EQ(Count(html, "src=\"data:image/png;base64,"), 7);
    EXPECT_EQ(Count(html, "class=\"diagonal\""), 1);
    EXPECT_NE(html.find("scan.tif page 2 of 3"), std::string::npos);
    // Row 1 holds only the two cells that start in it.
    const std::regex secondRow("<tr>(.*)</tr>\n<tr>(.*)</tr>\n<tr>");
    // In this regex a dot does not match a line break, so each group stays within one row, and
    // group 2 is the row below the first.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(html, m, secondRow));
    EXPECT_EQ(Count(m[2].str(), "<td"), 2);
}

TEST(HtmlReport, AGridSlotNoCellCoversIsAGapAndNamesAreEscaped)
{
    // Column 1 has no piece. Without a filler cell the browser would move the last cell into its
    // place.
    TableResult t;
    t.rowCount = 1;
    t.columnCount = 3;
    t.rows = {{Piece(0, 0, 1, true), Piece(2, 0, 3, true)}};
    PageResult result = ResultWith(t);
    result.file = "a<b>&c.png";
    result.pageCount = 1;
    Bitmap erased;
    erased.Allocate(330, 330);
    const std::string html = HtmlPage(erased, result);
    EXPECT_EQ(Count(html, "<td class=\"gap\">"), 1);
    EXPECT_NE(html.find("a&lt;b&gt;&amp;c.png"), std::string::npos);
    // The raw name must be absent from the whole text, not just escaped in one place.
    EXPECT_EQ(html.find("a<b>"), std::string::npos);
}

TEST(TextReport, NamesThePageAndEachTable)
{
    const std::string text = PageText(ResultWith(SpanningTable()));
    // Searching backwards from position 0 can only match at the start, so this tests the first
    // line as a prefix.
    EXPECT_EQ(text.rfind("scan.tif page 2 of 3: 330 x 330 pixels at 300 dpi, 1 table\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("table 1: 3 rows x 3 columns, 7 cells"), std::string::npos);
    EXPECT_NE(text.find("spans 2 rows"), std::string::npos);
    EXPECT_NE(text.find(", diagonal"), std::string::npos);
    // The lower piece is listed too, with the kind and width of its rule.
    EXPECT_NE(text.find("bottom double/14, continued"), std::string::npos);
}

TEST(Base64, EncodesWithPadding)
{
    // Three bytes make four characters; one left over ends in two signs of padding and two in one.
    EXPECT_EQ(Base64({}), "");
    EXPECT_EQ(Base64({'f'}), "Zg==");
    EXPECT_EQ(Base64({'f', 'o'}), "Zm8=");
    EXPECT_EQ(Base64({'f', 'o', 'o'}), "Zm9v");
    EXPECT_EQ(Base64({'f', 'o', 'o', 'b', 'a', 'r'}), "Zm9vYmFy");
    // The bits 111111 111111 1110(00) are 63, 63 and 56. Bytes above 127 would go wrong if they
    // were treated as signed.
    EXPECT_EQ(Base64({0xFF, 0xFE}), "//4=");
}
} // namespace
