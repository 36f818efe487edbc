// What the image reader targets share. The program's readers take a path, so each input is
// written to an anonymous in-memory file of this process and read back through its /proc path:
// no file is left behind and parallel runs never meet. The rows go to a sink that checks the
// readers' promises (one header first, a size the header check accepts, rows in order, each
// exactly once, a whole page on success, bilevel rows with their spare bits clear) and reads
// every byte of every row, so that a short row buffer shows up under the sanitizer. A page that
// reads cleanly is then loaded again as the program loads it, binarisation included.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "read/ImageFile.h"
#include "read/ImageHeader.h"
#include "prepare/PageLoader.h"

namespace fuzzreader {

#define READER_CHECK(condition)                                                                \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "reader fuzz: broken promise at line %d: %s\n", __LINE__,    \
                         #condition);                                                          \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// Pages up to this many pixels are loaded through the whole page loader as well.
constexpr uint64_t LOAD_MAX_PIXELS = uint64_t(4) << 20;

// The input as a file: one in-memory file per process, rewritten for each input.
inline const std::string &InputPath(const uint8_t *data, size_t size)
{
    static const int fd = [] {
        const int d = memfd_create("ostrane-fuzz-input", 0);
        READER_CHECK(d >= 0);
        return d;
    }();
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    READER_CHECK(ftruncate(fd, 0) == 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        READER_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
    return path;
}

class CheckingSink : public RowSink {
public:
    void Begin(const ImageHeader &header) override
    {
        READER_CHECK(!begun_);
        READER_CHECK(CheckImageSize(header.width, header.height).empty());
        READER_CHECK(header.ppmX >= 0 && header.ppmY >= 0);
        begun_ = true;
        header_ = header;
    }

    void Row(int y, const unsigned char *data) override
    {
        READER_CHECK(begun_ && y == rows_ && y < header_.height);
        ++rows_;
        const int bytes = header_.bilevel ? (header_.width + 7) / 8 : header_.width;
        unsigned sum = 0;
        for (int i = 0; i < bytes; ++i)
            sum += data[i];
        sum_ = sum;
        if (header_.bilevel && header_.width % 8)
            READER_CHECK((data[bytes - 1] & (0xFF >> (header_.width % 8))) == 0);
    }

    // After the reader returned: a success delivered the whole page.
    void CheckFinished(const std::string &error) const
    {
        if (error.empty())
            READER_CHECK(begun_ && rows_ == header_.height);
    }

    bool Begun() const { return begun_; }
    const ImageHeader &Header() const { return header_; }

private:
    bool begun_ = false;
    int rows_ = 0;
    ImageHeader header_;
    volatile unsigned sum_ = 0;
};

// Loads a page that read cleanly as the program does, at Otsu's threshold or a fixed one, and
// checks the page it gives.
inline void LoadAsProgram(const std::string &path, ImageFormat format, int page,
                          const CheckingSink &read, int threshold)
{
    const ImageHeader &h = read.Header();
    if (static_cast<uint64_t>(h.width) * h.height > LOAD_MAX_PIXELS)
        return;
    LoadedPage loaded;
    const std::string error = LoadPage(path, format, page, threshold, loaded);
    READER_CHECK(error.empty()); // the same file read cleanly a moment ago
    READER_CHECK(loaded.page.width == h.width && loaded.page.height == h.height);
    READER_CHECK(loaded.page.bits.size() ==
                 static_cast<size_t>(loaded.page.bytesPerRow) * loaded.page.height);
    READER_CHECK(loaded.bilevel == h.bilevel);
    const unsigned char spare = static_cast<unsigned char>(~loaded.page.LastByteMask());
    for (int y = 0; y < loaded.page.height; ++y)
        READER_CHECK((loaded.page.Row(y)[loaded.page.bytesPerRow - 1] & spare) == 0);
}

// The threshold for the page loader: Otsu's for most inputs, a fixed one for the others.
inline int ThresholdFor(const uint8_t *data, size_t size)
{
    return size && data[size - 1] % 4 == 0 ? 1 + data[size - 1] % 255 : 0;
}

// One page of a file of the given format: read into the checking sink, then loaded.
inline void ReadOnePage(const std::string &path, ImageFormat format, int page,
                        const uint8_t *data, size_t size)
{
    CheckingSink sink;
    const std::string error = ReadImagePage(path, format, page, sink);
    sink.CheckFinished(error);
    if (error.empty())
        LoadAsProgram(path, format, page, sink, ThresholdFor(data, size));
}

// The target body for a one-page format: the detection runs too, but the reader of the target's
// format reads the file whatever its first bytes say.
inline void FuzzSinglePageFormat(ImageFormat format, const uint8_t *data, size_t size)
{
    const std::string &path = InputPath(data, size);
    ImageFormat detected = format;
    (void)DetectImageFormat(path, detected);
    ReadOnePage(path, format, 0, data, size);
}

} // namespace fuzzreader
