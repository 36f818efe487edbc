/*
 * Draws ruled tables of text with cairo, either into a 1-bit page or into a PDF. Both ways size
 * the page from the table, scale the cairo context so that one unit is a millimetre, and hand it
 * to the same drawing routine, so layout is decided in one place. The bitmap way then turns grey
 * pixels into ink or paper, with a dither inside shaded cells, while the PDF keeps its grey and
 * its text for the reader to render. The table makers at the end supply contents that tests
 * compare word for word.
 */
#include "text/TextPages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr double MARGIN_MM = 15;
constexpr double RULE_MM = 0.3;
constexpr double THICK_MM = 1.0;
constexpr double DOUBLE_GAP_MM = 1.0;
constexpr double PADDING_MM = 2.0;
constexpr double SHADE_GREY = 0.65; // 35 % ink

struct Geometry {
    double pageW, pageH; // in mm
};

// The column count comes from the first row, so every other row must be at least as long. Three
// columns of 48 mm need 174 mm with the margins and get the minimum of 210; five need 270 and
// widen the page.
Geometry SizeOf(const TextTable &t)
{
    const size_t columns = t.cells.empty() ? 0 : t.cells[0].size();
    return {std::max(210.0, 2 * MARGIN_MM + columns * t.columnMM),
            std::max(148.0, 2 * MARGIN_MM + t.cells.size() * t.rowMM)};
}

// Gives the span covering a slot, or null for an ordinary one. Callers compare the pointers to
// learn whether two slots are one cell, so they must point into the same table's spans.
const CellSpan *SpanAt(const TextTable &t, int r, int c)
{
    for (const CellSpan &s : t.spans)
        if (r >= s.row && r < s.row + s.rowspan && c >= s.column && c < s.column + s.colspan)
            return &s;
    return nullptr;
}

// Draws the table in millimetres on `cr` (already scaled), black on white.
void DrawTable(cairo_t *cr, const TextTable &t)
{
    const int rows = static_cast<int>(t.cells.size());
    const int columns = rows ? static_cast<int>(t.cells[0].size()) : 0;
    const double x0 = MARGIN_MM, y0 = MARGIN_MM;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Shaded grounds first, the rules and words over them.
    cairo_set_source_rgb(cr, SHADE_GREY, SHADE_GREY, SHADE_GREY);
    // Shading goes by slot, not by span: a shaded cell over two columns must list both slots.
    for (const auto &[r, c] : t.shaded) {
        cairo_rectangle(cr, x0 + c * t.columnMM, y0 + r * t.rowMM, t.columnMM, t.rowMM);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int r = 0; r <= rows; ++r) {
        const bool frame = r == 0 || r == rows;
        const double w = frame && t.thickFrame ? THICK_MM : RULE_MM;
        // The null check in the span test matters: two ordinary slots both give null, and without
        // it they would count as one cell and lose the rule between them.
        for (int c = 0; c < columns; ++c) {
            // No rule inside a span: the slots above and below belong to one cell.
            if (r > 0 && r < rows && SpanAt(t, r - 1, c) && SpanAt(t, r - 1, c) == SpanAt(t, r, c))
                continue;
            const double y = y0 + r * t.rowMM - w / 2;
            cairo_rectangle(cr, x0 + c * t.columnMM - RULE_MM / 2, y, t.columnMM + RULE_MM, w);
            // The gap is measured from top edge to top edge. With 0.3 mm rules the second starts 1
            // mm below the first, leaving 0.7 mm of white.
            if (r == 1 && t.doubleUnderHeader)
                cairo_rectangle(cr, x0 + c * t.columnMM - RULE_MM / 2, y + DOUBLE_GAP_MM,
                                t.columnMM + RULE_MM, w);
        }
    }
    for (int c = 0; c <= columns; ++c) {
        const bool frame = c == 0 || c == columns;
        const double w = frame && t.thickFrame ? THICK_MM : RULE_MM;
        for (int r = 0; r < rows; ++r) {
            if (c > 0 && c < columns && SpanAt(t, r, c - 1) && SpanAt(t, r, c - 1) == SpanAt(t, r, c))
                continue;
            cairo_rectangle(cr, x0 + c * t.columnMM - w / 2, y0 + r * t.rowMM - RULE_MM / 2, w,
                            t.rowMM + RULE_MM);
        }
    }
    // One fill paints all the rules gathered in the path. Under cairo's default winding rule their
    // overlaps at the crossings stay black.
    cairo_fill(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.fontPoints * 25.4 / 72);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const CellSpan *span = SpanAt(t, r, c);
            // A span's text is drawn once, from its top left slot.
            if (span && (span->row != r || span->column != c))
                continue;
            const std::string &text = t.cells[r][c];
            if (text.empty())
                continue;
            const double height = (span ? span->rowspan : 1) * t.rowMM;
            // The point set is the text's baseline, so 0.35 of the font size is added to bring the
            // letters' middle to the cell's. For "2025", over two 12 mm rows from row 2, the
            // middle is at 51 mm and the baseline near 52.4.
            cairo_move_to(cr, x0 + c * t.columnMM + PADDING_MM + (t.thickFrame ? THICK_MM : 0),
                          y0 + r * t.rowMM + height / 2 + t.fontPoints * 25.4 / 72 * 0.35);
            cairo_show_text(cr, text.c_str());
        }
}

// Must use the same rectangles as the shading in DrawTable, or grey would be cut without dither.
// The far edges are excluded, so a pixel on a shared edge goes to one cell.
bool IsShadedPixel(const TextTable &t, double xmm, double ymm)
{
    for (const auto &[r, c] : t.shaded) {
        const double left = MARGIN_MM + c * t.columnMM, top = MARGIN_MM + r * t.rowMM;
        if (xmm >= left && xmm < left + t.columnMM && ymm >= top && ymm < top + t.rowMM)
            return true;
    }
    return false;
}
} // namespace

Bitmap DrawTextTable(const TextTable &t, int dpi)
{
    const Geometry g = SizeOf(t);
    const double pxPerMM = dpi / 25.4;
    const int width = static_cast<int>(std::lround(g.pageW * pxPerMM));
    const int height = static_cast<int>(std::lround(g.pageH * pxPerMM));
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t *cr = cairo_create(surface);
    cairo_scale(cr, pxPerMM, pxPerMM);
    DrawTable(cr, t);
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    Bitmap page;
    page.Allocate(width, height);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned grey = data[y * stride + 4 * x + 1]; // green of xRGB
            const bool shaded = IsShadedPixel(t, x / pxPerMM, y / pxPerMM);
            // The 4 x 4 tile gives thresholds 8, 24 up to 248. The ground's grey is about 166,
            // below the six from 168 up, so 6 of 16 pixels become ink; the fixed 128 would leave
            // it white. Black rules and words fall below even 8 and stay solid.
            const unsigned threshold = shaded ? (BAYER[y & 3][x & 3] * 16 + 8) : 128;
            if (grey < threshold)
                page.Set(x, y);
        }
    // The pixel data belongs to the surface, so it is released after the loop.
    cairo_surface_destroy(surface);
    return page;
}

void WriteTextTablePdf(const std::string &path, const std::vector<TextTable> &pages)
{
    const double pointsPerMM = 72 / 25.4;
    // at() throws on an empty list, before a file is created.
    const Geometry first = SizeOf(pages.at(0));
    cairo_surface_t *surface = cairo_pdf_surface_create(path.c_str(), first.pageW * pointsPerMM,
                                                        first.pageH * pointsPerMM);
    for (const TextTable &t : pages) {
        const Geometry g = SizeOf(t);
        // The size has to be set before anything is drawn on the page. The context is new for each
        // page, so the scale does not build up.
        cairo_pdf_surface_set_size(surface, g.pageW * pointsPerMM, g.pageH * pointsPerMM);
        cairo_t *cr = cairo_create(surface);
        cairo_scale(cr, pointsPerMM, pointsPerMM);
        DrawTable(cr, t);
        cairo_show_page(cr);
        cairo_destroy(cr);
    }
    // Dropping the last reference finishes the PDF and writes its end.
    cairo_surface_destroy(surface);
}

TextTable PlainTable()
{
    TextTable t;
    t.cells = {{"Name", "Quantity", "Price"},
               {"Apples", "12", "3.40"},
               {"Pears", "7", "2.15"},
               {"Plums", "30", "9.99"}};
    return t;
}

TextTable SpannedShadedTable()
{
    TextTable t;
    t.columnMM = 40;
    t.rowMM = 12;
    t.cells = {{"How healthy do you think you are?", "", "Year"},
               {"Region", "Visits", "2024"},
               {"North", "41", "2025"},
               {"South", "17", ""}};
    // Each span is row, column, rows, columns: the question covers two columns of row 0, and
    // "2025" covers rows 2 and 3 of the last column. The empty strings fill the covered slots to
    // keep the rows equally long.
    t.spans = {{0, 0, 1, 2}, {2, 2, 2, 1}};
    t.shaded = {{0, 0}, {0, 1}};
    t.doubleUnderHeader = true;
    t.thickFrame = true;
    return t;
}

TextTable AwkwardTextTable()
{
    TextTable t;
    t.cells = {{"=SUM(A1)", "+44 20", "-5"}, {"@home", "Smith, John", "say \"hi\""}};
    return t;
}
