/*
 * Reads P1 and P4 files into packed rows and writes pages back as P4. Reading checks the magic,
 * then the two sizes, and only then allocates and fills the bits, so a failure in the pixel data
 * leaves the page partly filled. Errors travel as returned text, and the File handle closes the
 * stream on every way out.
 */
#include "PbmFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// The largest page side the library accepts; a larger header is refused before any allocation.
constexpr long MAX_SIDE = 10000;

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Skips white space and comments; returns the next character or EOF.
int SkipSpace(FILE *f)
{
    int c = std::fgetc(f);
    while (c != EOF) {
        if (c == '#') {
            while (c != EOF && c != '\n')
                c = std::fgetc(f);
        } else if (!std::isspace(c)) {
            return c;
        }
        c = std::fgetc(f);
    }
    return c;
}

// Reads a header number; the one white space character after it is consumed.
bool ReadNumber(FILE *f, long &value)
{
    int c = SkipSpace(f);
    if (c == EOF || !std::isdigit(c))
        return false;
    value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        if (value > 1000000000L)
            return false;
        c = std::fgetc(f);
    }
    // No further white space may be skipped here: after the height of a P4 file the next byte is
    // already pixels and may look like a space. End of file passes, and the pixel read then
    // reports the truncation.
    return c == EOF || std::isspace(c);
}
} // namespace

std::string ReadPbm(const std::string &path, PageImage &page)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return path + ": cannot open: " + std::strerror(errno);
    const int c1 = std::fgetc(f.get()), c2 = std::fgetc(f.get());
    if (c1 != 'P' || (c2 != '4' && c2 != '1'))
        return path + ": not a PBM file (P1 or P4)";
    long w = 0, h = 0;
    if (!ReadNumber(f.get(), w) || !ReadNumber(f.get(), h) || w <= 0 || h <= 0)
        return path + ": malformed PBM header";
    // Keeps the int casts below in range and the buffer within 1250 x 10000 bytes.
    if (w > MAX_SIDE || h > MAX_SIDE)
        return path + ": page of " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels is larger than 10000 pixels on a side";
    page.width = static_cast<int>(w);
    page.height = static_cast<int>(h);
    const size_t bpr = (page.width + 7) / 8;
    // Clears any earlier content too; the P1 loop relies on this, as it only sets black pixels.
    page.bits.assign(bpr * page.height, 0);
    if (c2 == '4') {
        if (std::fread(page.bits.data(), 1, page.bits.size(), f.get()) != page.bits.size())
            return path + ": truncated PBM data";
        // The spare bits of each row's last byte are not part of the picture.
        if (page.width % 8) {
            // For width 10 the last byte holds 2 pixels, so the mask is 0xC0.
            const unsigned char keep = static_cast<unsigned char>(0xFF << (8 - page.width % 8));
            for (int y = 0; y < page.height; ++y)
                page.bits[y * bpr + bpr - 1] &= keep;
        }
        return "";
    }
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // P1 pixels are single digits, so they may follow each other without white space.
            const int c = SkipSpace(f.get());
            if (c != '0' && c != '1')
                return path + (c == EOF ? ": truncated PBM data" : ": malformed PBM pixel data");
            if (c == '1')
                page.bits[y * bpr + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    return "";
}

std::string WritePbm(const std::string &path, const PageImage &page)
{
    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return path + ": cannot create: " + std::strerror(errno);
    std::fprintf(f.get(), "P4\n%d %d\n", page.width, page.height);
    if (std::fwrite(page.bits.data(), 1, page.bits.size(), f.get()) != page.bits.size())
        return path + ": write failed";
    // Buffered bytes may reach the disk only now, and the closing fclose has its result ignored,
    // so a late write error must be caught here.
    if (std::fflush(f.get()) != 0)
        return path + ": write failed: " + std::strerror(errno);
    return "";
}
