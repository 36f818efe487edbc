// Image files for the program's tests, written and read with libpng, libtiff and libjpeg
// directly rather than with the program's own readers and writers, so that a fault shared by a
// reader and a writer cannot hide itself. Header-only: both the program's unit tests and its
// end-to-end tests include it.
#pragma once

#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "support/TestPage.h"

namespace fixtures {

// ---- scratch files --------------------------------------------------------------------------

// A directory of this test process's own under the temporary directory, so that test programs
// run side by side (by ctest -j, or in other build trees) never share a file; removed at exit.
inline const std::string &ScratchDir()
{
    struct Scratch {
        std::string path;
        Scratch()
        {
            path = (std::filesystem::temp_directory_path() /
                    ("ostrane-tests-" + std::to_string(getpid())))
                       .string() +
                   "/";
            std::filesystem::create_directories(path);
        }
        ~Scratch()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Scratch scratch;
    return scratch.path;
}

// ---- pixels ---------------------------------------------------------------------------------

// One grey byte per pixel: 0 for black, 255 for white.
inline std::vector<unsigned char> GreyOf(const TestPage &page)
{
    std::vector<unsigned char> grey(static_cast<size_t>(page.width) * page.height);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            grey[static_cast<size_t>(y) * page.width + x] = page.Get(x, y) ? 0 : 255;
    return grey;
}

// Three bytes per pixel: black pixels dark blue, white ones a pale yellow.
inline std::vector<unsigned char> RgbOf(const TestPage &page)
{
    std::vector<unsigned char> rgb;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const bool ink = page.Get(x, y);
            rgb.push_back(ink ? 20 : 250);
            rgb.push_back(ink ? 30 : 245);
            rgb.push_back(ink ? 90 : 200);
        }
    return rgb;
}

// The page's packed rows with 0 for black (PNG's grey and TIFF's min-is-black convention).
inline std::vector<unsigned char> InvertedBits(const TestPage &page)
{
    std::vector<unsigned char> bits(page.bits);
    for (unsigned char &b : bits)
        b = static_cast<unsigned char>(~b);
    return bits;
}

inline bool SamePixels(const TestPage &a, const unsigned char *bits, int width, int height,
                       int bytesPerRow)
{
    if (a.width != width || a.height != height)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (a.Get(x, y) !=
                ((bits[static_cast<size_t>(y) * bytesPerRow + x / 8] >> (7 - x % 8)) & 1))
                return false;
    return true;
}

// ---- plain files ----------------------------------------------------------------------------

inline bool WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

inline std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string PbmOf(const TestPage &page)
{
    return "P4\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n" +
           std::string(page.bits.begin(), page.bits.end());
}

// ---- PNG ------------------------------------------------------------------------------------

struct PngSpec {
    int width = 0, height = 0;
    int depth = 8;                    // bits per sample
    int colour = PNG_COLOR_TYPE_GRAY; // PNG_COLOR_TYPE_...
    std::vector<unsigned char> rows;  // packed rows as PNG stores them, big-endian samples
    double ppm = 0;                   // pHYs in pixels per metre; 0 for none
    bool interlaced = false;
    std::vector<png_color> palette; // for PNG_COLOR_TYPE_PALETTE
};

inline size_t PngRowBytes(const PngSpec &s)
{
    const int channels = s.colour == PNG_COLOR_TYPE_RGB          ? 3
                         : s.colour == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : s.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                 : 1;
    return (static_cast<size_t>(s.width) * channels * s.depth + 7) / 8;
}

inline bool WritePng(const std::string &path, const PngSpec &s)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colour,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (s.ppm > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(s.ppm + 0.5),
                     static_cast<png_uint_32>(s.ppm + 0.5), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    std::vector<png_bytep> rows(s.height);
    for (int y = 0; y < s.height; ++y)
        rows[y] = const_cast<png_bytep>(s.rows.data()) + y * PngRowBytes(s);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// A PNG of the page: 1-bit grey (0 = black, as PNG has it).
inline PngSpec PngBits(const TestPage &page)
{
    PngSpec s;
    s.width = page.width;
    s.height = page.height;
    s.depth = 1;
    s.rows = InvertedBits(page);
    return s;
}

// A decoded PNG: its header and every row as stored, expanded to bytes per sample for 8-bit
// images (1-bit images keep their packed rows).
struct PngImage {
    int width = 0, height = 0, depth = 0, colour = 0;
    double ppm = 0;
    std::vector<std::vector<unsigned char>> rows;
};

inline bool ReadPng(const std::string &path, PngImage &image)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.depth = png_get_bit_depth(png, info);
    image.colour = png_get_color_type(png, info);
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER)
        image.ppm = rx;
    const size_t rowBytes = png_get_rowbytes(png, info);
    image.rows.assign(image.height, std::vector<unsigned char>(rowBytes));
    for (auto &row : image.rows)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// The black pixels of a 1-bit grey PNG as a page.
inline TestPage PageOfPng(const PngImage &image)
{
    TestPage page(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (!((image.rows[y][x / 8] >> (7 - x % 8)) & 1))
                page.Set(x, y);
    return page;
}

// ---- TIFF -----------------------------------------------------------------------------------

struct TiffPage {
    int width = 0, height = 0;
    int bits = 1, samples = 1;
    int photometric = PHOTOMETRIC_MINISWHITE;
    int compression = COMPRESSION_NONE;
    int extraSamples = -1; // EXTRASAMPLE_... for the sample after the colours; -1 for none
    float dpi = 0;         // 0 for no resolution tags
    int tile = 0;          // tile side (a multiple of 16); 0 for strips
    int rowsPerStrip = 0;  // 0 for the library's default
    std::vector<unsigned char> rows; // packed rows as the tags describe them
};

// A 1-bit TIFF page of the test page: 1 = black with min-is-white.
inline TiffPage TiffBits(const TestPage &page, int compression)
{
    TiffPage p;
    p.width = page.width;
    p.height = page.height;
    p.compression = compression;
    p.rows = page.bits;
    return p;
}

// `mode` as libtiff's: "w" classic in the machine's byte order, "wb" big-endian, "w8" BigTIFF.
inline bool WriteTiff(const std::string &path, const std::vector<TiffPage> &pages,
                      const char *mode = "w")
{
    TIFF *tif = TIFFOpen(path.c_str(), mode);
    if (!tif)
        return false;
    bool ok = true;
    for (const TiffPage &p : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(p.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(p.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (p.extraSamples >= 0) {
            const uint16_t extra = static_cast<uint16_t>(p.extraSamples);
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (p.dpi > 0) {
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.dpi);
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.dpi);
        }
        if (pages.size() > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        const size_t rowBytes = (static_cast<size_t>(p.width) * p.bits * p.samples + 7) / 8;
        if (p.tile) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<uint32_t>(p.tile));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<uint32_t>(p.tile));
            const size_t pixelBytes = p.bits * p.samples / 8;
            std::vector<unsigned char> tile(TIFFTileSize(tif));
            for (int ty = 0; ty < p.height && ok; ty += p.tile)
                for (int tx = 0; tx < p.width && ok; tx += p.tile) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = 0; y < p.tile && ty + y < p.height; ++y)
                        for (int x = 0; x < p.tile && tx + x < p.width; ++x)
                            std::memcpy(&tile[(static_cast<size_t>(y) * p.tile + x) * pixelBytes],
                                        &p.rows[(ty + y) * rowBytes + (tx + x) * pixelBytes],
                                        pixelBytes);
                    ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                         p.rowsPerStrip ? static_cast<uint32_t>(p.rowsPerStrip)
                                        : TIFFDefaultStripSize(tif, 0));
            std::vector<unsigned char> row(rowBytes);
            for (int y = 0; y < p.height && ok; ++y) {
                std::memcpy(row.data(), &p.rows[y * rowBytes], rowBytes);
                ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
            }
        }
        ok = TIFFWriteDirectory(tif) && ok;
    }
    TIFFClose(tif);
    return ok;
}

// Page `index` of a 1-bit TIFF (min-is-white or min-is-black) as a page, with its tags.
struct TiffInfo {
    int compression = 0, photometric = 0;
    float dpi = 0;
};

inline bool ReadTiffBits(const std::string &path, int index, TestPage &page, TiffInfo &info)
{
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return false;
    uint32_t w = 0, h = 0;
    uint16_t bits = 0, compression = 0, photometric = 0;
    bool ok = TIFFSetDirectory(tif, static_cast<tdir_t>(index)) &&
              TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) &&
              TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
              TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) && bits == 1;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &info.dpi);
    info.compression = compression;
    info.photometric = photometric;
    if (ok) {
        page = TestPage(static_cast<int>(w), static_cast<int>(h));
        std::vector<unsigned char> row(TIFFScanlineSize(tif));
        for (uint32_t y = 0; y < h && ok; ++y) {
            ok = TIFFReadScanline(tif, row.data(), y) >= 0;
            for (uint32_t x = 0; x < w; ++x) {
                const bool one = (row[x / 8] >> (7 - x % 8)) & 1;
                if (one == (photometric == PHOTOMETRIC_MINISWHITE))
                    page.Set(static_cast<int>(x), static_cast<int>(y));
            }
        }
    }
    TIFFClose(tif);
    return ok;
}

// ---- JPEG -----------------------------------------------------------------------------------

struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

inline void OnJpegFailure(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegFailure *>(cinfo->err)->jump, 1);
}

// Samples: 1 (grey) or 3 (RGB) bytes a pixel. `dpi` 0 writes a JFIF density of no unit.
// `progressive` writes the encoder's own progression of scans.
inline bool WriteJpeg(const std::string &path, int width, int height, int components,
                      const std::vector<unsigned char> &samples, int dpi, int quality = 95,
                      bool progressive = false)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    JpegFailure failure;
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = OnJpegFailure;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.density_unit = dpi > 0 ? 1 : 0;
    cinfo.X_density = static_cast<UINT16>(dpi > 0 ? dpi : 1);
    cinfo.Y_density = static_cast<UINT16>(dpi > 0 ? dpi : 1);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(
            &samples[static_cast<size_t>(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

} // namespace fixtures
