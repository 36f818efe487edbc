// The longest-run test of the solid check, read a word at a time, against a pixel-by-pixel
// reading of the same row: runs inside a word, across word ends, cut by the columns asked for,
// and lengths below, at and above a word.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "shading/PageWords.h"
#include "support/PageRandom.h"

namespace {

// The longest black run of the row within columns x0 .. x1, pixel by pixel.
int LongestRun(const std::vector<unsigned char> &row, int x0, int x1)
{
    int nBest = 0, nRun = 0;
    for (int x = x0; x <= x1; ++x) {
        nRun = (row[x / 8] >> (7 - x % 8)) & 1 ? nRun + 1 : 0;
        nBest = nRun > nBest ? nRun : nBest;
    }
    return nBest;
}

TEST(RowRuns, AWordAtATimeFindsWhatThePixelsHold)
{
    // Rows of 37 bytes (a last word cut short), black at the given share, with long strokes drawn
    // over them at random places; each row asked between random columns for random lengths.
    PageRandom random(11, 2654435761u, 7u);
    const int bpl = 37, nBits = bpl * 8;
    int nFound = 0, nMissed = 0;
    for (int share : {10, 50, 85, 97}) {
        for (int r = 0; r < 300; ++r) {
            std::vector<unsigned char> row(bpl, 0);
            for (int x = 0; x < nBits; ++x)
                if (random.Below(100) < share)
                    row[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
            const int nStrokes = random.Below(3);
            for (int k = 0; k < nStrokes; ++k) {
                const int a = random.Below(nBits), len = 1 + random.Below(150);
                for (int x = a; x < a + len && x < nBits; ++x)
                    row[x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
            }
            int x0 = random.Below(nBits), x1 = random.Below(nBits);
            if (x0 > x1)
                std::swap(x0, x1);
            const int nLongest = LongestRun(row, x0, x1);
            for (int n : {1, 2, 7, 47, 63, 64, 65, 130, nLongest, nLongest + 1}) {
                if (n < 1)
                    continue;
                const bool bHas = HasRowRunOf(row.data(), bpl, x0, x1, n);
                ASSERT_EQ(bHas, nLongest >= n)
                    << "share " << share << " columns " << x0 << ".." << x1 << " length " << n;
                (bHas ? nFound : nMissed) += 1;
            }
        }
    }
    EXPECT_GT(nFound, 0);
    EXPECT_GT(nMissed, 0);
}

} // namespace
