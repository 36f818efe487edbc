/*
 * Folds rows of 8-bit or 16-bit samples to grey bytes through one template, which brings every
 * sample to 8 bits before the channels are mixed.
 */
#include "read/GreyPixels.h"

namespace {
template <typename Sample, int SHIFT>
void GreyRow(const Sample *s, int channels, int n, unsigned char *grey)
{
    // With SHIFT 8 a 16-bit sample of 0x80FF becomes 0x80, in the 0 to 255 range GreyOfRgb and
    // OverWhite work in.
    auto v = [](Sample x) { return static_cast<unsigned>(x) >> SHIFT; };
    switch (channels) {
    case 1:
        for (int i = 0; i < n; ++i)
            grey[i] = static_cast<unsigned char>(v(s[i]));
        break;
    case 2:
        for (int i = 0; i < n; ++i, s += 2)
            grey[i] = OverWhite(v(s[0]), v(s[1]));
        break;
    case 3:
        for (int i = 0; i < n; ++i, s += 3)
            grey[i] = GreyOfRgb(v(s[0]), v(s[1]), v(s[2]));
        break;
    // Colour is folded to grey first, so alpha is applied once.
    default:
        for (int i = 0; i < n; ++i, s += channels)
            grey[i] = OverWhite(GreyOfRgb(v(s[0]), v(s[1]), v(s[2])), v(s[3]));
        break;
    }
}
} // namespace

void GreyRowOf8BitSamples(const unsigned char *samples, int channels, int n, unsigned char *grey)
{
    GreyRow<unsigned char, 0>(samples, channels, n, grey);
}

void GreyRowOf16BitSamples(const unsigned short *samples, int channels, int n, unsigned char *grey)
{
    GreyRow<unsigned short, 8>(samples, channels, n, grey);
}
