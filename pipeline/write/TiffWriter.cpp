// libtiff writes through a duplicate of the temporary file's descriptor, which it closes itself;
// its messages go to handlers of the open file, so threads keep them apart. libtiff seeks back to
// write the directory's offset, so a target that cannot seek (a pipe, a fifo) gets the file
// written to an unnamed scratch file first and copied over whole.
#include <tiffio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "write/AtomicFile.h"
#include "write/ImageWriters.h"
#include "write/ScratchFile.h"

namespace {
int OnError(TIFF *, void *user, const char *, const char *format, va_list args)
{
    auto *reason = static_cast<std::string *>(user);
    if (reason->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        *reason = std::string("cannot encode TIFF: ") + text;
    }
    return 1;
}

int OnWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}
} // namespace

std::string WriteTiffG4(const std::string &path, const Bitmap &page, double ppm)
{
    AtomicFile file;
    std::string error = file.Open(path);
    if (!error.empty())
        return error;
    ScratchFile scratch;
    if (!file.Seekable() && !(scratch = MakeScratchFile()))
        return "cannot create a scratch file for the TIFF";
    const int fd = dup(scratch ? fileno(scratch.get()) : file.Descriptor());
    if (fd < 0)
        return "cannot create: out of file descriptors";
    std::string reason;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &reason);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
    TIFF *tif = TIFFFdOpenExt(fd, path.c_str(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!tif) {
        close(fd);
        return reason.empty() ? "cannot encode TIFF" : reason;
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE); // 1 = black, as the page
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height));
    if (ppm > 0) {
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(ppm * 0.0254));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(ppm * 0.0254));
    }
    std::vector<unsigned char> row(page.bytesPerRow);
    bool ok = true;
    for (int y = 0; y < page.height && ok; ++y) {
        std::copy(page.Row(y), page.Row(y) + page.bytesPerRow, row.begin());
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    ok = TIFFWriteDirectory(tif) && ok;
    TIFFClose(tif);
    if (!ok || !reason.empty())
        return reason.empty() ? "cannot encode TIFF" : reason;
    if (scratch && !CopyScratchFile(scratch, file.Stream()))
        return "write failed";
    return file.Commit();
}
