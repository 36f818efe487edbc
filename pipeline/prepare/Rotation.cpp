// A rotation by a is the product of a horizontal shear by -tan(a / 2), a vertical shear by
// sin(a) and the first shear again. A horizontal shear moves each row sideways by its distance
// from the centre times the factor; a vertical one moves each column up or down, and since the
// shift is constant over a band of neighbouring columns, whole bands are moved at once.
#include "prepare/Rotation.h"

#include <cmath>
#include <cstring>

namespace {
// Eight pixels of a row starting at pixel `pos`; pixels off the row read as white.
unsigned char BitsAt(const unsigned char *row, int bytes, long pos)
{
    const long q = pos >= 0 ? pos / 8 : -((-pos + 7) / 8);
    const int r = static_cast<int>(pos - 8 * q);
    const unsigned hi = q >= 0 && q < bytes ? row[q] : 0;
    const unsigned lo = q + 1 >= 0 && q + 1 < bytes ? row[q + 1] : 0;
    return static_cast<unsigned char>(((hi << 8 | lo) << r) >> 8);
}

// Every row y moves right by round(factor * (y - centre)).
Bitmap ShearRows(const Bitmap &page, double factor)
{
    Bitmap out;
    out.Allocate(page.width, page.height);
    const double centre = (page.height - 1) / 2.0;
    const unsigned char lastMask = page.LastByteMask();
    for (int y = 0; y < page.height; ++y) {
        const long shift = std::lround(factor * (y - centre));
        const unsigned char *src = page.Row(y);
        unsigned char *dst = out.Row(y);
        for (int i = 0; i < page.bytesPerRow; ++i)
            dst[i] = BitsAt(src, page.bytesPerRow, 8L * i - shift);
        dst[page.bytesPerRow - 1] &= lastMask;
    }
    return out;
}

// Every column x moves down by round(factor * (x - centre)), a band of equal shifts at a time.
Bitmap ShearColumns(const Bitmap &page, double factor)
{
    Bitmap out;
    out.Allocate(page.width, page.height);
    const double centre = (page.width - 1) / 2.0;
    int x0 = 0;
    while (x0 < page.width) {
        const long shift = std::lround(factor * (x0 - centre));
        int x1 = x0;
        while (x1 + 1 < page.width && std::lround(factor * (x1 + 1 - centre)) == shift)
            ++x1;
        // Copy columns x0 ... x1 of row y - shift into row y, byte by byte with edge masks.
        const int b0 = x0 / 8, b1 = x1 / 8;
        for (int y = 0; y < page.height; ++y) {
            const long sy = y - shift;
            if (sy < 0 || sy >= page.height)
                continue;
            const unsigned char *src = page.Row(static_cast<int>(sy));
            unsigned char *dst = out.Row(y);
            for (int b = b0; b <= b1; ++b) {
                unsigned mask = 0xFF;
                if (b == b0)
                    mask &= 0xFFu >> (x0 % 8);
                if (b == b1)
                    mask &= 0xFFu << (7 - x1 % 8);
                dst[b] |= static_cast<unsigned char>(src[b] & mask);
            }
        }
        x0 = x1 + 1;
    }
    return out;
}
} // namespace

Bitmap RotatePage(const Bitmap &page, double radians)
{
    const double t = -std::tan(radians / 2);
    return ShearRows(ShearColumns(ShearRows(page, t), std::sin(radians)), t);
}
