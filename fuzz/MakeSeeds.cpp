// Writes the seed corpora of the fuzz targets: a few tiny inputs per target that reach its main
// paths, from which the fuzzer mutates. Usage: make_fuzz_seeds DIR (writes DIR/<target>/...).
// The image files are written with the image libraries directly (the test fixtures), so a
// reader's fault cannot shape its own seeds.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FormInput.h"
#include "cli/ImageFixtures.h"
#include "support/TestPage.h"

using namespace fuzzform;

namespace {
// The output directory, set by main before any seed maker runs. The scratch image files are
// written straight into it.
std::string root;

// Creating the target's directory also creates root when it is missing. The PNG, TIFF and JPEG
// makers rely on this, since their scratch files go into root before their own first Write.
void Write(const std::string &target, const std::string &name, const std::string &bytes)
{
    std::filesystem::create_directories(root + "/" + target);
    fixtures::WriteBytes(root + "/" + target + "/" + name, bytes);
}

// Moves a finished scratch file into the corpus under its seed name. Removing the source keeps it
// out of the output and lets the next seed reuse the same path.
void WriteFile(const std::string &target, const std::string &name, const std::string &from)
{
    Write(target, name, fixtures::ReadBytes(from));
    std::filesystem::remove(from);
}

// ---- the C interface ------------------------------------------------------------------------

struct Op {
    // One drawing operation before packing. x and y keep 16 bits and the other fields 8; their
    // meaning depends on the kind, as Draw reads them.
    int kind, x, y, a, b;
};

// Joins the 26-byte header, the packed operations and the raw bytes. The decoder treats all that
// follows the header as one block, read either as operations or as page bytes according to fill,
// so a caller passes one or the other.
std::string FormSeed(uint8_t wClass, int w, uint8_t hClass, int h, uint8_t rClass, int r,
                     uint8_t fill, FormRect rect, const std::vector<Op> &ops,
                     const std::string &bytes = "")
{
    std::vector<uint8_t> s = EncodeFormHeader(wClass, w, hClass, h, rClass, r, fill, rect);
    for (const Op &op : ops) {
        // The byte order must match Draw: kind, x and y with the low byte first, then a and b. An
        // x of 739 becomes E3 02.
        const uint8_t b[FORM_OP_BYTES] = {static_cast<uint8_t>(op.kind), static_cast<uint8_t>(op.x),
                                          static_cast<uint8_t>(op.x >> 8), static_cast<uint8_t>(op.y),
                                          static_cast<uint8_t>(op.y >> 8), static_cast<uint8_t>(op.a),
                                          static_cast<uint8_t>(op.b)};
        s.insert(s.end(), b, b + FORM_OP_BYTES);
    }
    s.insert(s.end(), bytes.begin(), bytes.end());
    return std::string(s.begin(), s.end());
}

// In the small and medium classes a side is stored as the value minus 1. A grid's a packs three
// numbers: columns minus 1 in the low 3 bits, rule thickness minus 1 in the next 2, rows minus 1
// in the top 3. So 3 + 64 + 8 means 4 columns, 3 rows and rules 2 thick, and a b of 54 gives cells
// of 6 + 54 = 60 pixels.
void FormSeeds()
{
    // PickResolution adds 2952 back: 11811 - 2952 = 8859 is stored, and it decodes to 11811 again.
    const int dpi300 = RES_300_DPI - 2952; // the value of class RES_INSIDE for 300 dpi
    // Rectangle edges are inclusive, so this still asks for one pixel, at (0, 0), which a
    // successful cut-out widens to columns 0 to 7.
    const FormRect none = {0, 0, 0, 0};
    // A 60 x 40 page (small class: 1 + value) with one grid of 3 x 2 cells of 16 pixels.
    Write("form", "small-grid", FormSeed(SIDE_SMALL, 59, SIDE_SMALL, 39, RES_INSIDE, dpi300,
                                         FILL_DRAW, {3, 2, 12, 20}, {{2, 4, 4, 2 + 32, 10}}));
    // A 400 x 300 form at 300 dpi: a 4 x 3 grid of 60-pixel cells with a thicker rule, letters
    // inside the cells and a diagonal stroke in the top-left cell.
    Write("form", "form-300dpi",
          FormSeed(SIDE_MEDIUM, 399, SIDE_MEDIUM, 299, RES_INSIDE, dpi300, FILL_DRAW, none,
                   {{2, 20, 20, 3 + 64 + 8, 54},
                    {0, 20, 80, 160, 2},
                    {3, 30, 100, 6, 10},
                    {3, 100, 160, 8, 12},
                    {3, 200, 40, 4, 14},
                    {4, 22, 22, 128 + 64, 15}}));
    // Two tables apart and a stray rule, at 200 dpi.
    Write("form", "two-tables",
          FormSeed(SIDE_MEDIUM, 499, SIDE_MEDIUM, 399, RES_INSIDE, 7874 - 2952, FILL_DRAW, none,
                   {{2, 10, 10, 2 + 32, 40}, {2, 250, 200, 3 + 64, 30}, {0, 10, 380, 40, 1}}));
    // Slanted rules, 2 rows thick and 720 columns long, held together by two vertical rules:
    // the skew estimate has long strokes to follow.
    Write("form", "skewed",
          FormSeed(SIDE_MEDIUM, 799, SIDE_MEDIUM, 499, RES_INSIDE, dpi300, FILL_DRAW, none,
                   {{4, 20, 40, 129, 180}, {4, 20, 41, 129, 180}, {4, 20, 240, 129, 180},
                    {4, 20, 241, 129, 180}, {4, 20, 440, 127, 180}, {4, 20, 441, 127, 180},
                    {1, 20, 40, 210, 1}, {1, 739, 40, 210, 1}}));
    // A grid over 5% noise, like a poor scan.
    Write("form", "noisy-grid",
          FormSeed(SIDE_MEDIUM, 255, SIDE_MEDIUM, 199, RES_INSIDE, dpi300,
                   FILL_DRAW_ON_NOISE | (13 << 2), none, {{2, 8, 8, 3 + 32, 40}}));
    // Raw page bytes repeated: vertical stripes (0x5F 0x00 rows) and a checked pattern.
    Write("form", "stripes", FormSeed(SIDE_SMALL, 63, SIDE_SMALL, 63, RES_INSIDE, dpi300,
                                      FILL_REPEAT, none, {}, std::string("\x5F\x00", 2)));
    Write("form", "pattern", FormSeed(SIDE_MEDIUM, 127, SIDE_SMALL, 47, RES_INSIDE, 0,
                                      FILL_PAD, none, {}, "\xFF\xFF\x81\x81\xFF\x00\x18\x3C"));
    // The edges of the accepted sizes and resolutions, and beyond them.
    Write("form", "width-10000-low-res",
          FormSeed(SIDE_EDGE, 9, SIDE_SMALL, 3, RES_BELOW, 0, FILL_REPEAT, none, {}, "\xFF\x00"));
    // Entry 10 of SideEdges is 10001, one past the limit. The decoder then leaves the page empty,
    // so the fill byte goes unused.
    Write("form", "width-10001", FormSeed(SIDE_EDGE, 10, SIDE_SMALL, 4, RES_INSIDE, dpi300,
                                          FILL_REPEAT, none, {}, "\xFF"));
    // Value 0 is the first step beyond in both classes: a height of 10001 and a resolution of
    // 47245.
    Write("form", "height-beyond", FormSeed(SIDE_SMALL, 31, SIDE_BEYOND, 0, RES_ABOVE, 0,
                                            FILL_REPEAT, none, {}, "\xFF"));
    // The value is negated, giving a height of -5.
    Write("form", "height-negative", FormSeed(SIDE_SMALL, 31, SIDE_NEGATIVE, 5, RES_INSIDE,
                                              dpi300, FILL_REPEAT, none, {}, "\xFF"));
    // Value 65535 stands for INT_MAX. The page is the grid of small-grid, so only the resolution
    // is out of range.
    Write("form", "res-above", FormSeed(SIDE_SMALL, 59, SIDE_SMALL, 39, RES_ABOVE, 65535,
                                        FILL_DRAW, none, {{2, 4, 4, 2 + 32, 10}}));
    // The same grid at 2952, the bottom of the inside class.
    Write("form", "res-lowest", FormSeed(SIDE_SMALL, 59, SIDE_SMALL, 39, RES_INSIDE, 0,
                                         FILL_DRAW, none, {{2, 4, 4, 2 + 32, 10}}));
}

// ---- image files ----------------------------------------------------------------------------

// A 24 x 16 page with a small ruled grid and a dot.
TestPage SeedPage()
{
    // A width of 24 fills 3 whole bytes, so 1-bit rows need no padding bits. The dot at (5, 4)
    // lies inside the top-left cell.
    TestPage page(24, 16);
    DrawGrid(page, {1, 11, 22}, {1, 8, 14}, 1);
    page.Set(5, 4);
    return page;
}

// Writes the text forms P1, P2 and P3. A maxval of 0 selects P1, which has no maxval line and in
// which 1 is ink; in the other two, low numbers are dark. The P3 triples are fixed, so they suit
// the maxval of 3 that its caller passes.
std::string Plain(const TestPage &page, const char *magic, int maxval)
{
    std::string s = std::string(magic) + "\n# seed\n" + std::to_string(page.width) + " " +
                    std::to_string(page.height) + "\n";
    if (maxval)
        s += std::to_string(maxval) + "\n";
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const bool ink = page.Get(x, y);
            if (!maxval)
                s += ink ? "1" : "0";
            else if (magic[1] == '3')
                s += ink ? "0 0 1 " : "3 3 2 ";
            else
                s += ink ? "0 " : std::to_string(maxval) + " ";
        }
        s += "\n";
    }
    return s;
}

void PnmSeeds()
{
    const TestPage page = SeedPage();
    Write("pnm", "p1", Plain(page, "P1", 0));
    Write("pnm", "p4", fixtures::PbmOf(page));
    Write("pnm", "p2", Plain(page, "P2", 15));
    Write("pnm", "p3", Plain(page, "P3", 3));
    const std::vector<unsigned char> grey = fixtures::GreyOf(page);
    const std::string size = std::to_string(page.width) + " " + std::to_string(page.height);
    Write("pnm", "p5", "P5\n" + size + "\n255\n" + std::string(grey.begin(), grey.end()));
    std::string wide = "P5 " + size + " 65535\n";
    // Writing a byte twice multiplies it by 257, so 255 becomes 65535, the full maxval, and the
    // byte order makes no difference.
    for (unsigned char g : grey)
        wide += std::string(2, static_cast<char>(g));
    Write("pnm", "p5-16bit", wide);
    const std::vector<unsigned char> rgb = fixtures::RgbOf(page);
    Write("pnm", "p6", "P6\n" + size + "\n255\n" + std::string(rgb.begin(), rgb.end()));
}

void PngSeeds()
{
    const TestPage page = SeedPage();
    const std::string scratch = root + "/scratch.png";
    // Writes each image to the scratch file and moves it on success; an image that cannot be
    // written gives no seed.
    auto add = [&](const std::string &name, const fixtures::PngSpec &spec) {
        if (fixtures::WritePng(scratch, spec))
            WriteFile("png", name, scratch);
    };
    fixtures::PngSpec bits = fixtures::PngBits(page);
    bits.ppm = 11811;
    add("bits-300dpi", bits);

    fixtures::PngSpec grey;
    grey.width = page.width;
    grey.height = page.height;
    grey.rows = fixtures::GreyOf(page);
    add("grey", grey);
    // From here on grey is interlaced, so each spec copied from it below has to switch that off.
    grey.interlaced = true;
    add("grey-interlaced", grey);

    fixtures::PngSpec wide = grey;
    wide.interlaced = false;
    wide.depth = 16;
    wide.rows.clear();
    // Each sample is doubled as in the 16-bit PNM seed, giving two bytes per pixel to match the
    // depth.
    for (unsigned char g : grey.rows) {
        wide.rows.push_back(g);
        wide.rows.push_back(g);
    }
    add("grey-16bit", wide);

    fixtures::PngSpec rgba = grey;
    rgba.interlaced = false;
    rgba.colour = PNG_COLOR_TYPE_RGB_ALPHA;
    rgba.rows.clear();
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const unsigned char v = page.Get(x, y) ? 0 : 255;
            // Alpha rises with the column from 0 to 230, so blending over white gives a different
            // result across the page, and ink near the left edge almost vanishes.
            rgba.rows.insert(rgba.rows.end(), {v, v, 200, static_cast<unsigned char>(x * 10)});
        }
    add("rgba", rgba);

    fixtures::PngSpec palette = grey;
    palette.interlaced = false;
    palette.colour = PNG_COLOR_TYPE_PALETTE;
    palette.depth = 4;
    palette.palette = {{255, 255, 255}, {0, 0, 0}, {200, 30, 30}};
    // Two pixels share a byte, so a row takes 12 bytes. Index 0 is white, which makes the zeroed
    // buffer a blank page.
    palette.rows.assign(static_cast<size_t>(page.height) * ((page.width + 1) / 2), 0);
    // The left pixel of a pair sits in the high half of the byte: x = 4 sets 0x10 and x = 5 sets
    // 0x01 in byte 2, both meaning index 1, black.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.Get(x, y))
                palette.rows[y * ((page.width + 1) / 2) + x / 2] |= x % 2 ? 0x01 : 0x10;
    add("palette-4bit", palette);
}

void TiffSeeds()
{
    const TestPage page = SeedPage();
    const std::string scratch = root + "/scratch.tif";
    // Each element of pages becomes one directory of the file, and so one page to the reader.
    auto add = [&](const std::string &name, const std::vector<fixtures::TiffPage> &pages) {
        if (fixtures::WriteTiff(scratch, pages))
            WriteFile("tiff", name, scratch);
    };
    fixtures::TiffPage g4 = fixtures::TiffBits(page, COMPRESSION_CCITTFAX4);
    g4.dpi = 300;
    add("bits-g4", {g4});
    add("bits-g3", {fixtures::TiffBits(page, COMPRESSION_CCITTFAX3)});
    add("bits-packbits", {fixtures::TiffBits(page, COMPRESSION_PACKBITS)});
    fixtures::TiffPage black = fixtures::TiffBits(page, COMPRESSION_LZW);
    // Under this tag a 0 bit is black, so the bits have to be inverted along with it to keep the
    // ink dark.
    black.photometric = PHOTOMETRIC_MINISBLACK;
    for (unsigned char &b : black.rows)
        b = static_cast<unsigned char>(~b);
    // The 16 rows now span four strips, so reading has to cross strip boundaries.
    black.rowsPerStrip = 4;
    add("bits-lzw-minisblack", {black});
    // The two directories differ in compression, so a reader must take the settings of each page
    // from its own tags.
    add("two-pages", {fixtures::TiffBits(page, COMPRESSION_NONE),
                      fixtures::TiffBits(page, COMPRESSION_ADOBE_DEFLATE)});

    fixtures::TiffPage grey;
    grey.width = page.width;
    grey.height = page.height;
    grey.bits = 8;
    grey.photometric = PHOTOMETRIC_MINISBLACK;
    grey.rows = fixtures::GreyOf(page);
    add("grey", {grey});

    fixtures::TiffPage rgba = grey;
    rgba.samples = 4;
    rgba.photometric = PHOTOMETRIC_RGB;
    // Unassociated alpha means that the colours are not premultiplied. Every pixel has alpha 255,
    // so laying the page over white leaves its colours unchanged.
    rgba.extraSamples = EXTRASAMPLE_UNASSALPHA;
    rgba.rows.clear();
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const unsigned char v = page.Get(x, y) ? 0 : 255;
            rgba.rows.insert(rgba.rows.end(), {v, v, v, 255});
        }
    add("rgba", {rgba});

    // Tiles go through the library's RGBA interface.
    TestPage square(32, 32);
    // TIFF tile sides must be multiples of 16, so this 32 x 32 page is exactly four tiles.
    // Position 16, where the second tile begins, also carries a rule in each direction.
    DrawGrid(square, {2, 16, 30}, {2, 16, 30}, 2);
    fixtures::TiffPage tiled = grey;
    tiled.width = tiled.height = 32;
    tiled.rows = fixtures::GreyOf(square);
    tiled.tile = 16;
    add("grey-tiled", {tiled});
}

// JPEG files with the choices the fixture writer does not offer: progressive scans and CMYK.
bool WriteJpegSeed(const std::string &path, const TestPage &page, J_COLOR_SPACE space,
                   bool progressive)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    fixtures::JpegFailure failure;
    cinfo.err = jpeg_std_error(&failure.manager);
    // libjpeg's default error_exit ends the process. With this replacement a failure returns
    // through the setjmp below, and the seed is given up with false.
    failure.manager.error_exit = fixtures::OnJpegFailure;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(f);
        return false;
    }
    const int components = space == JCS_GRAYSCALE ? 1 : space == JCS_RGB ? 3 : 4;
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = page.width;
    cinfo.image_height = page.height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so that is set first. They also reset quality,
    // density and scan layout, so those calls must come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 80, TRUE);
    // Unit 1 is dots per inch. The density travels in the JFIF header, which libjpeg writes for
    // the grey and RGB seeds but not for CMYK.
    cinfo.density_unit = 1;
    cinfo.X_density = cinfo.Y_density = 300;
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(page.width) * components);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        // Low samples are dark in all three colour spaces, as CMYK is written here in its inverted
        // form, where 0 is full ink. The fourth channel, present only in CMYK, therefore drops to
        // 0 for ink.
        for (int x = 0; x < page.width; ++x)
            for (int c = 0; c < components; ++c)
                row[x * components + c] = page.Get(x, cinfo.next_scanline) ? (c == 3 ? 0 : 20) : 240;
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffered bytes may reach the disk only now, so a failed close also counts as a failed seed.
    return std::fclose(f) == 0;
}

void JpegSeeds()
{
    const TestPage page = SeedPage();
    const std::string scratch = root + "/scratch.jpg";
    auto add = [&](const std::string &name, J_COLOR_SPACE space, bool progressive) {
        if (WriteJpegSeed(scratch, page, space, progressive))
            WriteFile("jpeg", name, scratch);
    };
    add("grey", JCS_GRAYSCALE, false);
    add("rgb", JCS_RGB, false);
    add("grey-progressive", JCS_GRAYSCALE, true);
    add("cmyk", JCS_CMYK, false);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
        return 2;
    }
    // Must precede the seed makers, which build all their paths from it.
    root = argv[1];
    FormSeeds();
    PnmSeeds();
    PngSeeds();
    TiffSeeds();
    JpegSeeds();
    return 0;
}
