#include "report/OverlayLegend.h"

#include <algorithm>
#include <string>
#include <vector>

#include "report/OverlayColours.h"
#include "report/PixelFont.h"
#include "report/RuleNames.h"

namespace {
// Sizes in font pixels, multiplied by the legend's scale.
constexpr int SEPARATOR = 1; // the grey line that parts the legend from the page
constexpr int PADDING = 3;   // around the entries
constexpr int SWATCH = GLYPH_HEIGHT;
constexpr int SWATCH_GAP = 2; // between a square and its name
constexpr int ENTRY_GAP = 8;  // between one entry and the next on a line
constexpr int LINE_GAP = 3;
// One font pixel per this many pixels of the picture's width (a page at 300 dpi reduced to a
// quarter gets letters 14 pixels high, the whole page letters 35 pixels high), up to MAX_SCALE,
// so that the legend of a huge page stays a strip of a few tens of rows.
constexpr int WIDTH_PER_SCALE = 500;
constexpr int MAX_SCALE = 8;

const Colour SEPARATOR_COLOUR = {128, 128, 128};
const Colour TEXT = {40, 40, 40};

struct Entry {
    Colour colour;
    std::string name;
};

std::vector<Entry> Entries()
{
    std::vector<Entry> entries;
    for (int rule : {LINE_SINGLE, LINE_DOUBLE, LINE_THICKTHIN, LINE_THINTHICK, LINE_TRIPLE,
                     LINE_DOTTED, LINE_NONE})
        entries.push_back({BorderColour(rule), rule == LINE_NONE ? "added" : RuleName(rule)});
    return entries;
}

int EntryWidth(const Entry &entry)
{
    return SWATCH + SWATCH_GAP + int(entry.name.size()) * GLYPH_ADVANCE - 1;
}

struct Placed {
    int x, line; // in font pixels
};

// Each entry's place when lines are `width` font pixels wide; empty when one does not fit.
std::vector<Placed> LayOut(const std::vector<Entry> &entries, int width)
{
    std::vector<Placed> placed;
    int x = PADDING, line = 0;
    for (const Entry &entry : entries) {
        const int w = EntryWidth(entry);
        if (x > PADDING && x + w > width - PADDING)
            x = PADDING, ++line;
        if (x + w > width - PADDING)
            return {};
        placed.push_back({x, line});
        x += w + ENTRY_GAP;
    }
    return placed;
}
} // namespace

OverlayLegend::OverlayLegend(int width) : width_(width)
{
    const std::vector<Entry> entries = Entries();
    int scale = std::min(MAX_SCALE, 1 + width / WIDTH_PER_SCALE);
    std::vector<Placed> placed;
    for (; scale >= 1 && placed.empty(); --scale)
        placed = LayOut(entries, width / scale);
    if (placed.empty())
        return;
    ++scale; // the loop stepped past the scale that fits
    const int lines = placed.back().line + 1;
    height_ = scale * (SEPARATOR + 2 * PADDING + lines * GLYPH_HEIGHT + (lines - 1) * LINE_GAP);
    rgb_.assign(size_t(width_) * height_ * 3, 255);

    auto fill = [&](int x0, int y0, int w, int h, Colour c) { // in font pixels
        for (int y = y0 * scale; y < (y0 + h) * scale; ++y)
            for (int x = x0 * scale; x < std::min(width_, (x0 + w) * scale); ++x) {
                unsigned char *p = &rgb_[(size_t(y) * width_ + x) * 3];
                p[0] = c.r, p[1] = c.g, p[2] = c.b;
            }
    };
    fill(0, 0, (width_ + scale - 1) / scale, SEPARATOR, SEPARATOR_COLOUR);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int top = SEPARATOR + PADDING + placed[i].line * (GLYPH_HEIGHT + LINE_GAP);
        fill(placed[i].x, top, SWATCH, SWATCH, entries[i].colour);
        int x = placed[i].x + SWATCH + SWATCH_GAP;
        for (char c : entries[i].name) {
            for (int gy = 0; gy < GLYPH_HEIGHT; ++gy)
                for (int gx = 0; gx < GLYPH_WIDTH; ++gx)
                    if (GlyphPixel(c, gx, gy))
                        fill(x + gx, top + gy, 1, 1, TEXT);
            x += GLYPH_ADVANCE;
        }
    }
}
