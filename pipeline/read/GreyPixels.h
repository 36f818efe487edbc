// Folding colour and transparency into the grey bytes the binarisation works on (0 = black,
// 255 = white). Every reader uses these, so a page gives the same grey in every format.
#pragma once

// Luma of an 8-bit RGB pixel (weights 0.299, 0.587, 0.114).
inline unsigned char GreyOfRgb(unsigned r, unsigned g, unsigned b)
{
    return static_cast<unsigned char>((r * 19595u + g * 38470u + b * 7471u + 32768u) >> 16);
}

// A grey value with straight (not premultiplied) alpha, laid over white paper.
inline unsigned char OverWhite(unsigned grey, unsigned alpha)
{
    return static_cast<unsigned char>((grey * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// Converts a row of n pixels of 8-bit samples to grey: 1 channel grey, 2 grey + alpha, 3 RGB,
// 4 RGB + alpha (straight alpha).
void GreyRowOf8BitSamples(const unsigned char *samples, int channels, int n, unsigned char *grey);

// The same for 16-bit samples in host byte order; only their high byte counts.
void GreyRowOf16BitSamples(const unsigned short *samples, int channels, int n, unsigned char *grey);
