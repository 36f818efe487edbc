// The header is magic, width, height and (except for PBM) maxval, separated by white space and
// comments; one white space character ends it. Raw samples wider than 255 take two bytes, most
// significant first. PBM rows arrive as packed bits; the others are turned into grey rows.
#include "read/PnmReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "read/GreyPixels.h"

namespace {
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Skips white space and comments; returns the next character or EOF.
int SkipSpace(FILE *f)
{
    int c = std::getc(f);
    while (c != EOF) {
        if (c == '#') {
            while (c != EOF && c != '\n')
                c = std::getc(f);
        } else if (!std::isspace(c)) {
            return c;
        }
        c = std::getc(f);
    }
    return c;
}

// Reads a decimal number after white space; `end` receives the character that ended it. Fails
// on a missing number or one above the limit.
bool ReadNumber(FILE *f, long limit, long &value, int &end)
{
    int c = SkipSpace(f);
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        if (value > limit)
            return false;
        c = std::getc(f);
    }
    end = c;
    return true;
}

struct Header {
    int kind = 0; // 1 ... 6, from the magic
    long width = 0, height = 0, maxval = 1;
};

std::string ReadHeader(FILE *f, Header &h)
{
    const int c1 = std::getc(f), c2 = std::getc(f);
    if (c1 != 'P' || c2 < '1' || c2 > '6')
        return "not a PBM, PGM or PPM file";
    h.kind = c2 - '0';
    int end = 0;
    // Sizes beyond the limit are read far enough to be named in the refusal.
    if (!ReadNumber(f, 1000000000L, h.width, end) || !std::isspace(end) ||
        !ReadNumber(f, 1000000000L, h.height, end))
        return "malformed header";
    if (h.kind != 1 && h.kind != 4) {
        if (!std::isspace(end) || !ReadNumber(f, 65535, h.maxval, end) || h.maxval < 1)
            return "malformed header (maxval must be 1 to 65535)";
    }
    if (end != EOF && !std::isspace(end))
        return "malformed header";
    if (end == EOF)
        return "truncated pixel data";
    return CheckImageSize(h.width, h.height);
}

// Reads one sample of a plain (ASCII) image; PBM pixels are single digits that need no space
// between them.
bool ReadPlainSample(FILE *f, const Header &h, long &value, std::string &error)
{
    if (h.kind == 1) {
        const int c = SkipSpace(f);
        if (c == '0' || c == '1') {
            value = c - '0';
            return true;
        }
        error = c == EOF ? "truncated pixel data" : "malformed pixel data";
        return false;
    }
    int end = 0;
    if (!ReadNumber(f, h.maxval, value, end) || (end != EOF && !std::isspace(end))) {
        error = std::feof(f) ? "truncated pixel data" : "malformed pixel data (or above maxval)";
        return false;
    }
    return true;
}

// The fewest bytes of pixel data the header's size needs: raw samples have a fixed size, plain
// ones at least a digit each (and, but in PBM, white space between them).
uint64_t LeastDataBytes(const Header &h)
{
    const uint64_t pixels = static_cast<uint64_t>(h.width) * h.height;
    switch (h.kind) {
    case 1:
        return pixels;
    case 4:
        return static_cast<uint64_t>((h.width + 7) / 8) * h.height;
    default: {
        const uint64_t samples = pixels * (h.kind == 3 || h.kind == 6 ? 3 : 1);
        return h.kind >= 5 ? samples * (h.maxval > 255 ? 2 : 1) : 2 * samples - 1;
    }
    }
}

// True when the stream has fewer bytes left than `needed`; a stream whose size cannot be told
// is read on and fails where its data ends.
bool HoldsLess(FILE *f, uint64_t needed)
{
    const long at = std::ftell(f);
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(f);
    if (std::fseek(f, at, SEEK_SET) != 0)
        return false;
    return end >= at && static_cast<uint64_t>(end - at) < needed;
}

// Raw rows are read many at a time (one call per row costs more than the copying), into a buffer
// small enough to stay in the cache.
constexpr size_t RAW_CHUNK_BYTES = size_t(64) << 10;

std::string ReadBitRows(FILE *f, const Header &h, RowSink &sink)
{
    const int w = static_cast<int>(h.width);
    const size_t bytes = (w + 7) / 8;
    const unsigned char lastMask = w % 8 ? static_cast<unsigned char>(0xFF << (8 - w % 8)) : 0xFF;
    if (h.kind == 4) {
        const int chunkRows =
            static_cast<int>(std::clamp<size_t>(RAW_CHUNK_BYTES / bytes, 1, h.height));
        std::vector<unsigned char> chunk(bytes * chunkRows);
        for (int top = 0; top < h.height; top += chunkRows) {
            const int rows = std::min<int>(chunkRows, static_cast<int>(h.height) - top);
            unsigned char *room = sink.RowRoom(top, rows);
            unsigned char *into = room ? room : chunk.data();
            if (std::fread(into, 1, bytes * rows, f) != bytes * rows)
                return "truncated pixel data";
            for (int r = 0; r < rows; ++r) {
                unsigned char *row = into + bytes * r;
                row[bytes - 1] &= lastMask;
                sink.Row(top + r, row);
            }
        }
        return "";
    }
    std::vector<unsigned char> row(bytes);
    for (int y = 0; y < h.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x) {
            long v = 0;
            std::string error;
            if (!ReadPlainSample(f, h, v, error))
                return error;
            if (v)
                row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        row[bytes - 1] &= lastMask;
        sink.Row(y, row.data());
    }
    return "";
}

std::string ReadGreyRows(FILE *f, const Header &h, RowSink &sink)
{
    const int w = static_cast<int>(h.width);
    const int channels = h.kind == 3 || h.kind == 6 ? 3 : 1;
    const size_t samples = static_cast<size_t>(w) * channels;
    const bool wide = h.maxval > 255;
    std::vector<unsigned char> raw(samples * (wide ? 2 : 1));
    std::vector<unsigned char> scaled(samples);
    std::vector<unsigned char> grey(w);
    for (int y = 0; y < h.height; ++y) {
        if (h.kind >= 5) {
            if (std::fread(raw.data(), 1, raw.size(), f) != raw.size())
                return "truncated pixel data";
        }
        for (size_t i = 0; i < samples; ++i) {
            long v = 0;
            if (h.kind >= 5) {
                v = wide ? raw[2 * i] << 8 | raw[2 * i + 1] : raw[i];
                if (v > h.maxval)
                    return "malformed pixel data (sample above maxval)";
            } else {
                std::string error;
                if (!ReadPlainSample(f, h, v, error))
                    return error;
            }
            scaled[i] = static_cast<unsigned char>((v * 255 + h.maxval / 2) / h.maxval);
        }
        GreyRowOf8BitSamples(scaled.data(), channels, w, grey.data());
        sink.Row(y, grey.data());
    }
    return "";
}
} // namespace

std::string ReadPnm(const ImageSource &source, RowSink &sink)
{
    File f(OpenSourceStream(source));
    if (!f)
        return std::string("cannot open: ") + std::strerror(errno);
    Header h;
    const std::string error = ReadHeader(f.get(), h);
    if (!error.empty())
        return error;
    ImageHeader header;
    header.width = static_cast<int>(h.width);
    header.height = static_cast<int>(h.height);
    header.bilevel = h.kind == 1 || h.kind == 4;
    // A header may claim far more than the file holds; that is told before the page is made.
    if (HoldsLess(f.get(), LeastDataBytes(h)))
        return "truncated pixel data";
    sink.Begin(header);
    return header.bilevel ? ReadBitRows(f.get(), h, sink) : ReadGreyRows(f.get(), h, sink);
}
