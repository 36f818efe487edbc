/*
 * Drawing comes down to Set, which drops pixels outside the page, so shapes may overhang the
 * edges. The rules, frames and grids are built from FillRect, while Line places its pixels itself.
 * Get and CountBlack read the same packed bits back.
 */
#include "support/TestPage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The clamps turn a negative size into an empty buffer instead of a huge unsigned one.
TestPage::TestPage(int w, int h)
    : width(w), height(h), bytesPerRow((w + 7) / 8),
      bits(static_cast<size_t>(std::max(h, 0)) * std::max((w + 7) / 8, 0), 0)
{
}

void TestPage::Set(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    // For x = 10 this is byte 1 of the row and mask 0x80 >> 2 = 0x20.
    bits[static_cast<size_t>(y) * bytesPerRow + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
}

void TestPage::Clear(int x, int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    bits[static_cast<size_t>(y) * bytesPerRow + x / 8] &=
        static_cast<unsigned char>(~(0x80 >> (x % 8)));
}

bool TestPage::Get(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    return bits[static_cast<size_t>(y) * bytesPerRow + x / 8] & (0x80 >> (x % 8));
}

void TestPage::FillRect(int left, int top, int right, int bottom)
{
    for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
            Set(x, y);
}

void TestPage::HLine(int x1, int x2, int y, int thickness)
{
    FillRect(x1, y, x2, y + thickness - 1);
}

void TestPage::VLine(int x, int y1, int y2, int thickness)
{
    FillRect(x, y1, x + thickness - 1, y2);
}

void TestPage::FrameRect(int left, int top, int right, int bottom, int thickness)
{
    HLine(left, right, top, thickness);
    // The far rules start inward so the frame stays within its box: bottom 99 with thickness 3
    // covers rows 97..99.
    HLine(left, right, bottom - thickness + 1, thickness);
    VLine(left, top, bottom, thickness);
    VLine(right - thickness + 1, top, bottom, thickness);
}

void TestPage::Line(int x0, int y0, int x1, int y1, int thickness)
{
    // Stepping along the longer axis leaves no holes. From (84, 84) to (378, 278) there are 294
    // steps, and step 147 lands on (231, 181).
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        // With equal end points there are no steps to divide by, and the single point is drawn.
        const double f = steps ? static_cast<double>(i) / steps : 0.0;
        const int x = static_cast<int>(std::lround(x0 + f * (x1 - x0)));
        const int y = static_cast<int>(std::lround(y0 + f * (y1 - y0)));
        for (int k = 0; k < thickness; ++k)
            Set(x, y + k);
    }
}

int TestPage::CountBlack(int left, int top, int right, int bottom) const
{
    int n = 0;
    for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
            n += Get(x, y);
    return n;
}

void DrawGrid(TestPage &page, const std::vector<int> &xs, const std::vector<int> &ys,
              int thickness)
{
    if (xs.empty() || ys.empty())
        return;
    // The far ends include the last rule's thickness, which fills the bottom right corner: a last
    // column of 900 with thickness 3 gives 902. Both lists must ascend, since their first and last
    // entries serve as the extremes.
    const int right = xs.back() + thickness - 1;
    const int bottom = ys.back() + thickness - 1;
    for (int y : ys)
        page.HLine(xs.front(), right, y, thickness);
    for (int x : xs)
        page.VLine(x, ys.front(), bottom, thickness);
}

TestPage MirroredPage(const TestPage &page)
{
    // Moving single pixels keeps the spare bits at the right end of each row when the width is not
    // a multiple of 8.
    TestPage out(page.width, page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.Get(x, y))
                out.Set(page.width - 1 - x, y);
    return out;
}

int PixelsPerMetre(int dpi)
{
    // An inch is 0.0254 m, so 300 dpi gives 11811 and 150 dpi, at 5905.5, rounds up to 5906.
    return static_cast<int>(std::lround(dpi / 0.0254));
}
