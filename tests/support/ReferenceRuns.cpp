/*
 * Expands each row into one flag per pixel position, closing short gaps on the way, then scans the
 * flags for black stretches.
 */
#include "support/ReferenceRuns.h"

std::vector<std::vector<RunSpan>> RowRunsByRule(const TestPage &page)
{
    std::vector<std::vector<RunSpan>> rows(page.height);
    const int cols = 8 * page.bytesPerRow;
    for (int y = 0; y < page.height; ++y) {
        std::vector<bool> black(cols, false);
        for (int byte = 0; byte < page.bytesPerRow; ++byte) {
            const unsigned b = page.bits[static_cast<size_t>(y) * page.bytesPerRow + byte];
            // Starting afresh in each byte keeps gaps that cross a byte boundary open.
            int last = -1;
            for (int pos = 0; pos < 8; ++pos) {
                if (!((b >> (7 - pos)) & 1u))
                    continue;
                // Byte 0x88 has black at 0 and 4, a gap of 3, and becomes 0..4; 0x84 has a gap of
                // 4 and stays split.
                if (last >= 0 && pos - last - 1 <= 3)
                    for (int g = last + 1; g < pos; ++g)
                        black[8 * byte + g] = true;
                black[8 * byte + pos] = true;
                last = pos;
            }
        }
        for (int x = 0; x < cols; ++x)
            if (black[x]) {
                int e = x;
                while (e + 1 < cols && black[e + 1])
                    ++e;
                rows[y].emplace_back(x, e, y);
                x = e;
            }
    }
    return rows;
}
