#include "support/FormPages.h"
#include "support/PageRandom.h"

#include <algorithm>
#include <cmath>

namespace {
// The generator of this file's pages.
struct Random : PageRandom {
    explicit Random(unsigned seed) : PageRandom(seed, 2654435761u, 12345u) {}
};

// One letter-like glyph in the box (x, y, w, h): two or three strokes of pen width p.
void DrawGlyph(TestPage &page, Random &rnd, int x, int y, int w, int h, int p)
{
    const int strokes = 2 + rnd.Below(2);
    for (int s = 0; s < strokes; ++s) {
        switch (rnd.Below(4)) {
        case 0: // upright stroke
            page.FillRect(x + rnd.Below(w - p), y, x + rnd.Below(w - p) + p - 1, y + h - 1);
            break;
        case 1: // bar
        {
            const int yy = y + rnd.Below(h - p);
            page.FillRect(x, yy, x + w - 1, yy + p - 1);
            break;
        }
        case 2: // diagonal
            page.Line(x, y + h - 1, x + w - 1, y, p);
            break;
        default: // bowl: a small frame
            page.FrameRect(x, y + h / 3, x + w - 1, y + h - 1, p);
            break;
        }
    }
}

// A line of words from x0 to x1 whose letters stand on the row `base`, written with a pen of
// penMM millimetres (0.25 for ordinary writing, about twice that for bold).
void DrawTextLine(TestPage &page, Random &rnd, int x0, int x1, int base, int dpi,
                  double penMM = 0.25)
{
    const int h = MillimetresToPixels(2.2, dpi);
    const int w = MillimetresToPixels(1.6, dpi);
    const int gap = MillimetresToPixels(0.5, dpi);
    const int space = MillimetresToPixels(2.0, dpi);
    const int pen = std::max(1, MillimetresToPixels(penMM, dpi));
    int x = x0;
    while (x + w < x1) {
        const int letters = 2 + rnd.Below(7);
        for (int i = 0; i < letters && x + w < x1; ++i) {
            DrawGlyph(page, rnd, x, base - h, w, h, pen);
            x += w + gap;
        }
        x += space;
    }
}

// The 8 x 8 ordered dither matrix: thresholds 0 .. 63 spread so that every grey gives an even
// texture of single dots.
int OrderedThreshold(int x, int y)
{
    static const int BAYER[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
    };
    return BAYER[y & 7][x & 7];
}

// Grey of the given density over the inclusive rectangle, as dots; pixels already black stay so.
void Shade(TestPage &page, Random &rnd, int left, int top, int right, int bottom, double density,
           Dither dither)
{
    const int level = static_cast<int>(std::lround(density * 64));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const bool black = dither == Dither::Ordered
                                   ? OrderedThreshold(x, y) < level
                                   : static_cast<int>(rnd.Next() % 1024u) < level * 16;
            if (black)
                page.Set(x, y);
        }
}

// A horizontal rule of dots (dashMM 0: round dots of the rule's thickness) or dashes of dashMM,
// each followed by gapMM of white.
void DashedHLine(TestPage &page, int x1, int x2, int y, int thickness, int dash, int gap)
{
    for (int x = x1; x <= x2; x += dash + gap)
        page.FillRect(x, y, std::min(x + dash - 1, x2), y + thickness - 1);
}

void DashedVLine(TestPage &page, int x, int y1, int y2, int thickness, int dash, int gap)
{
    for (int y = y1; y <= y2; y += dash + gap)
        page.FillRect(x, y, x + thickness - 1, std::min(y + dash - 1, y2));
}

// Shears the page by `slope`: column x moves down by slope * x rows.
TestPage Shear(const TestPage &page, double slope)
{
    TestPage out(page.width, page.height);
    for (int x = 0; x < page.width; ++x) {
        const int dy = static_cast<int>(std::lround(slope * x));
        for (int y = 0; y < page.height; ++y)
            if (page.Get(x, y))
                out.Set(x, y + dy);
    }
    return out;
}
} // namespace

int MillimetresToPixels(double mm, int dpi)
{
    return static_cast<int>(std::lround(mm / 25.4 * dpi));
}

TestPage MakeFormPage(const FormPageOptions &options, FormPageLayout *pLayout)
{
    const int dpi = options.dpi;
    TestPage page(MillimetresToPixels(210, dpi), MillimetresToPixels(297, dpi));
    Random rnd(options.seed);
    auto mm = [dpi](double v) { return MillimetresToPixels(v, dpi); };

    // The table: a header row and fourteen rows of entries, five columns of varied widths; the
    // dense form a header of 12 mm, twenty-two rows of 8 mm and eight columns.
    FormPageLayout layout;
    layout.thickness = std::max(1, mm(0.3));
    if (options.dense) {
        const double colMM[] = {15, 33, 58, 83, 108, 128, 148, 170, 195};
        for (double c : colMM)
            layout.cols.push_back(mm(c));
        for (int r = 0; r <= 23; ++r)
            layout.rows.push_back(mm(60 + (r > 0 ? 12 + (r - 1) * 8 : 0)));
    } else {
        const double colMM[] = {20, 40, 75, 125, 155, 190};
        for (double c : colMM)
            layout.cols.push_back(mm(c));
        for (int r = 0; r <= 15; ++r)
            layout.rows.push_back(mm(70 + r * (r == 0 ? 0 : 10) + (r > 0 ? 4 : 0)));
    }
    const int t = layout.thickness;
    if (options.extra == FormExtra::DarkHeader)
        layout.rows[1] = layout.rows[0] + mm(6); // a short header band under the top rule
    if (options.extra == FormExtra::FillInRules) {
        layout.dottedRows = {4, 9, 12};
        layout.dottedCols = {3};
    }
    auto dotted = [](const std::vector<int> &list, int i) {
        for (int v : list)
            if (v == i)
                return true;
        return false;
    };
    // The rules: solid, or for FillInRules some of them dotted (dots 0.3 mm every 0.9 mm) or
    // dashed (dashes of 2 mm with 1 mm gaps).
    const int left = layout.cols.front(), right = layout.cols.back() + t - 1;
    const int top = layout.rows.front(), bottom = layout.rows.back() + t - 1;
    for (size_t r = 0; r < layout.rows.size(); ++r) {
        if (!dotted(layout.dottedRows, static_cast<int>(r)))
            page.HLine(left, right, layout.rows[r], t);
        else if (r % 2 == 0)
            DashedHLine(page, left, right, layout.rows[r], t, std::max(1, mm(0.3)), mm(0.6));
        else
            DashedHLine(page, left, right, layout.rows[r], t, mm(2), mm(1));
    }
    for (size_t c = 0; c < layout.cols.size(); ++c) {
        if (!dotted(layout.dottedCols, static_cast<int>(c)))
            page.VLine(layout.cols[c], top, bottom, t);
        else
            DashedVLine(page, layout.cols[c], top, bottom, t, mm(2), mm(1));
    }
    // A double rule under the header row, as forms often draw it.
    page.HLine(left, right, layout.rows[1] + t + mm(0.4), t);

    // The inside of cell (r, c), up to its rules, and a band of rows r0 .. r1 - 1.
    auto shadeCell = [&](size_t r, size_t c, double density) {
        Shade(page, rnd, layout.cols[c] + t, layout.rows[r] + t, layout.cols[c + 1] - 1,
              layout.rows[r + 1] - 1, density, options.dither);
    };
    auto shadeRows = [&](size_t r0, size_t r1, double density) {
        for (size_t r = r0; r < r1; ++r)
            for (size_t c = 0; c + 1 < layout.cols.size(); ++c)
                shadeCell(r, c, density);
    };
    switch (options.extra) {
    case FormExtra::ShadedHeader:
        shadeRows(0, 1, options.density);
        break;
    case FormExtra::ShadedBands:
        shadeRows(3, 6, options.density);
        shadeRows(9, 11, options.density);
        break;
    case FormExtra::ShadedCells:
        shadeCell(6, 1, options.density);
        shadeCell(6, 2, options.density);
        break;
    case FormExtra::DarkHeader:
        // Dark grey from the top rule down, as a header band printed solid and screened.
        Shade(page, rnd, left, top + t, right, layout.rows[1] - 1, options.density,
              options.dither);
        break;
    case FormExtra::DottedFrame: {
        // A grey frame 1 mm wide, 12 mm outside the table, around a title and notes.
        const int m = mm(12), w = mm(1);
        const int fl = left - m, fr = right + m, ft = top - m - mm(8), fb = bottom + m + mm(8);
        Shade(page, rnd, fl, ft, fr, ft + w - 1, options.density, options.dither);
        Shade(page, rnd, fl, fb - w + 1, fr, fb, options.density, options.dither);
        Shade(page, rnd, fl, ft, fl + w - 1, fb, options.density, options.dither);
        Shade(page, rnd, fr - w + 1, ft, fr, fb, options.density, options.dither);
        break;
    }
    default:
        break;
    }

    if (options.text && options.dense) {
        // Paragraphs from the top margin down to the table and from the table to the bottom
        // margin, a line every 3.5 mm, and a line in every cell, two in the header's, clear of
        // the rules.
        const int tableTop = layout.rows.front(), tableBottom = layout.rows.back() + t - 1;
        for (int base = mm(15); base + mm(1.5) < tableTop; base += mm(3.5))
            DrawTextLine(page, rnd, mm(15), mm(195), base, dpi);
        for (int base = tableBottom + mm(5); base < mm(290); base += mm(3.5))
            DrawTextLine(page, rnd, mm(15), mm(195), base, dpi);
        for (size_t r = 0; r + 1 < layout.rows.size(); ++r)
            for (size_t c = 0; c + 1 < layout.cols.size(); ++c) {
                const int x0 = layout.cols[c] + t + mm(1.5);
                const int x1 = layout.cols[c + 1] - mm(1.5);
                const int bottom = layout.rows[r + 1];
                DrawTextLine(page, rnd, x0, x1, bottom - mm(2.5), dpi);
                if (r == 0)
                    DrawTextLine(page, rnd, x0, x1, bottom - mm(6.5), dpi);
            }
    } else if (options.text) {
        // Paragraphs above and below the table.
        for (int line = 0; line < 8; ++line)
            DrawTextLine(page, rnd, mm(20), mm(190), mm(20 + line * 5.5), dpi);
        for (int line = 0; line < 14; ++line)
            DrawTextLine(page, rnd, mm(20), mm(190), mm(245 + line * 3.5), dpi);
        // Writing in most cells, kept clear of the rules; bold in a shaded header.
        const bool boldHeader = options.extra == FormExtra::ShadedHeader;
        for (size_t r = 0; r + 1 < layout.rows.size(); ++r)
            for (size_t c = 0; c + 1 < layout.cols.size(); ++c) {
                if (rnd.Below(5) == 0 && !(boldHeader && r == 0))
                    continue;
                const int x0 = layout.cols[c] + layout.thickness + mm(1.5);
                const int x1 = layout.cols[c + 1] - mm(1.5);
                const int base = layout.rows[r + 1] - mm(2.5);
                if (options.extra == FormExtra::DarkHeader && r == 0)
                    continue;
                DrawTextLine(page, rnd, x0, x1, base, dpi, boldHeader && r == 0 ? 0.5 : 0.25);
            }
    }
    if (pLayout)
        *pLayout = layout;
    return options.slope != 0.0 ? Shear(page, options.slope) : page;
}
