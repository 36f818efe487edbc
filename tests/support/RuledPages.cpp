#include "support/RuledPages.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/FormPages.h"
#include "support/PageRandom.h"

namespace {
// The generator of this file's pages.
struct Random : PageRandom {
    explicit Random(unsigned seed) : PageRandom(seed, 2246822519u, 374761393u) {}
};

// Sizes of joined-up handwriting at a resolution: x-height, letter width, pen, letter gap.
struct Hand {
    int xh, w, pen, gap, space;
    explicit Hand(int dpi)
        : xh(MillimetresToPixels(2.5, dpi)), w(MillimetresToPixels(1.8, dpi)),
          pen(std::max(1, MillimetresToPixels(0.35, dpi))), gap(MillimetresToPixels(0.4, dpi)),
          space(MillimetresToPixels(2.2, dpi))
    {
    }
};

// One joined-up letter whose body fills rows top .. top + xh - 1 at column x: a bowl, an arch,
// an upright with an ascender or a loop, drawn with the pen's width.
void DrawLetter(TestPage &page, Random &rnd, const Hand &h, int x, int top)
{
    const int bottom = top + h.xh - 1;
    switch (rnd.Below(4)) {
    case 0: // o, a: a bowl
        page.FrameRect(x, top, x + h.w - 1, bottom, h.pen);
        break;
    case 1: // n, m: an arch
        page.FillRect(x, top, x + h.pen - 1, bottom);
        page.FillRect(x + h.w - h.pen, top, x + h.w - 1, bottom);
        page.FillRect(x, top, x + h.w - 1, top + h.pen - 1);
        break;
    case 2: // l, t: an upright reaching above the body
        page.FillRect(x + h.w / 2, top - h.xh, x + h.w / 2 + h.pen - 1, bottom);
        if (rnd.Below(2))
            page.FillRect(x, top, x + h.w - 1, top + h.pen - 1);
        break;
    default: // e, c: a bowl open on the right with a bar
        page.FillRect(x, top, x + h.pen - 1, bottom);
        page.FillRect(x, top, x + h.w - 1, top + h.pen - 1);
        page.FillRect(x, (top + bottom) / 2, x + h.w - 1, (top + bottom) / 2 + h.pen - 1);
        break;
    }
}

// Words of joined-up letters from x0 to x1, each letter's body in rows top .. top + xh - 1. The
// strokes that join the letters run along the body's bottom rows (bJoinAtTop: its top rows,
// as in writing that hangs from a rule). Returns where the writing ended.
int DrawWords(TestPage &page, Random &rnd, const Hand &h, int x0, int x1, int top, bool bJoinAtTop)
{
    int x = x0;
    while (x + h.w <= x1) {
        const int letters = 2 + rnd.Below(7);
        for (int i = 0; i < letters && x + h.w <= x1; ++i) {
            DrawLetter(page, rnd, h, x, top);
            const int next = x + h.w + h.gap;
            if (i + 1 < letters && next + h.w <= x1) {
                const int y = bJoinAtTop ? top : top + h.xh - h.pen;
                page.FillRect(x + h.w - h.pen, y, next + h.pen - 1, y + h.pen - 1);
            }
            x = next;
        }
        x += h.space;
    }
    return x;
}

// Printed-looking words (unjoined letters) from x0 to x1 standing on row `base`, kept clear of
// everything below it.
void DrawPrint(TestPage &page, Random &rnd, int x0, int x1, int base, int dpi)
{
    const Hand h(dpi);
    int x = x0;
    while (x + h.w <= x1) {
        const int letters = 2 + rnd.Below(6);
        for (int i = 0; i < letters && x + h.w <= x1; ++i) {
            DrawLetter(page, rnd, h, x, base - h.xh);
            x += h.w + h.gap;
        }
        x += h.space;
    }
}

// The dot screen of a shading: a raster of square dots, every other raster row shifted by half a
// pitch, with about nPercent of the pixels black.
void Shade(TestPage &page, int left, int top, int right, int bottom, int nPercent, int dpi)
{
    const int pitch = std::max(3, MillimetresToPixels(0.34, dpi));
    const int dot = std::max(
        1, static_cast<int>(std::lround(pitch * std::sqrt(static_cast<double>(nPercent) / 100.0))));
    for (int y = top; y <= bottom; ++y) {
        const int ry = y / pitch;
        if (y % pitch >= dot)
            continue;
        const int shift = (ry % 2) * (pitch / 2);
        for (int x = left; x <= right; ++x)
            if ((x + shift) % pitch < dot)
                page.Set(x, y);
    }
}
} // namespace

TestPage MakeTouchingFormPage(const TouchingPageOptions &options)
{
    const int dpi = options.dpi;
    auto mm = [dpi](double v) { return MillimetresToPixels(v, dpi); };
    TestPage page(mm(210), mm(297));
    Random rnd(options.seed);
    const Hand h(dpi);
    const int t = std::max(1, mm(options.ruleMM));

    std::vector<int> cols;
    for (double c : {15.0, 50.0, 95.0, 145.0, 195.0})
        cols.push_back(mm(c));
    std::vector<int> rows;
    for (int r = 0; r <= 12; ++r)
        rows.push_back(mm(50 + 14 * r));
    DrawGrid(page, cols, rows, t);

    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (size_t c = 0; c + 1 < cols.size(); ++c) {
            const int x0 = cols[c] + t + mm(1.5);
            const int x1 = cols[c + 1] - mm(1.5);
            const int kind = rnd.Below(8);
            if (kind == 0)
                continue; // an empty cell
            if (kind == 1) {
                // Hanging from the rule above: the letters' tops on its bottom row.
                DrawWords(page, rnd, h, x0, x1, rows[r] + t, true);
                continue;
            }
            // Standing on the rule below, the feet on its top row or sunk a little into it.
            const int sink = rnd.Below(h.pen + 1);
            const int top = rows[r + 1] - h.xh + sink;
            const int end = DrawWords(page, rnd, h, x0, x1, top, false);
            if (kind == 2) // a descender through the rule below
                page.FillRect(x0 + mm(3), top, x0 + mm(3) + h.pen - 1, rows[r + 1] + t + h.xh);
            if (kind == 3 && end > x0) // the last stroke runs into the rule on the right
                page.FillRect(std::min(end, x1), top + h.xh - h.pen, cols[c + 1], top + h.xh - 1);
        }
    return page;
}

TestPage MakeMultipleRulesPage(int dpi, unsigned seed)
{
    auto mm = [dpi](double v) { return MillimetresToPixels(v, dpi); };
    TestPage page(mm(210), mm(297));
    Random rnd(seed);
    const int t = std::max(1, mm(0.25)), T = 3 * t;

    const int left = mm(20), right = mm(190), top = mm(60), bottom = mm(230);
    std::vector<int> cols = {left, mm(50), mm(80), mm(110), mm(140), mm(165), right};
    std::vector<int> rows = {top};
    for (int r = 1; r <= 11; ++r)
        rows.push_back(top + mm(8) + r * mm(13));
    rows.back() = bottom;

    // The frame: thick outside, thin inside, a rule's width apart.
    page.FrameRect(left - 2 * t - T, top - 2 * t - T, right + 2 * t + T, bottom + 2 * t + T, T);
    page.FrameRect(left, top, right, bottom, t);
    // The inner rules, the double, the triple, the thin-thick and the thick ones among them.
    for (size_t r = 1; r + 1 < rows.size(); ++r) {
        page.HLine(left, right, rows[r], t);
        if (r == 1) // a double rule under the header
            page.HLine(left, right, rows[r] + 3 * t, t);
        if (r + 2 == rows.size()) { // a triple rule above the totals row
            page.HLine(left, right, rows[r] - 2 * t, t);
            page.HLine(left, right, rows[r] - 4 * t, t);
        }
    }
    for (size_t c = 1; c + 1 < cols.size(); ++c) {
        if (c == 2) { // thin-thick between the groups of columns
            page.VLine(cols[c], top, bottom, t);
            page.VLine(cols[c] + 2 * t, top, bottom, T);
        } else if (c == 4) { // a thick rule
            page.VLine(cols[c], top, bottom, T);
        } else {
            page.VLine(cols[c], top, bottom, t);
        }
    }
    // Printed words in most cells, clear of every rule.
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (size_t c = 0; c + 1 < cols.size(); ++c)
            if (rnd.Below(4) != 0)
                DrawPrint(page, rnd, cols[c] + 3 * T + mm(1), cols[c + 1] - mm(1.5),
                          rows[r + 1] - 5 * t - mm(1), dpi);
    // A paragraph above the table.
    for (int line = 0; line < 5; ++line)
        DrawPrint(page, rnd, mm(20), mm(190), mm(20 + line * 6), dpi);
    return page;
}

TestPage MakeShadedFormPage(int dpi, int nPercent, unsigned seed)
{
    auto mm = [dpi](double v) { return MillimetresToPixels(v, dpi); };
    TestPage page(mm(210), mm(297));
    Random rnd(seed);
    const int t = std::max(1, mm(0.3));
    std::vector<int> cols;
    for (double c : {20.0, 45.0, 85.0, 125.0, 160.0, 190.0})
        cols.push_back(mm(c));
    std::vector<int> rows;
    for (int r = 0; r <= 12; ++r)
        rows.push_back(mm(50 + 12 * r + (r > 0 ? 4 : 0)));
    DrawGrid(page, cols, rows, t);
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (size_t c = 0; c + 1 < cols.size(); ++c) {
            // The shading fills the cell up to the rules, touching them.
            const bool bShaded = r == 0 || (r * 7 + c) % 3 == 0;
            if (bShaded)
                Shade(page, cols[c] + t, rows[r] + t, cols[c + 1] - 1, rows[r + 1] - 1, nPercent,
                      dpi);
            if (rnd.Below(4) != 0)
                DrawPrint(page, rnd, cols[c] + t + mm(1.5), cols[c + 1] - mm(1.5),
                          rows[r + 1] - mm(2.5), dpi);
        }
    // A shaded box of text below the table, without rules.
    Shade(page, mm(20), mm(230), mm(190), mm(250), nPercent, dpi);
    for (int line = 0; line < 3; ++line)
        DrawPrint(page, rnd, mm(25), mm(185), mm(236 + line * 6), dpi);
    return page;
}

TestPage MakeWornFormPage(int dpi)
{
    FormPageLayout layout;
    TestPage page = MakeFormPage(FormPageOptions{dpi, true, 0.0, 1}, &layout);
    auto mm = [dpi](double v) { return MillimetresToPixels(v, dpi); };
    const int t = layout.thickness;
    const std::vector<int> &rows = layout.rows, &cols = layout.cols;
    const int nRows = static_cast<int>(rows.size()), nCols = static_cast<int>(cols.size());
    auto clear = [&page](int l, int tp, int r, int b) {
        for (int y = tp; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                page.Clear(x, y);
    };
    for (int i = 1; i + 1 < nRows; ++i) {
        const int c = 1 + i % (nCols - 2);
        if (i % 4 != 3)
            clear(cols[c] + mm(6), rows[i], cols[c] + mm(10), rows[i] + t - 1);
        if (i % 2 == 0)
            page.HLine(cols.back(), cols.back() + t - 1 + mm(2), rows[i], t);
    }
    for (int j = 1; j + 1 < nCols; ++j) {
        const int r = 2 + (3 * j) % (nRows - 4);
        clear(cols[j], rows[r] + mm(3), cols[j] + t - 1, rows[r] + mm(7));
        if (j % 2 == 1)
            page.VLine(cols[j], rows.front() - mm(2), rows.front(), t);
    }
    clear(cols[2], rows.back() - mm(2), cols[2] + t - 1, rows.back() - 1);
    for (int i = 1; i + 1 < nRows; ++i)
        for (int j = 0; j + 1 < nCols; ++j)
            if ((i + j) % 3 == 0)
                page.HLine(cols[j] + mm(3), cols[j] + mm(9), rows[i] + mm(4), t);
    return page;
}
