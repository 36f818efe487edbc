#include "read/ImageFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "read/JpegReader.h"
#include "read/PngReader.h"
#include "read/PnmReader.h"
#include "read/TiffReader.h"

std::string DetectImageFormat(const std::string &path, ImageFormat &format)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return std::string("cannot open: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "is a directory, not an image file";
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::string("cannot open: ") + std::strerror(errno);
    unsigned char m[8] = {};
    const size_t n = std::fread(m, 1, sizeof m, f);
    std::fclose(f);
    if (n == 0)
        return "empty file";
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

std::string CountImagePages(const std::string &path, ImageFormat format, int &pages)
{
    pages = 1;
    if (format == ImageFormat::Pdf)
        return CountPdfPages(path, pages);
    return format == ImageFormat::Tiff ? CountTiffPages(path, pages) : "";
}

std::string ReadImagePage(const std::string &path, ImageFormat format, int page, RowSink &sink,
                          int pdfDpi)
{
    switch (format) {
    case ImageFormat::Pnm:
        return ReadPnm(path, sink);
    case ImageFormat::Png:
        return ReadPng(path, sink);
    case ImageFormat::Tiff:
        return ReadTiff(path, page, sink);
    case ImageFormat::Jpeg:
        return ReadJpeg(path, sink);
    case ImageFormat::Pdf:
        return ReadPdf(path, page, pdfDpi, sink);
    }
    return "unknown format";
}
