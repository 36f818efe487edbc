/*
 * Tells an image's format from its first bytes and sends page counting and decoding to the reader
 * of that format. Detection comes first, since the other calls take its result. Listing a TIFF
 * stores its directory offsets in the source, which later goes to the reader together with the
 * page number. Failures come back as text, and an empty string means success.
 */
#include "read/ImageFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "read/JpegReader.h"
#include "read/PngReader.h"
#include "read/PnmReader.h"
#include "read/TiffReader.h"

namespace {
// The first bytes of the source, or the reason they cannot be read.
std::string FirstBytes(const ImageSource &source, unsigned char (&m)[8], size_t &n)
{
    // Held bytes are looked at in memory, since the path may then be only a label such as "stdin".
    if (source.held) {
        n = std::min(sizeof m, source.held->size());
        if (n > 0) // an empty vector's data() may be null
            std::memcpy(m, source.held->data(), n);
        return "";
    }
    struct stat st;
    if (stat(source.path.c_str(), &st) != 0)
        return std::string("cannot open: ") + std::strerror(errno);
    // On Linux fopen can open a directory for reading and only the read fails, so this case is
    // told apart beforehand.
    if (S_ISDIR(st.st_mode))
        return "is a directory, not an image file";
    FILE *f = std::fopen(source.path.c_str(), "rb");
    if (!f)
        return std::string("cannot open: ") + std::strerror(errno);
    n = std::fread(m, 1, sizeof m, f);
    std::fclose(f);
    return "";
}
} // namespace

std::string DetectImageFormat(const ImageSource &source, ImageFormat &format)
{
    unsigned char m[8] = {};
    size_t n = 0;
    const std::string error = FirstBytes(source, m, n);
    if (!error.empty())
        return error;
    if (n == 0)
        return "empty file";
    // Each signature is tested only when n covers it, because m is zero beyond n: a three-byte
    // file "II*" would otherwise match the TIFF signature that ends in a zero byte.
    if (n >= 2 && m[0] == 'P' && m[1] >= '1' && m[1] <= '6')
        format = ImageFormat::Pnm;
    else if (n >= 8 && std::memcmp(m, "\x89PNG\r\n\x1a\n", 8) == 0)
        format = ImageFormat::Png;
    else if (n >= 4 && (std::memcmp(m, "II*\0", 4) == 0 || std::memcmp(m, "MM\0*", 4) == 0 ||
                        std::memcmp(m, "II+\0", 4) == 0 || std::memcmp(m, "MM\0+", 4) == 0))
        format = ImageFormat::Tiff;
    else if (n >= 3 && m[0] == 0xFF && m[1] == 0xD8 && m[2] == 0xFF)
        format = ImageFormat::Jpeg;
    else if (n >= 5 && std::memcmp(m, "%PDF-", 5) == 0)
        format = ImageFormat::Pdf;
    else
        return "not an image file of a known format (PBM, PGM, PPM, PNG, TIFF, JPEG or PDF)";
    return "";
}

std::string CountImagePages(const ImageSource &source, ImageFormat format, int &pages)
{
    // Listing may write to the source it is given, so it gets a copy; the held bytes are shared
    // with the copy, not duplicated.
    ImageSource counted = source;
    return ListImagePages(counted, format, pages);
}

std::string ListImagePages(ImageSource &source, ImageFormat format, int &pages)
{
    // One page is the answer for PNM, PNG and JPEG.
    pages = 1;
    if (format == ImageFormat::Pdf)
        return CountPdfPages(source, pages);
    if (format != ImageFormat::Tiff)
        return "";
    // The offsets reach the source only after the whole listing succeeds, so a failure leaves
    // source.directories as it was.
    auto directories = std::make_shared<std::vector<uint64_t>>();
    const std::string error = ListTiffPages(source, *directories);
    if (!error.empty())
        return error;
    pages = static_cast<int>(directories->size());
    source.directories = std::move(directories);
    return "";
}

std::string ReadImagePage(const ImageSource &source, ImageFormat format, int page, RowSink &sink,
                          int pdfDpi)
{
    switch (format) {
    case ImageFormat::Pnm:
        return ReadPnm(source, sink);
    case ImageFormat::Png:
        return ReadPng(source, sink);
    case ImageFormat::Tiff:
        return ReadTiff(source, page, sink);
    case ImageFormat::Jpeg:
        return ReadJpeg(source, sink);
    case ImageFormat::Pdf:
        return ReadPdf(source, page, pdfDpi, sink);
    }
    return "unknown format";
}
