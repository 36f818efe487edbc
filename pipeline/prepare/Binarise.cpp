#include "prepare/Binarise.h"

#include <cstring>

int OtsuThreshold(const uint64_t histogram[256])
{
    double total = 0, sum = 0;
    for (int v = 0; v < 256; ++v) {
        total += static_cast<double>(histogram[v]);
        sum += static_cast<double>(v) * static_cast<double>(histogram[v]);
    }
    // Splitting after grey t puts 0 ... t in the dark class. The between-class variance is flat
    // across a gap of the histogram, so the middle of the best plateau is taken.
    double weightDark = 0, sumDark = 0, best = 0;
    int first = -1, last = -1;
    for (int t = 0; t < 255; ++t) {
        weightDark += static_cast<double>(histogram[t]);
        sumDark += static_cast<double>(t) * static_cast<double>(histogram[t]);
        const double weightLight = total - weightDark;
        if (weightDark == 0 || weightLight == 0)
            continue;
        const double diff = sumDark / weightDark - (sum - sumDark) / weightLight;
        const double between = weightDark * weightLight * diff * diff;
        if (between > best * (1 + 1e-12)) {
            best = between;
            first = last = t;
        } else if (first >= 0 && last == t - 1 && between >= best * (1 - 1e-12)) {
            last = t;
        }
    }
    if (first < 0)
        return 128;
    return (first + last) / 2 + 1;
}

void PackGreyRow(const unsigned char *grey, int width, int threshold, unsigned char *bits)
{
    std::memset(bits, 0, (width + 7) / 8);
    for (int x = 0; x < width; ++x)
        if (grey[x] < threshold)
            bits[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
}
