/*
 * Draws 1-bit test pages by formula: random noise, solid black, stripes, grids, dashes, combs.
 * Each maker creates a page of its final size and then sets or clears pixels, through the page's
 * drawing calls or directly in the row bytes, where the top bit is the leftmost pixel. The broken
 * and staggered grids start from the full grid of MakeCellGridPage and take rule pieces away.
 * MakeHostilePage chooses a maker by name and hands it one size number, which means something
 * different from page to page.
 */
#include "support/HostilePages.h"

#include <cstdint>
#include <cstring>

namespace {
// xorshift64*: fast enough for a hundred million pixels, the same numbers on every platform.
struct Random {
    uint64_t state;
    // A state of zero would stay zero for ever. The seed touches bit 0 and bits 17 to 48, so the
    // constant's top bit stays set whatever the seed.
    explicit Random(unsigned seed) : state(0x9E3779B97F4A7C15ull ^ (uint64_t(seed) << 17 | 1)) {}
    uint64_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // The product is only the output; the state carries on unmultiplied.
        return state * 0x2545F4914F6CDD1Dull;
    }
};
} // namespace

TestPage MakeNoisePage(int width, int height, int nPercent, unsigned seed)
{
    TestPage page(width, height);
    Random rnd(seed);
    // A pixel is black when a 16-bit draw falls below the share; four draws per number.
    const uint32_t nBelow = static_cast<uint32_t>(nPercent) * 65536u / 100u;
    for (int y = 0; y < height; ++y) {
        unsigned char *row = page.data() + static_cast<size_t>(y) * page.bytesPerRow;
        uint64_t bits = 0;
        // Each row starts with a fresh number, so draws left over at the end of a row are dropped:
        // a width of 10 uses three numbers and wastes two draws.
        int nLeft = 0;
        for (int x = 0; x < width; ++x) {
            if (nLeft == 0) {
                bits = rnd.Next();
                nLeft = 4;
            }
            // At 10 percent nBelow is 6553. At 100 it is 65536, above every 16-bit draw, so the
            // page is all black; at 0 no draw is below it.
            if ((bits & 0xFFFFu) < nBelow)
                row[x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
            bits >>= 16;
            --nLeft;
        }
    }
    return page;
}

TestPage MakeBlackPage(int width, int height)
{
    TestPage page(width, height);
    std::memset(page.data(), 0xFF, page.bits.size());
    return page;
}

TestPage MakeStripesPage(int width, int height)
{
    TestPage page(width, height);
    for (int y = 0; y < height; ++y) {
        unsigned char *row = page.data() + static_cast<size_t>(y) * page.bytesPerRow;
        // 0x5F is 01011111: of every 16 columns, column 1 and columns 3 to 7 are black.
        for (int i = 0; i < page.bytesPerRow; ++i)
            row[i] = (i & 1) ? 0x00 : 0x5F;
    }
    return page;
}

TestPage MakeTinyTablesPage(int nAcross, int nDown)
{
    constexpr int kPitch = 150, kCell = 60, kMargin = 20;
    // A table spans 121 pixels of its 150, which leaves 29 white ones before the next. The default
    // 40 x 25 tables make a page of 6040 x 3790.
    TestPage page(2 * kMargin + nAcross * kPitch, 2 * kMargin + nDown * kPitch);
    for (int a = 0; a < nAcross; ++a)
        for (int d = 0; d < nDown; ++d) {
            const int x0 = kMargin + a * kPitch, y0 = kMargin + d * kPitch;
            DrawGrid(page, {x0, x0 + kCell, x0 + 2 * kCell}, {y0, y0 + kCell, y0 + 2 * kCell}, 1);
        }
    return page;
}

TestPage MakeCellGridPage(int nCells, int pitch)
{
    // The extra pixel holds the closing rule: 3 cells at pitch 9 have rules at 0, 9, 18 and 27 on
    // a page of side 28.
    const int side = nCells * pitch + 1;
    TestPage page(side, side);
    for (int i = 0; i <= nCells; ++i) {
        page.HLine(0, side - 1, i * pitch);
        page.VLine(i * pitch, 0, side - 1);
    }
    return page;
}

TestPage MakeBrokenGridPage(int nCells, int pitch, int nPercent, unsigned seed)
{
    TestPage page = MakeCellGridPage(nCells, pitch);
    Random rnd(seed);
    const uint64_t nBelow = static_cast<uint64_t>(nPercent) * 65536u / 100u;
    // Both draws are made for every pair (i, k), cleared or not, so a piece's draw depends on the
    // seed and nCells but not on nPercent: with the same seed, the pieces missing at 5 percent are
    // also missing at 20.
    for (int i = 0; i <= nCells; ++i)
        for (int k = 0; k < nCells; ++k) {
            // The piece of horizontal rule i, and of vertical rule i, between crossings k and k+1.
            if ((rnd.Next() & 0xFFFFu) < nBelow)
                for (int t = k * pitch + 1; t < (k + 1) * pitch; ++t)
                    page.Clear(t, i * pitch);
            // The crossings themselves stay black: at pitch 9, piece 1 clears pixels 10 to 17 and
            // leaves 9 and 18.
            if ((rnd.Next() & 0xFFFFu) < nBelow)
                for (int t = k * pitch + 1; t < (k + 1) * pitch; ++t)
                    page.Clear(i * pitch, t);
        }
    return page;
}

TestPage MakeStaggeredGridPage(int nCells, int pitch)
{
    TestPage page = MakeCellGridPage(nCells, pitch);
    // Column 0 loses its pieces at rules 1, 3, 5, which joins rows 0-1 and 2-3; column 1 loses 2,
    // 4, 6, so its row 0 stands alone and rows 1-2 join. Rules 0 and nCells are not visited, so
    // the frame stays whole.
    for (int c = 0; c < nCells; ++c)
        for (int i = 1; i < nCells; ++i)
            if ((i + c) % 2 == 1) // the rule piece under row i - 1 of column c goes
                for (int t = c * pitch + 1; t < (c + 1) * pitch; ++t)
                    page.Clear(t, i * pitch);
    return page;
}

TestPage MakeDoomedTablesPage(int width, int height, int pitch)
{
    constexpr int kOffset = 10, kStroke = 125, kRule = 48, kClear = 140, kSpecks = 6;
    TestPage page(width, height);
    // A shape is drawn only where its whole clear square of 140 pixels fits on the page.
    for (int gy = kOffset; gy + kClear < height; gy += pitch)
        for (int gx = kOffset; gx + kClear < width; gx += pitch) {
            for (int t = 0; t < kStroke; ++t)
                page.Set(gx + t, gy + t);
            page.HLine(gx, gx + kRule - 1, gy);
        }
    for (int y = 0; y + 2 < height; y += kSpecks)
        for (int x = 0; x + 2 < width; x += kSpecks) {
            // The second modulo is for x below kOffset, where % gives a negative result: x = 0 at
            // pitch 150 becomes 140, just outside the clear square, so the speck is drawn.
            const int dx = ((x - kOffset) % pitch + pitch) % pitch;
            const int dy = ((y - kOffset) % pitch + pitch) % pitch;
            if (dx < kClear && dy < kClear)
                continue;
            page.FillRect(x, y, x + 1, y + 1);
        }
    return page;
}

TestPage MakeCombPage(int nTeeth)
{
    // The 10 spare rows keep the last tooth 11 pixels tall, from row nTeeth to nTeeth + 10. The
    // step at the foot of tooth i ends directly under the foot of tooth i + 1, which stops one row
    // higher, and so joins the two.
    const int nFoot = 2 * nTeeth + 10;
    TestPage page(5 * nTeeth + 10, nFoot + 2);
    for (int i = 0; i <= nTeeth; ++i) {
        page.VLine(5 * i, i, nFoot - i);
        page.HLine(5 * i, 5 * i + 5, nFoot - i);
    }
    return page;
}

TestPage MakeDashedGridPage(int width, int height)
{
    constexpr int kPitch = 20, kOffset = 10, kPeriod = 8, kDash = 2;
    TestPage page(width, height);
    for (int y = kOffset; y < height; y += kPitch)
        for (int x = 0; x < width; ++x)
            if (x % kPeriod < kDash)
                page.Set(x, y);
    for (int x = kOffset; x < width; x += kPitch)
        for (int y = 0; y < height; ++y)
            if (y % kPeriod < kDash)
                page.Set(x, y);
    return page;
}

TestPage MakeStaggeredDashesPage(int width, int height, bool bUpright)
{
    // The dashes start on whole bytes, so that no white gap of a row lies inside one byte (the
    // component pass closes those).
    constexpr int kPairPitch = 10, kLowerRow = 5, kPeriod = 16, kDash = 7, kLowerOffset = 8;
    TestPage page(width, height);
    // Along the rows, or the same pattern with rows and columns swapped.
    const int nAlong = bUpright ? height : width, nAcross = bUpright ? width : height;
    auto dash = [&](int a0, int a1, int c) {
        for (int a = a0; a <= a1; ++a)
            bUpright ? page.Set(c, a) : page.Set(a, c);
    };
    for (int c = 0; c + kLowerRow < nAcross; c += kPairPitch) {
        int a = 0;
        // Stopping two periods short leaves room for the closing stroke. With nAlong = 100 the
        // last pair starts at 64, its lower dash ends at 78, and the stroke stands at 80.
        for (; a + 2 * kPeriod <= nAlong; a += kPeriod) {
            dash(a, a + kDash - 1, c);
            dash(a + kLowerOffset, a + kLowerOffset + kDash - 1, c + kLowerRow);
        }
        for (int k = 0; k <= kLowerRow; ++k)
            dash(a, a, c + k);
    }
    return page;
}

TestPage MakeHostilePage(const std::string &name, int side, unsigned seed)
{
    if (name == "noise1")
        return MakeNoisePage(side, side, 1, seed);
    if (name == "noise10")
        return MakeNoisePage(side, side, 10, seed);
    if (name == "noise50")
        return MakeNoisePage(side, side, 50, seed);
    if (name == "black")
        return MakeBlackPage(side, side);
    if (name == "stripes")
        return MakeStripesPage(side, side);
    if (name == "dashes")
        return MakeDashedGridPage(side, side);
    if (name == "doomed")
        return MakeDoomedTablesPage(side, side);
    // Here side counts teeth, so the page is much larger than side: 1900 teeth give 9510 x 3812
    // pixels.
    if (name == "comb")
        return MakeCombPage(side);
    if (name == "tables")
        return MakeTinyTablesPage();
    if (name == "grid")
        return MakeCellGridPage(side, 9);
    if (name == "broken")
        return MakeBrokenGridPage(side, 9, 20, seed);
    if (name == "zigzag")
        return MakeStaggeredDashesPage(side, side, false);
    if (name == "zigzag-upright")
        return MakeStaggeredDashesPage(side, side, true);
    if (name == "staggered")
        return MakeStaggeredGridPage(side, 23);
    return TestPage(1, 1);
}
