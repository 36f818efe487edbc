// libpng reports errors by a long jump back into the encoding function, so that function holds
// no object with a destructor.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include "write/AtomicFile.h"
#include "write/ImageWriters.h"

namespace {
struct Picture {
    int width, height;
    int depth; // 1 (page bits, 1 = black) or 8 (RGB)
    double ppm;
    const unsigned char *rows;
    size_t stride;
    // Else rows come one by one from here (which must neither throw nor allocate).
    const unsigned char *(*row)(void *user, int y) = nullptr;
    void *user = nullptr;
};

struct PngFailure {
    char reason[256];
};

void OnError(png_structp png, png_const_charp message)
{
    auto *failure = static_cast<PngFailure *>(png_get_error_ptr(png));
    std::snprintf(failure->reason, sizeof failure->reason, "cannot encode PNG: %s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// Encodes the picture into the stream, or into `memory` when the stream is null.
int Encode(const Picture *picture, FILE *f, std::vector<unsigned char> *memory, PngFailure *failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnError, OnWarning);
    if (!png) {
        std::snprintf(failure->reason, sizeof failure->reason, "out of memory");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return 0;
    }
    if (f)
        png_init_io(png, f);
    else
        png_set_write_fn(png, memory, AppendToVector, Flush);
    // The overlay is a large picture of few colours, its rows much like the rows above: the one
    // filter "up" writes it in two thirds of the time of libpng's adaptive choice, for a file
    // hardly larger.
    if (picture->depth == 8) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 6);
    }
    png_set_IHDR(png, info, picture->width, picture->height, picture->depth,
                 picture->depth == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (picture->ppm > 0) {
        const auto ppm = static_cast<png_uint_32>(std::lround(picture->ppm));
        png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    if (picture->depth == 1)
        png_set_invert_mono(png); // the page's 1 is black, PNG's 0
    for (int y = 0; y < picture->height; ++y)
        png_write_row(png, picture->row ? picture->row(picture->user, y)
                                        : picture->rows + static_cast<size_t>(y) * picture->stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 1;
}

std::string WritePicture(const std::string &path, const Picture &picture)
{
    AtomicFile file;
    std::string error = file.Open(path);
    if (!error.empty())
        return error;
    PngFailure failure{};
    if (!Encode(&picture, file.Stream(), nullptr, &failure))
        return failure.reason;
    return file.Commit();
}

Picture PageBits(const Bitmap &page, double ppm)
{
    return {page.width, page.height,      1,
            ppm,        page.bits.data(), static_cast<size_t>(page.bytesPerRow)};
}
} // namespace

std::string WritePngPage(const std::string &path, const Bitmap &page, double ppm)
{
    return WritePicture(path, PageBits(page, ppm));
}

std::string EncodePngPage(const Bitmap &page, double ppm, std::vector<unsigned char> &png)
{
    png.clear();
    PngFailure failure{};
    const Picture picture = PageBits(page, ppm);
    return Encode(&picture, nullptr, &png, &failure) ? "" : failure.reason;
}

std::string WritePngRgb(const std::string &path, int width, int height,
                        const std::vector<unsigned char> &rgb, double ppm)
{
    return WritePicture(path, {width, height, 8, ppm, rgb.data(), static_cast<size_t>(width) * 3});
}

std::string WritePngRgbRows(const std::string &path, int width, int height, double ppm,
                            const unsigned char *(*row)(void *user, int y), void *user)
{
    Picture picture{width, height, 8, ppm, nullptr, 0};
    picture.row = row;
    picture.user = user;
    return WritePicture(path, picture);
}
