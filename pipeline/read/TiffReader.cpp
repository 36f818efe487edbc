// libtiff's messages go to handlers of the open file, so threads reading different files keep
// their messages apart. A decoder may report damaged data and still return the rows it patched
// up (the fax decoders do), so any error reported while reading fails the page. Sequential strip
// images are read a scanline at a time; everything else (tiles, separate planes, YCbCr, CMYK, odd
// sample sizes) goes through the library's RGBA interface one band of strips or tiles at a time.
#include "read/TiffReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

#include "read/GreyPixels.h"

namespace {
// The largest single block libtiff may allocate for a strip or tile: a corrupt header cannot
// make it reserve more.
constexpr tmsize_t MAX_SINGLE_ALLOCATION = tmsize_t(256) << 20;

struct Messages {
    std::string error; // the first error libtiff reported
};

int OnError(TIFF *, void *user, const char *, const char *format, va_list args)
{
    auto *messages = static_cast<Messages *>(user);
    if (messages->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        messages->error = text;
    }
    return 1; // handled: nothing reaches the process-wide handler
}

int OnWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// Directories beyond this number are not listed: libtiff reads none beyond it either.
constexpr size_t MAX_TIFF_PAGES = size_t(1) << 20;

// The file as libtiff sees it: the source's bytes, through a descriptor or from memory, with the
// header's offset of the first directory replaced when a later page is opened, so that its
// directory reads as the file's first and no directory before it is walked.
struct TiffStream {
    int fd = -1;
    const std::vector<unsigned char> *held = nullptr;
    uint64_t size = 0, at = 0;
    unsigned char head[16] = {}; // laid over the file's first headBytes bytes
    size_t headBytes = 0;

    TiffStream() = default;
    TiffStream(const TiffStream &) = delete;
    TiffStream &operator=(const TiffStream &) = delete;
    ~TiffStream()
    {
        if (fd >= 0)
            close(fd);
    }

    // Up to n bytes from `from`; the number read.
    size_t ReadAt(uint64_t from, unsigned char *out, size_t n) const
    {
        n = static_cast<size_t>(std::min<uint64_t>(n, from < size ? size - from : 0));
        size_t done = 0;
        while (done < n) {
            const uint64_t pos = from + done;
            if (pos < headBytes) {
                const size_t k = std::min<size_t>(headBytes - pos, n - done);
                std::memcpy(out + done, head + pos, k);
                done += k;
            } else if (held) {
                std::memcpy(out + done, held->data() + pos, n - done);
                done = n;
            } else {
                const ssize_t r = pread(fd, out + done, n - done, static_cast<off_t>(pos));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    break;
                done += static_cast<size_t>(r);
            }
        }
        return done;
    }
};

tmsize_t StreamRead(thandle_t handle, void *buffer, tmsize_t n)
{
    auto *s = static_cast<TiffStream *>(handle);
    if (n <= 0)
        return 0;
    const size_t done = s->ReadAt(s->at, static_cast<unsigned char *>(buffer), static_cast<size_t>(n));
    s->at += done;
    return static_cast<tmsize_t>(done);
}

tmsize_t StreamWrite(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t StreamSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *s = static_cast<TiffStream *>(handle);
    // Offsets are unsigned: a step back arrives as its wrapped value and wraps back here.
    s->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? s->at + offset : s->size + offset;
    return s->at;
}

int StreamClose(thandle_t)
{
    return 0; // the descriptor is closed with the stream
}

toff_t StreamSize(thandle_t handle)
{
    return static_cast<TiffStream *>(handle)->size;
}

// Held bytes are handed to libtiff as a mapped file, which spares it copying raw strips; the
// header it has already read by then, through StreamRead.
int StreamMap(thandle_t handle, void **base, toff_t *size)
{
    auto *s = static_cast<TiffStream *>(handle);
    if (!s->held)
        return 0;
    *base = const_cast<unsigned char *>(s->held->data());
    *size = s->size;
    return 1;
}

void StreamUnmap(thandle_t, void *, toff_t) {}

// The byte order and offset width of the file's header.
struct HeaderLayout {
    bool bigEndian = false;
    bool big = false; // BigTIFF: 8-byte offsets
};

bool ReadHeaderLayout(const TiffStream &stream, HeaderLayout &layout)
{
    unsigned char h[4];
    if (stream.ReadAt(0, h, 4) != 4 || (h[0] != 'I' && h[0] != 'M') || h[1] != h[0])
        return false;
    layout.bigEndian = h[0] == 'M';
    layout.big = (layout.bigEndian ? h[3] : h[2]) == 43;
    return true;
}

// An unsigned number of `bytes` bytes at `from`.
bool ReadNumber(const TiffStream &stream, const HeaderLayout &layout, uint64_t from, int bytes,
                uint64_t &value)
{
    unsigned char b[8];
    if (stream.ReadAt(from, b, static_cast<size_t>(bytes)) != static_cast<size_t>(bytes))
        return false;
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(b[layout.bigEndian ? i : bytes - 1 - i])
                 << (8 * (bytes - 1 - i));
    return true;
}

// An open TIFF file of a source; `directory` other than 0 opens the file at that directory.
class TiffFile {
  public:
    TiffFile(const TiffFile &) = delete;
    TiffFile &operator=(const TiffFile &) = delete;
    TiffFile(const ImageSource &source, uint64_t directory, Messages &messages)
    {
        if (source.held) {
            stream_.held = source.held.get();
            stream_.size = source.held->size();
        } else {
            stream_.fd = open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            if (stream_.fd < 0 || fstat(stream_.fd, &st) != 0) {
                messages.error = std::strerror(errno);
                return;
            }
            stream_.size = static_cast<uint64_t>(st.st_size);
        }
        if (directory != 0 && !PointHeaderAt(directory)) {
            messages.error = "not a TIFF header";
            return;
        }
        TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &messages);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, MAX_SINGLE_ALLOCATION);
        tif_.reset(TIFFClientOpenExt(source.path.c_str(), "r", &stream_, StreamRead, StreamWrite,
                                     StreamSeek, StreamClose, StreamSize, StreamMap, StreamUnmap,
                                     options));
        TIFFOpenOptionsFree(options);
    }

    TIFF *get() const { return tif_.get(); }
    const TiffStream &Stream() const { return stream_; }

  private:
    bool PointHeaderAt(uint64_t directory)
    {
        HeaderLayout layout;
        if (!ReadHeaderLayout(stream_, layout))
            return false;
        const size_t at = layout.big ? 8 : 4, bytes = layout.big ? 8 : 4;
        if (stream_.ReadAt(0, stream_.head, at) != at)
            return false;
        for (size_t i = 0; i < bytes; ++i)
            stream_.head[at + i] = static_cast<unsigned char>(
                directory >> (8 * (layout.bigEndian ? bytes - 1 - i : i)));
        stream_.headBytes = at + bytes;
        return true;
    }

    TiffStream stream_; // outlives the handle, which reads through it until closed
    Tiff tif_;
};

std::string Failure(const Messages &messages, const char *what)
{
    return messages.error.empty() ? std::string(what) : std::string(what) + ": " + messages.error;
}

struct PageFields {
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    int alpha = 0; // 0 none, 1 straight, 2 premultiplied (in the sample after the colours)
};

PageFields ReadFields(TIFF *tif)
{
    PageFields f;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &f.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &f.format);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric))
        f.photometric = f.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0)
        f.alpha = extra[0] == EXTRASAMPLE_UNASSALPHA   ? 1
                  : extra[0] == EXTRASAMPLE_ASSOCALPHA ? 2
                                                       : 0;
    if (f.samples <= (f.photometric == PHOTOMETRIC_RGB ? 3 : 1))
        f.alpha = 0;
    return f;
}

void ReadResolution(TIFF *tif, ImageHeader &header)
{
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) || x <= 0 ||
        (unit != RESUNIT_INCH && unit != RESUNIT_CENTIMETER))
        return;
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) || y <= 0)
        y = x;
    const double perMetre = unit == RESUNIT_INCH ? 1 / 0.0254 : 100.0;
    header.ppmX = x * perMetre;
    header.ppmY = y * perMetre;
}

bool IsFax(uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

// Whether the file can hold what the page claims, told before any room is made for the page:
// every strip or tile lies within the file, and a fax-coded strip has at least one bit for each
// of its rows (the shortest code of a row). The fax decoders patch up rows missing from a short
// strip, so without this a file of a few hundred bytes would be read as a page of gigabits.
std::string CheckDataFits(TIFF *tif, const PageFields &f, uint64_t fileSize)
{
    const bool tiled = TIFFIsTiled(tif);
    const char *block = tiled ? "tile" : "strip";
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    uint32_t rowsPerStrip = f.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, std::max<uint32_t>(f.height, 1));
    const uint32_t stripsPerPlane = (f.height + rowsPerStrip - 1) / rowsPerStrip;
    const uint32_t count = TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = TIFFGetStrileOffset(tif, i), bytes = TIFFGetStrileByteCount(tif, i);
        if (at > fileSize || bytes > fileSize - at)
            return "truncated image data (" + std::string(block) + " " + std::to_string(i + 1) +
                   " of " + std::to_string(count) + " ends beyond the end of the file)";
        if (tiled || !IsFax(compression))
            continue;
        const uint32_t first = (i % stripsPerPlane) * rowsPerStrip;
        const uint64_t rows = first < f.height ? std::min(rowsPerStrip, f.height - first) : 0;
        if (bytes * 8 < rows)
            return "truncated image data (strip " + std::to_string(i + 1) + " has " +
                   std::to_string(bytes) + " bytes, too few for its " + std::to_string(rows) +
                   " rows)";
    }
    return "";
}

bool IsBilevel(TIFF *tif, const PageFields &f)
{
    return f.bits == 1 && f.samples == 1 && !TIFFIsTiled(tif) &&
           (f.photometric == PHOTOMETRIC_MINISWHITE || f.photometric == PHOTOMETRIC_MINISBLACK);
}

// Grey, palette and RGB strips of whole-byte samples (palette also of 1, 2 or 4 bits) are read
// a scanline at a time.
bool IsScanlineColour(TIFF *tif, const PageFields &f)
{
    if (TIFFIsTiled(tif) || f.format != SAMPLEFORMAT_UINT ||
        (f.planar != PLANARCONFIG_CONTIG && f.samples > 1))
        return false;
    switch (f.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        return (f.bits == 8 || f.bits == 16) && f.samples >= 1;
    case PHOTOMETRIC_RGB:
        return (f.bits == 8 || f.bits == 16) && f.samples >= 3;
    case PHOTOMETRIC_PALETTE:
        return f.samples == 1 && (f.bits == 1 || f.bits == 2 || f.bits == 4 || f.bits == 8);
    default:
        return false;
    }
}

std::string ReadBilevel(TIFF *tif, const PageFields &f, const Messages &messages, RowSink &sink)
{
    const size_t bytes = (f.width + 7) / 8;
    std::vector<unsigned char> row(std::max<size_t>(bytes, TIFFScanlineSize(tif)));
    const unsigned char lastMask =
        f.width % 8 ? static_cast<unsigned char>(0xFF << (8 - f.width % 8)) : 0xFF;
    for (uint32_t y = 0; y < f.height; ++y) {
        if (TIFFReadScanline(tif, row.data(), y) < 0 || !messages.error.empty())
            return Failure(messages, "corrupt image data");
        if (f.photometric == PHOTOMETRIC_MINISBLACK)
            for (size_t i = 0; i < bytes; ++i)
                row[i] = static_cast<unsigned char>(~row[i]);
        row[bytes - 1] &= lastMask;
        sink.Row(static_cast<int>(y), row.data());
    }
    return "";
}

// One scanline of whole-byte grey or RGB samples (with an alpha sample when there is one) to
// grey; the colour samples beyond alpha are ignored.
void GreyOfSamples(const unsigned char *line, const PageFields &f, unsigned char *eight,
                   unsigned char *grey)
{
    const int colours = f.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const int used = colours + (f.alpha ? 1 : 0);
    for (uint32_t x = 0; x < f.width; ++x)
        for (int c = 0; c < used; ++c) {
            const size_t i = static_cast<size_t>(x) * f.samples + c;
            unsigned v = f.bits == 16 ? reinterpret_cast<const uint16_t *>(line)[i] >> 8 : line[i];
            if (c < colours && f.photometric == PHOTOMETRIC_MINISWHITE)
                v = 255 - v;
            eight[static_cast<size_t>(x) * used + c] = static_cast<unsigned char>(v);
        }
    if (f.alpha == 2) // premultiplied: back to straight colours
        for (uint32_t x = 0; x < f.width; ++x) {
            unsigned char *p = eight + static_cast<size_t>(x) * used;
            const unsigned a = p[colours];
            for (int c = 0; c < colours; ++c)
                p[c] = static_cast<unsigned char>(a ? std::min(255u, p[c] * 255u / a) : 0);
        }
    GreyRowOf8BitSamples(eight, used, static_cast<int>(f.width), grey);
}

std::string ReadScanlineColour(TIFF *tif, const PageFields &f, const Messages &messages,
                               RowSink &sink)
{
    // A header may claim thousands of samples a pixel: a row beyond the strip limit is refused
    // rather than reserved (and a size that overflowed comes back as 0).
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    if (lineBytes <= 0)
        return Failure(messages, "corrupt image data");
    if (lineBytes > MAX_SINGLE_ALLOCATION)
        return "image too large to decode (rows of more than " +
               std::to_string(MAX_SINGLE_ALLOCATION >> 20) + " MB)";
    std::vector<unsigned char> line(lineBytes);
    std::vector<unsigned char> eight(static_cast<size_t>(f.width) * 4);
    std::vector<unsigned char> grey(f.width);
    std::vector<unsigned char> palette;
    if (f.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
            return "palette image without a colour map";
        for (int i = 0; i < 1 << f.bits; ++i)
            palette.push_back(GreyOfRgb(r[i] >> 8, g[i] >> 8, b[i] >> 8));
    }
    for (uint32_t y = 0; y < f.height; ++y) {
        if (TIFFReadScanline(tif, line.data(), y) < 0 || !messages.error.empty())
            return Failure(messages, "corrupt image data");
        if (palette.empty()) {
            GreyOfSamples(line.data(), f, eight.data(), grey.data());
        } else {
            const int perByte = 8 / f.bits, mask = (1 << f.bits) - 1;
            for (uint32_t x = 0; x < f.width; ++x) {
                const int shift = 8 - f.bits * (1 + static_cast<int>(x % perByte));
                grey[x] = palette[(line[x / perByte] >> shift) & mask];
            }
        }
        sink.Row(static_cast<int>(y), grey.data());
    }
    return "";
}

std::string ReadThroughRgba(TIFF *tif, const PageFields &f, const Messages &messages, RowSink &sink)
{
    char reason[1024] = "";
    if (!TIFFRGBAImageOK(tif, reason))
        return std::string("unsupported kind of TIFF image: ") + reason;
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, tif, 0, reason))
        return std::string("unsupported kind of TIFF image: ") + reason;
    image.req_orientation = ORIENTATION_TOPLEFT;
    uint32_t band = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    // A band has at most as many rows as keep its raster within the limit set for libtiff's own
    // blocks: a small file that claims huge strips must not make the reader fill gigabytes.
    const tmsize_t rowBytes = static_cast<tmsize_t>(sizeof(uint32_t)) * f.width;
    const uint32_t maxBand =
        static_cast<uint32_t>(std::max<tmsize_t>(1, MAX_SINGLE_ALLOCATION / rowBytes));
    band = std::clamp<uint32_t>(band, 1, std::min(f.height, maxBand));
    std::vector<uint32_t> raster(static_cast<size_t>(f.width) * band);
    std::vector<unsigned char> grey(f.width);
    std::string error;
    for (uint32_t top = 0; top < f.height && error.empty(); top += band) {
        const uint32_t rows = std::min(band, f.height - top);
        image.row_offset = static_cast<int>(top);
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, raster.data(), f.width, rows) || !messages.error.empty()) {
            error = Failure(messages, "corrupt image data");
            break;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t *p = raster.data() + static_cast<size_t>(r) * f.width;
            // The interface hands out premultiplied colours: laid over white, the paper shows
            // through by 255 - alpha.
            for (uint32_t x = 0; x < f.width; ++x)
                grey[x] = static_cast<unsigned char>(
                    std::min(255u, GreyOfRgb(TIFFGetR(p[x]), TIFFGetG(p[x]), TIFFGetB(p[x])) +
                                       255u - TIFFGetA(p[x])));
            sink.Row(static_cast<int>(top + r), grey.data());
        }
    }
    TIFFRGBAImageEnd(&image);
    return error;
}
} // namespace

std::string ListTiffPages(const ImageSource &source, std::vector<uint64_t> &directories)
{
    Messages messages;
    TiffFile file(source, 0, messages);
    if (!file.get())
        return Failure(messages, "cannot read TIFF file");
    // The chain of directories is walked by their entry counts and next offsets alone, as libtiff
    // counts them, and ends at an offset of 0, one seen before or one that cannot be read.
    const TiffStream &stream = file.Stream();
    HeaderLayout layout;
    if (!ReadHeaderLayout(stream, layout))
        return "cannot read TIFF file";
    const int offsetBytes = layout.big ? 8 : 4, countBytes = layout.big ? 8 : 2;
    const uint64_t entryBytes = layout.big ? 20 : 12;
    uint64_t next = 0, count = 0;
    std::unordered_set<uint64_t> seen;
    directories.clear();
    if (!ReadNumber(stream, layout, layout.big ? 8 : 4, offsetBytes, next))
        return "cannot read TIFF file";
    while (next != 0 && directories.size() < MAX_TIFF_PAGES && seen.insert(next).second) {
        const uint64_t at = next;
        if (!ReadNumber(stream, layout, at, countBytes, count) || count > stream.size ||
            !ReadNumber(stream, layout, at + countBytes + count * entryBytes, offsetBytes, next))
            break;
        directories.push_back(at);
    }
    return directories.empty() ? "TIFF file without pages" : "";
}

std::string CountTiffPages(const ImageSource &source, int &pages)
{
    std::vector<uint64_t> directories;
    const std::string error = ListTiffPages(source, directories);
    pages = static_cast<int>(directories.size());
    return error;
}

std::string ReadTiff(const ImageSource &source, int page, RowSink &sink)
{
    Messages messages;
    const bool listed = source.directories && page >= 0 &&
                        static_cast<size_t>(page) < source.directories->size();
    TiffFile file(source, listed ? (*source.directories)[page] : 0, messages);
    TIFF *tif = file.get();
    if (!tif)
        return Failure(messages, listed && page > 0 ? "cannot read the page's directory"
                                                    : "cannot read TIFF file");
    if (!listed && !TIFFSetDirectory(tif, static_cast<tdir_t>(page)))
        return Failure(messages, "cannot read the page's directory");
    const PageFields f = ReadFields(tif);
    std::string refusal = CheckImageSize(f.width, f.height);
    if (refusal.empty())
        refusal = CheckDataFits(tif, f, file.Stream().size);
    if (!refusal.empty())
        return refusal;
    ImageHeader header;
    header.width = static_cast<int>(f.width);
    header.height = static_cast<int>(f.height);
    ReadResolution(tif, header);
    header.bilevel = IsBilevel(tif, f);
    sink.Begin(header);
    if (header.bilevel)
        return ReadBilevel(tif, f, messages, sink);
    if (IsScanlineColour(tif, f))
        return ReadScanlineColour(tif, f, messages, sink);
    return ReadThroughRgba(tif, f, messages, sink);
}
