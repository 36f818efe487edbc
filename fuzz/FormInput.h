// How a fuzz input becomes a call of the C interface: a fixed header chooses the width, height
// and resolution (each from a class of values: small, any accepted one, the edges, beyond the
// 10000 limit, zero and negative) and how the page is filled; the bytes after it fill the page.
// The seed maker writes its inputs through EncodeFormHeader, so both sides read one layout.
//
//   byte 0      width class          bytes 1-2   width value (little-endian)
//   byte 3      height class         bytes 4-5   height value
//   byte 6      resolution class     bytes 7-8   resolution value
//   byte 9      fill: low 2 bits the mode, the rest the noise density of mode 3
//   bytes 10-25 a rectangle (four little-endian int32) handed to FormCellExtract as it is
//   bytes 26-   the page's bytes (modes 0, 1) or drawing operations (modes 2, 3)
//
// Pages within the limits are kept to FORM_MAX_PIXELS so that one input runs quickly; sizes
// beyond the limits pass unchanged, since the library refuses them before reading the page.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ostrane.h"

namespace fuzzform {

constexpr int FORM_HEADER_BYTES = 26;
constexpr int FORM_MAX_SIDE = 10000;
constexpr long FORM_MAX_PIXELS = 1L << 21;
constexpr int FORM_OP_BYTES = 7;
constexpr int FORM_MAX_OPS = 1024;

enum FillMode { FILL_REPEAT = 0, FILL_PAD = 1, FILL_DRAW = 2, FILL_DRAW_ON_NOISE = 3 };

// Side classes (byte 0 and 3, taken modulo 8).
enum SideClass {
    SIDE_SMALL = 0,    // 1 .. 64
    SIDE_MEDIUM = 3,   // 1 .. 1024
    SIDE_ANY = 4,      // 1 .. 10000
    SIDE_EDGE = 5,     // one of the values of SideEdges
    SIDE_BEYOND = 6,   // 10001 .. 75536
    SIDE_NEGATIVE = 7  // 0 .. -65535
};
// Resolution classes (byte 6, low 2 bits).
enum ResolutionClass {
    RES_BELOW = 0,    // below 2952: 2951 down to -62584, or an edge value
    RES_INSIDE = 1,   // 2952 .. 47244 (also class 2)
    RES_ABOVE = 3     // 47245 and up, or INT_MAX
};
constexpr int RES_300_DPI = 11811;

inline const int *SideEdges()
{
    static const int edges[16] = {0,     -1,    -8,    INT_MIN, 1,     7,     8,       9,
                                  9999,  10000, 10001, 10007,   16384, 65536, INT_MAX, 16};
    return edges;
}

inline int Unsigned16(const uint8_t *p) { return p[0] | p[1] << 8; }

inline int32_t Signed32(const uint8_t *p)
{
    const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

inline int PickSide(uint8_t kind, int value)
{
    switch (kind % 8) {
    case SIDE_MEDIUM: return 1 + value % 1024;
    case SIDE_ANY: return 1 + value % FORM_MAX_SIDE;
    case SIDE_EDGE: return SideEdges()[value % 16];
    case SIDE_BEYOND: return FORM_MAX_SIDE + 1 + value;
    case SIDE_NEGATIVE: return -value;
    default: return 1 + value % 64;
    }
}

inline int PickResolution(uint8_t kind, int value)
{
    switch (kind % 4) {
    case RES_BELOW: {
        static const int edges[4] = {INT_MIN, -1, 0, 1};
        return value >= 65532 ? edges[value - 65532] : 2951 - value;
    }
    case RES_ABOVE: return value == 65535 ? INT_MAX : 47245 + value;
    default: return 2952 + value % (47244 - 2952 + 1);
    }
}

// The null page: a resolution class byte whose upper six bits are all set.
inline bool NullPage(uint8_t kind) { return (kind & 0xFC) == 0xFC; }

struct FormInput {
    int width = 0, height = 0, resolution = 0;
    bool nullPage = false;
    FormRect rect = {0, 0, 0, 0};
    int bytesPerRow = 0;
    std::vector<unsigned char> page; // exactly bytesPerRow * height bytes; empty when refused
};

// A pseudo-random stream for the noise of mode 3, seeded by the input.
struct XorShift {
    uint32_t state;
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

struct Canvas {
    int width, height, bytesPerRow;
    unsigned char *bits;

    void Set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            bits[static_cast<size_t>(y) * bytesPerRow + x / 8] |=
                static_cast<unsigned char>(0x80 >> (x % 8));
    }
    void Fill(int left, int top, int right, int bottom)
    {
        if (left < 0) left = 0;
        if (top < 0) top = 0;
        if (right >= width) right = width - 1;
        if (bottom >= height) bottom = height - 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                Set(x, y);
    }
};

// One drawing operation of 7 bytes: kind, x (2), y (2), two size bytes.
//   0 horizontal rule: length a * width / 255 + 1, thickness 1 + b % 8
//   1 vertical rule, the mirror
//   2 ruled grid of 1 + a % 8 columns by 1 + a / 32 rows, cells of 6 + b % 64 pixels, rules
//     1 + a / 8 % 4 thick: it takes the analysis on to cells and their borders
//   3 filled blob of 1 + a % 48 by 1 + b % 48 pixels, like a letter or a stain
//   4 a stroke from (x, y) over b * 4 columns, sloping by (a - 128) / 64 rows a column
inline void Draw(Canvas &c, const uint8_t *op)
{
    const int x = Unsigned16(op + 1) % c.width, y = Unsigned16(op + 3) % c.height;
    const int a = op[5], b = op[6];
    switch (op[0] % 5) {
    case 0: c.Fill(x, y, x + a * c.width / 255, y + b % 8); break;
    case 1: c.Fill(x, y, x + b % 8, y + a * c.height / 255); break;
    case 2: {
        const int cols = 1 + a % 8, rows = 1 + a / 32, cell = 6 + b % 64, thick = 1 + a / 8 % 4;
        const int right = x + cols * cell, bottom = y + rows * cell;
        for (int r = 0; r <= rows; ++r)
            c.Fill(x, y + r * cell, right + thick - 1, y + r * cell + thick - 1);
        for (int k = 0; k <= cols; ++k)
            c.Fill(x + k * cell, y, x + k * cell + thick - 1, bottom + thick - 1);
        break;
    }
    case 3: c.Fill(x, y, x + a % 48, y + b % 48); break;
    default:
        for (int i = 0; i < b * 4; ++i)
            c.Set(x + i, y + (a - 128) * i / 64);
        break;
    }
}

inline FormInput DecodeFormInput(const uint8_t *data, size_t size)
{
    uint8_t head[FORM_HEADER_BYTES] = {};
    std::memcpy(head, data, size < sizeof head ? size : sizeof head);
    const uint8_t *rest = data + (size < sizeof head ? size : sizeof head);
    const size_t restSize = size - (rest - data);

    FormInput in;
    in.width = PickSide(head[0], Unsigned16(head + 1));
    in.height = PickSide(head[3], Unsigned16(head + 4));
    in.resolution = PickResolution(head[6], Unsigned16(head + 7));
    in.nullPage = NullPage(head[6]);
    in.rect = {Signed32(head + 10), Signed32(head + 14), Signed32(head + 18), Signed32(head + 22)};

    const bool accepted = in.width >= 1 && in.height >= 1 && in.width <= FORM_MAX_SIDE &&
                          in.height <= FORM_MAX_SIDE;
    if (!accepted)
        return in; // refused before the page is read: an empty block shows any read
    if (static_cast<long>(in.width) * in.height > FORM_MAX_PIXELS)
        in.height = static_cast<int>(FORM_MAX_PIXELS / in.width);
    in.bytesPerRow = (in.width + 7) / 8;
    const size_t bytes = static_cast<size_t>(in.bytesPerRow) * in.height;
    in.page.assign(bytes, 0);

    const int mode = head[9] % 4;
    if (mode == FILL_REPEAT || mode == FILL_PAD) {
        if (restSize == 0)
            return in;
        if (mode == FILL_PAD) {
            std::memcpy(in.page.data(), rest, restSize < bytes ? restSize : bytes);
        } else {
            for (size_t i = 0; i < bytes; i += restSize)
                std::memcpy(in.page.data() + i, rest, restSize < bytes - i ? restSize : bytes - i);
        }
        return in;
    }
    Canvas canvas = {in.width, in.height, in.bytesPerRow, in.page.data()};
    if (mode == FILL_DRAW_ON_NOISE) {
        // Density in 1/1024: 0 .. 63 * 4, up to a quarter of the pixels black.
        const uint32_t density = (head[9] >> 2) * 4u;
        XorShift random = {0x9E3779B9u ^ static_cast<uint32_t>(restSize)};
        for (int yy = 0; yy < in.height; ++yy)
            for (int xx = 0; xx < in.width; ++xx)
                if ((random.Next() & 1023) < density)
                    canvas.Set(xx, yy);
    }
    const size_t ops = restSize / FORM_OP_BYTES;
    for (size_t i = 0; i < ops && i < static_cast<size_t>(FORM_MAX_OPS); ++i)
        Draw(canvas, rest + i * FORM_OP_BYTES);
    return in;
}

// The header bytes for a chosen call: the seed maker's side of the layout.
inline std::vector<uint8_t> EncodeFormHeader(uint8_t widthClass, int widthValue,
                                             uint8_t heightClass, int heightValue,
                                             uint8_t resolutionClass, int resolutionValue,
                                             uint8_t fill, FormRect rect)
{
    std::vector<uint8_t> head(FORM_HEADER_BYTES, 0);
    auto put16 = [&](int at, int v) {
        head[at] = static_cast<uint8_t>(v);
        head[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, int32_t v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        for (int i = 0; i < 4; ++i)
            head[at + i] = static_cast<uint8_t>(u >> (8 * i));
    };
    head[0] = widthClass;
    put16(1, widthValue);
    head[3] = heightClass;
    put16(4, heightValue);
    head[6] = resolutionClass;
    put16(7, resolutionValue);
    head[9] = fill;
    put32(10, rect.nLeft);
    put32(14, rect.nTop);
    put32(18, rect.nRight);
    put32(22, rect.nBottom);
    return head;
}

} // namespace fuzzform
