// libpng reports errors by a long jump back into the decoding function, so that function holds
// no object with a destructor: its buffers are plain malloc blocks released on both ways out.
#include "read/PngReader.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "read/GreyPixels.h"

namespace {
// An interlaced image must be decoded whole before its first row is complete; beyond this many
// bytes of decoded samples it is refused rather than held in memory.
constexpr size_t MAX_INTERLACED_BYTES = size_t(1) << 30;

struct PngFailure {
    char reason[256];
};

void OnError(png_structp png, png_const_charp message)
{
    auto *failure = static_cast<PngFailure *>(png_get_error_ptr(png));
    std::snprintf(failure->reason, sizeof failure->reason, "corrupt PNG data: %s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromFile(png_structp png, png_bytep data, png_size_t length)
{
    if (std::fread(data, 1, length, static_cast<FILE *>(png_get_io_ptr(png))) != length)
        png_error(png, "the file ends early (truncated)");
}

// Notes the reason when the header's size is refused. Kept out of Decode, which may hold no
// object with a destructor.
bool SizeRefused(png_uint_32 width, png_uint_32 height, PngFailure *failure)
{
    const std::string refusal = CheckImageSize(width, height);
    std::snprintf(failure->reason, sizeof failure->reason, "%s", refusal.c_str());
    return !refusal.empty();
}

// Hands one decoded row to the sink: packed bits with the spare bits cleared, or grey.
void DeliverRow(RowSink &sink, const ImageHeader &header, int channels, png_uint_32 y,
                unsigned char *samples, unsigned char *grey)
{
    if (header.bilevel) {
        if (header.width % 8)
            samples[(header.width - 1) / 8] &=
                static_cast<unsigned char>(0xFF << (8 - header.width % 8));
        sink.Row(static_cast<int>(y), samples);
        return;
    }
    GreyRowOf8BitSamples(samples, channels, header.width, grey);
    sink.Row(static_cast<int>(y), grey);
}

// Decodes the stream into the sink. Returns 1, or 0 with the reason in `failure`.
int Decode(FILE *f, RowSink *sink, PngFailure *failure)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, OnError, OnWarning);
    if (!png) {
        std::snprintf(failure->reason, sizeof failure->reason, "out of memory");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    unsigned char *volatile samples = nullptr; // one row, or the whole interlaced image
    unsigned char *volatile grey = nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(samples);
        std::free(grey);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return 0;
    }
    png_set_read_fn(png, f, ReadFromFile);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (SizeRefused(width, height, failure))
        png_longjmp(png, 1);
    ImageHeader header;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        header.ppmX = resX;
        header.ppmY = resY;
    }
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    header.bilevel = colour == PNG_COLOR_TYPE_GRAY && depth == 1 && !transparent;
    if (header.bilevel) {
        png_set_invert_mono(png); // PNG's 0 is black, the page's 1
    } else {
        if (colour == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (transparent)
            png_set_tRNS_to_alpha(png);
        if (depth == 16)
            png_set_strip_16(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rows = passes > 1 ? height : 1;
    if (passes > 1 && rowBytes * height > MAX_INTERLACED_BYTES) {
        std::snprintf(failure->reason, sizeof failure->reason,
                      "interlaced image too large to decode (%zu MB)", rowBytes * height >> 20);
        png_longjmp(png, 1);
    }
    samples = static_cast<unsigned char *>(std::calloc(rows, rowBytes));
    grey = static_cast<unsigned char *>(std::malloc(width));
    if (!samples || !grey) {
        std::snprintf(failure->reason, sizeof failure->reason, "out of memory");
        png_longjmp(png, 1);
    }
    sink->Begin(header);
    if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, samples, nullptr);
            DeliverRow(*sink, header, channels, y, samples, grey);
        }
    } else {
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, samples + y * rowBytes, nullptr);
        for (png_uint_32 y = 0; y < height; ++y)
            DeliverRow(*sink, header, channels, y, samples + y * rowBytes, grey);
    }
    png_read_end(png, nullptr);
    std::free(samples);
    std::free(grey);
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}
} // namespace

std::string ReadPng(const ImageSource &source, RowSink &sink)
{
    FILE *f = OpenSourceStream(source);
    if (!f)
        return std::string("cannot open: ") + std::strerror(errno);
    PngFailure failure{};
    const int ok = Decode(f, &sink, &failure);
    std::fclose(f);
    return ok ? std::string() : std::string(failure.reason);
}
