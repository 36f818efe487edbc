/*
 * Halves 1-bit pages by ORing 2 x 2 blocks until they fit a side limit, and maps pixels erased on
 * the reduced page back to full size. EraseReducedPixels needs the factor ReduceToFit returned to
 * find each pixel's block.
 */
#include "prepare/PageReduction.h"

#include <algorithm>
#include <cstring>

namespace {
// For a byte of 8 pixels, the 4 pixels of its pairs ORed: bit i of the result (from the top) is
// set when pixel 2i or 2i + 1 is.
struct PairTable {
    unsigned char v[256];
    PairTable()
    {
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            // 0x90 (pixels 0 and 3) sets pairs 0 and 1, giving 0xC.
            for (int i = 0; i < 4; ++i)
                if (b & (0xC0 >> (2 * i)))
                    r |= 0x8 >> i;
            v[b] = static_cast<unsigned char>(r);
        }
    }
};
const PairTable PAIRS;
} // namespace

Bitmap HalvePage(const Bitmap &page)
{
    Bitmap half;
    half.Allocate((page.width + 1) / 2, (page.height + 1) / 2);
    // The extra zero byte serves an odd byte count: a row 8 wide has 1 byte, yet its half row
    // reads both[0] and both[1].
    std::vector<unsigned char> both(page.bytesPerRow + 1, 0);
    for (int y = 0; y < half.height; ++y) {
        const unsigned char *a = page.Row(2 * y);
        // The last row of an odd height has no partner and is paired with itself.
        const unsigned char *b = 2 * y + 1 < page.height ? page.Row(2 * y + 1) : a;
        for (int i = 0; i < page.bytesPerRow; ++i)
            both[i] = a[i] | b[i];
        unsigned char *out = half.Row(y);
        for (int i = 0; i < half.bytesPerRow; ++i)
            out[i] =
                static_cast<unsigned char>(PAIRS.v[both[2 * i]] << 4 | PAIRS.v[both[2 * i + 1]]);
        // Source spare bits are 0, so the half row's spare bits are 0 as well.
    }
    return half;
}

int ReduceToFit(const Bitmap &page, int maxSide, Bitmap &reduced)
{
    int factor = 1;
    const Bitmap *current = &page;
    while (current->width > maxSide || current->height > maxSide) {
        // HalvePage fills a bitmap of its own, so `current` may already be `reduced` here. With
        // maxSide 10000, a side of 25000 goes to 12500, then 6250: factor 4.
        reduced = HalvePage(*current);
        current = &reduced;
        factor *= 2;
    }
    return factor;
}

void EraseReducedPixels(const Bitmap &before, const Bitmap &after, int factor, Bitmap &page)
{
    for (int y = 0; y < before.height; ++y) {
        const unsigned char *b = before.Row(y), *a = after.Row(y);
        for (int i = 0; i < before.bytesPerRow; ++i) {
            const unsigned char erased = b[i] & static_cast<unsigned char>(~a[i]);
            if (!erased)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (!(erased & (0x80 >> bit)))
                    continue;
                const int x0 = (8 * i + bit) * factor, y0 = y * factor;
                // Halving rounds up, so the last block can pass the edge: width 5 halves to 3, and
                // pixel 2 would cover columns 4 and 5, where 5 is outside.
                const int x1 = std::min(x0 + factor, page.width);
                const int y1 = std::min(y0 + factor, page.height);
                for (int yy = y0; yy < y1; ++yy)
                    for (int xx = x0; xx < x1; ++xx)
                        page.Clear(xx, yy);
            }
        }
    }
}
