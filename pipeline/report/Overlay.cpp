#include "report/Overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyse/RealCells.h"
#include "report/OverlayColours.h"
#include "report/OverlayLegend.h"
#include "write/ImageWriters.h"

namespace {
// Rows top ... top + rows - 1 of the whole picture; drawing outside them is clipped, so that each
// band is drawn with the same calls as the whole picture would be.
class Band {
  public:
    Band(int width, int rows) : width(width), rows(rows), rgb(size_t(width) * rows * 3) {}

    void Put(int x, int y, Colour c)
    {
        y -= top;
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        unsigned char *p = &rgb[(size_t(y) * width + x) * 3];
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
    bool IsWhite(int x, int y) const
    {
        const unsigned char *p = &rgb[(size_t(y - top) * width + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    void Fill(int x0, int y0, int x1, int y1, Colour c)
    {
        for (int y = std::max(y0, top); y <= std::min(y1, top + height - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x)
                Put(x, y, c);
    }

    int width, rows;
    int top = 0, height = 0; // the rows of the picture in the band now
    std::vector<unsigned char> rgb;
};

// The page's pixels, each output pixel the mean of the source pixels it covers: white paper,
// grey content, blue erased rulings. Picture row Y covers the page rows y with y * H / h == Y.
class PageShading {
  public:
    PageShading(const Bitmap &page, const Bitmap &erased, int W, int H)
        : page_(page), erased_(erased), H_(H), columnOf_(page.width), columnArea_(W, 0), ruling_(W),
          ink_(W)
    {
        for (int x = 0; x < page.width; ++x) {
            columnOf_[x] = static_cast<int>(int64_t(x) * W / page.width);
            ++columnArea_[columnOf_[x]];
        }
    }

    void Draw(Band &band)
    {
        const int h = page_.height, W = band.width;
        for (int Y = band.top; Y < band.top + band.height; ++Y) {
            std::fill(ruling_.begin(), ruling_.end(), 0);
            std::fill(ink_.begin(), ink_.end(), 0);
            int rows = 0;
            for (int y = static_cast<int>((int64_t(Y) * h + H_ - 1) / H_);
                 y < h && int64_t(y) * H_ / h == Y; ++y, ++rows) {
                const unsigned char *p = page_.Row(y), *e = erased_.Row(y);
                for (int i = 0; i < page_.bytesPerRow; ++i) {
                    if (!p[i])
                        continue;
                    for (int bit = 0; bit < 8; ++bit) {
                        const unsigned char m = static_cast<unsigned char>(0x80 >> bit);
                        if (p[i] & m)
                            ++(e[i] & m ? ink_ : ruling_)[columnOf_[8 * i + bit]];
                    }
                }
            }
            for (int X = 0; X < W; ++X) {
                const int area = columnArea_[X] * rows;
                const int white = area - ruling_[X] - ink_[X];
                auto mix = [&](unsigned char a, unsigned char b, unsigned char c) {
                    return static_cast<unsigned char>((ruling_[X] * a + ink_[X] * b + white * c) /
                                                      area);
                };
                band.Put(X, Y,
                         {mix(RULING.r, INK.r, WHITE.r), mix(RULING.g, INK.g, WHITE.g),
                          mix(RULING.b, INK.b, WHITE.b)});
            }
        }
    }

    int Height() const { return H_; }

  private:
    const Bitmap &page_, &erased_;
    int H_;
    std::vector<int> columnOf_, columnArea_, ruling_, ink_;
};

// A thick straight stroke from (x0, y0) to (x1, y1).
void DrawStroke(Band &picture, int x0, int y0, int x1, int y1, int thickness, Colour c)
{
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int s = 0; s <= steps; ++s) {
        const int x = steps ? x0 + (x1 - x0) * s / steps : x0;
        const int y = steps ? y0 + (y1 - y0) * s / steps : y0;
        picture.Fill(x - thickness / 2, y - thickness / 2, x + (thickness - 1) / 2,
                     y + (thickness - 1) / 2, c);
    }
}

// The outline runs one line width inside the cell, so that the blue ruling around it stays in
// view even on a reduced picture.
void DrawCell(Band &picture, const RealCell &cell, double sx, double sy, int thickness)
{
    int l = static_cast<int>(cell.inner.nLeft * sx), t = static_cast<int>(cell.inner.nTop * sy);
    int r = static_cast<int>(cell.inner.nRight * sx);
    int b = static_cast<int>(cell.inner.nBottom * sy);
    if (r - l > 4 * thickness && b - t > 4 * thickness)
        l += thickness, t += thickness, r -= thickness, b -= thickness;
    if (r < l || b < t)
        return;
    if (cell.diagonal) {
        for (int y = std::max(t, picture.top); y <= std::min(b, picture.top + picture.height - 1);
             ++y)
            for (int x = std::max(l, 0); x <= std::min(r, picture.width - 1); ++x)
                if (picture.IsWhite(x, y))
                    picture.Put(x, y, DIAGONAL_TINT);
        DrawStroke(picture, l, t, r, b, thickness, DIAGONAL_STROKE);
    }
    const int k = thickness - 1;
    picture.Fill(l, t, l + k, b, BorderColour(cell.rules[0]));
    picture.Fill(l, t, r, t + k, BorderColour(cell.rules[1]));
    picture.Fill(r - k, t, r, b, BorderColour(cell.rules[2]));
    picture.Fill(l, b - k, r, b, BorderColour(cell.rules[3]));
}

// Rows of the picture drawn at once: a band of a wide page stays a few tens of megabytes.
constexpr int BAND_ROWS = 256;

struct Drawing {
    Band band;
    PageShading shading;
    OverlayLegend legend;
    std::vector<RealCell> cells;
    double sx, sy;
    int thickness;
};

const unsigned char *NextRow(void *user, int y)
{
    auto *d = static_cast<Drawing *>(user);
    Band &band = d->band;
    if (y >= d->shading.Height())
        return d->legend.Row(y - d->shading.Height());
    if (y >= band.top + band.height) {
        band.top = y;
        band.height = std::min(band.rows, d->shading.Height() - y);
        d->shading.Draw(band);
        for (const RealCell &cell : d->cells)
            DrawCell(band, cell, d->sx, d->sy, d->thickness);
    }
    return &band.rgb[size_t(y - band.top) * band.width * 3];
}
} // namespace

std::string WriteOverlay(const std::string &path, const Bitmap &page, const Bitmap &erased,
                         const PageResult &result, double scale)
{
    const int W = std::max(1, static_cast<int>(std::lround(page.width * scale)));
    const int H = std::max(1, static_cast<int>(std::lround(page.height * scale)));
    // Outlines about a sixth of a millimetre thick, as a fine pen would draw them.
    const int thickness = std::max(1, static_cast<int>(std::lround(result.ppm * scale / 5906)));
    Drawing drawing{
        Band(W, std::min(H, BAND_ROWS)), PageShading(page, erased, W, H), OverlayLegend(W), {},
        double(W) / page.width,          double(H) / page.height,         thickness};
    for (const TableResult &table : result.tables)
        for (RealCell &cell : LayOutCells(table).cells)
            drawing.cells.push_back(std::move(cell));
    return WritePngRgbRows(path, W, H + drawing.legend.Height(), result.ppm * scale, NextRow,
                           &drawing);
}
