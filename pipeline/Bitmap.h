// A 1-bit page in the library's layout: 1 = black, most significant bit = leftmost pixel,
// (width + 7) / 8 bytes a row, rows back to back, row 0 at the top. The spare low bits of a row's
// last byte are always 0, so whole-byte operations never see pixels outside the page.
#pragma once

#include <cstddef>
#include <vector>

struct Bitmap {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<unsigned char> bits;

    // A white page of w x h pixels.
    void Allocate(int w, int h)
    {
        width = w;
        height = h;
        bytesPerRow = (w + 7) / 8;
        bits.assign(static_cast<size_t>(bytesPerRow) * h, 0);
    }

    unsigned char *Row(int y) { return bits.data() + static_cast<size_t>(y) * bytesPerRow; }
    const unsigned char *Row(int y) const
    {
        return bits.data() + static_cast<size_t>(y) * bytesPerRow;
    }

    bool Get(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void Set(int x, int y) { Row(y)[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7)); }
    void Clear(int x, int y) { Row(y)[x >> 3] &= static_cast<unsigned char>(~(0x80 >> (x & 7))); }

    // The mask of the pixels of a row's last byte that lie on the page.
    unsigned char LastByteMask() const
    {
        return width % 8 ? static_cast<unsigned char>(0xFF << (8 - width % 8)) : 0xFF;
    }
};
