#include "support/FormPages.h"

#include <cmath>

namespace {
// A small linear congruential generator: the same numbers on every platform.
struct Random {
    unsigned state;
    explicit Random(unsigned seed) : state(seed * 2654435761u + 12345u) {}
    unsigned Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<unsigned>(n)) : 0; }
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

// A line of words from x0 to x1 whose letters stand on the row `base`.
void DrawTextLine(TestPage &page, Random &rnd, int x0, int x1, int base, int dpi)
{
    const int h = MillimetresToPixels(2.2, dpi);
    const int w = MillimetresToPixels(1.6, dpi);
    const int gap = MillimetresToPixels(0.5, dpi);
    const int space = MillimetresToPixels(2.0, dpi);
    const int pen = std::max(1, MillimetresToPixels(0.25, dpi));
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

    // The table: a header row and fourteen rows of entries, five columns of varied widths.
    FormPageLayout layout;
    layout.thickness = std::max(1, mm(0.3));
    const double colMM[] = {20, 40, 75, 125, 155, 190};
    for (double c : colMM)
        layout.cols.push_back(mm(c));
    for (int r = 0; r <= 15; ++r)
        layout.rows.push_back(mm(70 + r * (r == 0 ? 0 : 10) + (r > 0 ? 4 : 0)));
    DrawGrid(page, layout.cols, layout.rows, layout.thickness);
    // A double rule under the header row, as forms often draw it.
    page.HLine(layout.cols.front(), layout.cols.back() + layout.thickness - 1,
               layout.rows[1] + layout.thickness + mm(0.4), layout.thickness);

    if (options.text) {
        // Paragraphs above and below the table.
        for (int line = 0; line < 8; ++line)
            DrawTextLine(page, rnd, mm(20), mm(190), mm(20 + line * 5.5), dpi);
        for (int line = 0; line < 14; ++line)
            DrawTextLine(page, rnd, mm(20), mm(190), mm(245 + line * 3.5), dpi);
        // Writing in most cells, kept clear of the rules.
        for (size_t r = 0; r + 1 < layout.rows.size(); ++r)
            for (size_t c = 0; c + 1 < layout.cols.size(); ++c) {
                if (rnd.Below(5) == 0)
                    continue;
                const int x0 = layout.cols[c] + layout.thickness + mm(1.5);
                const int x1 = layout.cols[c + 1] - mm(1.5);
                const int base = layout.rows[r + 1] - mm(2.5);
                DrawTextLine(page, rnd, x0, x1, base, dpi);
            }
    }
    if (pLayout)
        *pLayout = layout;
    return options.slope != 0.0 ? Shear(page, options.slope) : page;
}
