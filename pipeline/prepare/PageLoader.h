// One page of an image file as a 1-bit page: bilevel pages as they are, grey and colour pages
// binarised at the given threshold or, without one, at Otsu's threshold of the page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Bitmap.h"
#include "read/ImageFile.h"

struct LoadedPage {
    Bitmap page;
    double ppmX = 0, ppmY = 0; // pixels per metre stated by the file; 0 when none
    bool bilevel = true;
    int threshold = 0; // for a binarised page: grey below it became black
};

// A grey page of more pixels than this, without a given threshold, is not held for its threshold:
// its histogram is counted, then it is read again.
constexpr uint64_t MAX_HELD_GREY_PIXELS = uint64_t(100) << 20;

// `threshold` 0 asks for Otsu's threshold; a PDF page is rendered at `pdfDpi`; onHeader, when
// given, hears the page's header before any of its rows is kept. Returns an empty string or the
// reason.
std::string LoadPage(const ImageSource &source, ImageFormat format, int page, int threshold,
                     LoadedPage &loaded, int pdfDpi = DEFAULT_PDF_DPI,
                     const std::function<void(const ImageHeader &)> &onHeader = nullptr);

// A page of 8-bit pixels in memory (a caller's array), binarised as a grey page of a file is:
// `channels` samples a pixel (1 grey, 2 grey + alpha, 3 RGB, 4 RGB + alpha, straight alpha),
// pixels back to back within a row, rows `rowStride` bytes apart. The page states no resolution.
// Returns an empty string or the reason (a size the readers would refuse).
std::string LoadPixels(const unsigned char *samples, int width, int height, int channels,
                       long rowStride, int threshold, LoadedPage &loaded);
