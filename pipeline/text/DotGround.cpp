// The ground's grey is measured as the median of the smoothed cell, since the writing covers
// far less of a cell than its ground does; the new threshold lies halfway between that grey and
// solid ink, so a stroke as wide as the window stays black while the dots between strokes go.
#include "text/DotGround.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
// The smoothing window's side, 0.35 mm: a little wider than the period of a shading's dots
// (0.25 to 0.3 mm at usual screens) and narrower than a printed letter's stroke is long.
constexpr double WINDOW_MM = 0.35;
// A ground is shaded when its median smoothed grey holds at least this share of ink: on white
// paper with writing, most windows hold none at all.
constexpr double MIN_GROUND_INK = 0.08;
// A ground darker than this is solid, not dots: nothing to clean.
constexpr double MAX_GROUND_INK = 0.75;

int WindowPixels(int dpi)
{
    return std::max(3, static_cast<int>(std::lround(WINDOW_MM * dpi / 25.4)));
}

// The ink share of the window (side n, centred) at each pixel, from a summed-area table.
std::vector<float> SmoothedInk(const Bitmap &cell, int n)
{
    const int w = cell.width, h = cell.height;
    std::vector<uint32_t> sums(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
        uint32_t row = 0;
        for (int x = 0; x < w; ++x) {
            row += cell.Get(x, y);
            sums[static_cast<size_t>(y + 1) * (w + 1) + x + 1] =
                sums[static_cast<size_t>(y) * (w + 1) + x + 1] + row;
        }
    }
    std::vector<float> ink(static_cast<size_t>(w) * h);
    const int before = (n - 1) / 2, after = n / 2;
    for (int y = 0; y < h; ++y) {
        const int y0 = std::max(0, y - before), y1 = std::min(h, y + after + 1);
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(0, x - before), x1 = std::min(w, x + after + 1);
            const uint32_t s = sums[static_cast<size_t>(y1) * (w + 1) + x1] -
                               sums[static_cast<size_t>(y0) * (w + 1) + x1] -
                               sums[static_cast<size_t>(y1) * (w + 1) + x0] +
                               sums[static_cast<size_t>(y0) * (w + 1) + x0];
            ink[static_cast<size_t>(y) * w + x] =
                static_cast<float>(s) / static_cast<float>((y1 - y0) * (x1 - x0));
        }
    }
    return ink;
}

float Median(std::vector<float> values)
{
    if (values.empty())
        return 0;
    auto middle = values.begin() + static_cast<ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
} // namespace

bool HasDotGround(const Bitmap &cell, int dpi)
{
    const int n = WindowPixels(dpi);
    if (cell.width < 2 * n || cell.height < 2 * n)
        return false;
    const float ground = Median(SmoothedInk(cell, n));
    return ground >= MIN_GROUND_INK && ground <= MAX_GROUND_INK;
}

Bitmap CleanDotGround(const Bitmap &cell, int dpi)
{
    const std::vector<float> ink = SmoothedInk(cell, WindowPixels(dpi));
    const float threshold = (Median(ink) + 1.0f) / 2;
    Bitmap clean;
    clean.Allocate(cell.width, cell.height);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (ink[static_cast<size_t>(y) * cell.width + x] > threshold)
                clean.Set(x, y);
    return clean;
}
