// Halving pages too large for the library, carrying the erasure back, and turning pages level.
#include <gtest/gtest.h>

#include <cmath>

#include "prepare/PageReduction.h"
#include "prepare/Rotation.h"

namespace {
Bitmap Blank(int w, int h)
{
    Bitmap page;
    page.Allocate(w, h);
    return page;
}

int CountBlack(const Bitmap &page)
{
    int n = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            n += page.Get(x, y);
    return n;
}

TEST(PageReduction, AHalfPixelIsBlackWhenAnyOfItsFourIs)
{
    Bitmap page = Blank(21, 7); // odd sides: the last column and row pair with nothing
    page.Set(1, 1);             // -> (0, 0)
    page.Set(2, 3);             // -> (1, 1)
    page.Set(20, 6);            // -> (10, 3), the odd corner
    page.Set(9, 0);             // -> (4, 0)
    page.Set(8, 1);             // -> (4, 0) as well
    const Bitmap half = HalvePage(page);
    EXPECT_EQ(half.width, 11);
    EXPECT_EQ(half.height, 4);
    EXPECT_TRUE(half.Get(0, 0));
    EXPECT_TRUE(half.Get(1, 1));
    EXPECT_TRUE(half.Get(10, 3));
    EXPECT_TRUE(half.Get(4, 0));
    EXPECT_EQ(CountBlack(half), 4);
    EXPECT_EQ(half.Row(3)[1] & ~half.LastByteMask(), 0);
}

TEST(PageReduction, AOnePixelRuleSurvivesHalving)
{
    Bitmap page = Blank(40, 40);
    for (int x = 0; x < 40; ++x)
        page.Set(x, 17); // an odd row: it pairs with row 16
    for (int y = 0; y < 40; ++y)
        page.Set(31, y);
    const Bitmap half = HalvePage(page);
    for (int x = 0; x < 20; ++x)
        EXPECT_TRUE(half.Get(x, 8)) << x;
    for (int y = 0; y < 20; ++y)
        EXPECT_TRUE(half.Get(15, y)) << y;
}

TEST(PageReduction, HalvesUntilThePageFits)
{
    struct {
        int width, height, factor;
    } cases[] = {{10000, 3, 1}, {10001, 3, 2}, {20000, 3, 2}, {20001, 3, 4}, {3, 40000, 4}};
    for (const auto &c : cases) {
        Bitmap page = Blank(c.width, c.height), reduced;
        EXPECT_EQ(ReduceToFit(page, MAX_ANALYSED_SIDE, reduced), c.factor) << c.width;
        if (c.factor > 1) {
            EXPECT_LE(reduced.width, MAX_ANALYSED_SIDE);
            EXPECT_LE(reduced.height, MAX_ANALYSED_SIDE);
            EXPECT_EQ(reduced.width, (c.width + c.factor - 1) / c.factor);
        } else {
            EXPECT_TRUE(reduced.bits.empty());
        }
    }
}

TEST(PageReduction, ErasureOnTheHalfPageClearsTheBlocksItCameFrom)
{
    Bitmap page = Blank(9, 9);
    for (int x = 0; x < 9; ++x)
        page.Set(x, 4); // a rule, and writing that touches it
    page.Set(3, 5);
    page.Set(7, 1);
    Bitmap half = HalvePage(page);
    Bitmap erased = half;
    for (int x = 0; x < half.width; ++x)
        erased.Clear(x, 2); // the library erased the rule's row of the half page
    EraseReducedPixels(half, erased, 2, page);
    for (int x = 0; x < 9; ++x)
        EXPECT_FALSE(page.Get(x, 4)) << x;
    EXPECT_FALSE(page.Get(3, 5)); // it shared its 2 x 2 block with the rule
    EXPECT_TRUE(page.Get(7, 1));  // untouched elsewhere
}

// The slope of the longest run of black pixels of the page's only rule, fitted over its columns.
double Slope(const Bitmap &page)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
    for (int x = 0; x < page.width; ++x) {
        double ys = 0, count = 0;
        for (int y = 0; y < page.height; ++y)
            if (page.Get(x, y))
                ys += y, ++count;
        if (!count)
            continue;
        const double y = ys / count;
        sx += x, sy += y, sxx += double(x) * x, sxy += x * y, ++n;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

TEST(Rotation, TurnsARuleByTheAngleAndKeepsItsThickness)
{
    Bitmap page = Blank(400, 200);
    for (int x = 50; x < 350; ++x)
        for (int y = 99; y < 102; ++y)
            page.Set(x, y);
    const int before = CountBlack(page);
    for (double degrees : {1.0, -2.5, 0.3}) {
        SCOPED_TRACE(degrees);
        const Bitmap turned = RotatePage(page, degrees * M_PI / 180);
        EXPECT_EQ(turned.width, page.width);
        EXPECT_EQ(turned.height, page.height);
        // A positive angle lowers the right end; shears move pixels, they neither add nor drop
        // any that stay on the page.
        EXPECT_NEAR(Slope(turned), std::tan(degrees * M_PI / 180), 0.002);
        EXPECT_EQ(CountBlack(turned), before);
        const Bitmap back = RotatePage(turned, -degrees * M_PI / 180);
        EXPECT_NEAR(Slope(back), 0, 0.001);
    }
    const Bitmap same = RotatePage(page, 0);
    EXPECT_EQ(same.bits, page.bits);
}

TEST(Rotation, WhatTurnsInIsWhiteAndTheSpareBitsStayClear)
{
    Bitmap page = Blank(45, 45);
    for (auto &b : page.bits)
        b = 0xFF;
    for (int y = 0; y < page.height; ++y)
        page.Row(y)[page.bytesPerRow - 1] &= page.LastByteMask();
    const Bitmap turned = RotatePage(page, 5 * M_PI / 180);
    EXPECT_FALSE(turned.Get(0, 0)); // a corner turns in from outside the page
    EXPECT_TRUE(turned.Get(22, 22));
    for (int y = 0; y < turned.height; ++y)
        EXPECT_EQ(turned.Row(y)[turned.bytesPerRow - 1] & ~turned.LastByteMask(), 0) << y;
}
} // namespace
