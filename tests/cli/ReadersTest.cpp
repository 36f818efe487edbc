// The image readers: every format and kind of page comes out as the same 1-bit page, with the
// resolution the file states.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "read/ImageFile.h"
#include "read/PagePlan.h"
#include "prepare/PageLoader.h"
#include "cli/ImageFixtures.h"

namespace {
using namespace fixtures;

// An odd-sized page with a fine pattern (so every bit position and the spare bits of each
// row's last byte are exercised) and a solid block.
TestPage PatternPage()
{
    // The width of 37 leaves 3 spare bits in the fifth byte of each row. The formula picks the
    // pixels whose x and y leave the same remainder by 5, for example (1, 1) with 7 + 13 = 20 and
    // (6, 1) with 42 + 13 = 55, so the ink moves one pixel to the right from row to row.
    TestPage page(37, 23);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if ((x * 7 + y * 13) % 5 == 0)
                page.Set(x, y);
    page.FillRect(20, 5, 33, 12);
    page.Set(36, 22); // the last pixel of the last row
    return page;
}

// Writes the page as text: kind 1 is bits, 2 grey and 3 colour. In kind 1 a 1 is ink, while in the
// other two a low number is dark. Kind 1 also has no maximum value in its header, so a 255 there
// would be taken for pixels.
std::string Plain(const TestPage &page, int kind)
{
    // The comment line makes the reader skip text between the magic number and the sizes.
    std::string text = "P" + std::to_string(kind) + "\n# comment\n" + std::to_string(page.width) +
                       " " + std::to_string(page.height) + "\n" + (kind == 1 ? "" : "255\n");
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const bool ink = page.Get(x, y);
            if (kind == 1)
                text += ink ? "1" : "0"; // plain PBM needs no space between pixels
            else if (kind == 2)
                text += ink ? "0 " : "255 ";
            else
                text += ink ? "10 20 30 " : "250 250 250 ";
        }
        text += "\n";
    }
    return text;
}

// The binary kinds: 5 has one sample per pixel, 6 has three, all equal here. A maximum above 255
// makes each sample two bytes, high byte first, as the format asks.
std::string Raw(const TestPage &page, int kind, int maxval)
{
    std::string text = "P" + std::to_string(kind) + "\n" + std::to_string(page.width) + " " +
                       std::to_string(page.height) + "\n" + std::to_string(maxval) + "\n";
    const int channels = kind == 6 ? 3 : 1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            for (int c = 0; c < channels; ++c) {
                // Ink is dark but not zero: 255 / 20 gives 12, and 65535 / 20 gives 3276, written
                // as the bytes 0x0C and 0xCC. Paper is the maximum itself.
                const int v = page.Get(x, y) ? maxval / 20 : maxval;
                if (maxval > 255)
                    text += static_cast<char>(v >> 8);
                text += static_cast<char>(v & 0xFF);
            }
    return text;
}

PngSpec PngGrey(const TestPage &page, int depth)
{
    PngSpec s;
    s.width = page.width;
    s.height = page.height;
    s.depth = depth;
    for (unsigned char g : GreyOf(page)) {
        // At 16 bits the grey is stored twice, so 0x80 becomes 0x8080, which is the grey times
        // 257. That maps 0 to 0 and 255 to 65535, and with both bytes equal their order cannot
        // matter.
        if (depth == 16)
            s.rows.push_back(g);
        s.rows.push_back(g);
    }
    return s;
}

PngSpec PngRgb(const TestPage &page, bool alpha)
{
    PngSpec s;
    s.width = page.width;
    s.height = page.height;
    s.colour = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    const std::vector<unsigned char> rgb = RgbOf(page);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // Red alone tells ink from paper here, so RgbOf must keep the red of ink below 128 and
        // that of paper at 128 or more.
        const bool ink = rgb[i] < 128;
        if (alpha) {
            // Transparent paper stored as black: it must come out white, laid over paper.
            const unsigned char a = ink ? 255 : 0;
            // A mask of 255 keeps the colour of ink and a mask of 0 wipes that of paper, so a
            // reader that dropped alpha would see dark paper under dark ink.
            s.rows.insert(s.rows.end(), {static_cast<unsigned char>(rgb[i] & a),
                                         static_cast<unsigned char>(rgb[i + 1] & a),
                                         static_cast<unsigned char>(rgb[i + 2] & a), a});
        } else {
            s.rows.insert(s.rows.end(), rgb.begin() + i, rgb.begin() + i + 3);
        }
    }
    return s;
}

// Packs palette indexes into bytes, leftmost pixel in the high bits. Each row is rounded up to
// whole bytes: 37 pixels take 5 bytes at 1 bit and 19 at 4 bits.
PngSpec PngPalette(const TestPage &page, int depth)
{
    PngSpec s;
    s.width = page.width;
    s.height = page.height;
    s.depth = depth;
    s.colour = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{240, 240, 255}, {0, 0, 120}}; // index 1 is ink
    const size_t rowBytes = (page.width * depth + 7) / 8;
    s.rows.assign(rowBytes * page.height, 0);
    // Paper is index 0 and already there from the zero fill, so only ink is written. The shift
    // puts the 1 in the lowest bit of the pixel's field: at 4 bits, x = 0 shifts by 4 and x = 1 by
    // 0; at 1 bit, x = 10 lands in byte 1 shifted by 5. This needs a depth that divides 8, or a
    // pixel would straddle two bytes.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.Get(x, y))
                s.rows[y * rowBytes + x * depth / 8] |=
                    static_cast<unsigned char>(1 << (8 - depth - (x * depth) % 8));
    return s;
}

TiffPage TiffGrey(const TestPage &page, int bits, int compression)
{
    TiffPage p;
    p.width = page.width;
    p.height = page.height;
    p.bits = bits;
    p.photometric = PHOTOMETRIC_MINISBLACK;
    p.compression = compression;
    for (unsigned char g : GreyOf(page)) {
        if (bits == 16) {
            // Times 257 spreads 0 to 255 exactly over 0 to 65535. The two bytes are copied in the
            // host's order, which is how libtiff takes 16-bit samples.
            const uint16_t v = static_cast<uint16_t>(g * 257);
            p.rows.insert(p.rows.end(), reinterpret_cast<const unsigned char *>(&v),
                          reinterpret_cast<const unsigned char *>(&v) + 2);
        } else {
            p.rows.push_back(g);
        }
    }
    return p;
}

// Samples are interleaved, three or four per pixel. The fourth is declared as unassociated alpha,
// which means that the colours have not been multiplied by it.
TiffPage TiffRgb(const TestPage &page, bool alpha)
{
    TiffPage p;
    p.width = page.width;
    p.height = page.height;
    p.bits = 8;
    p.samples = alpha ? 4 : 3;
    p.photometric = PHOTOMETRIC_RGB;
    p.compression = COMPRESSION_LZW;
    if (alpha)
        p.extraSamples = EXTRASAMPLE_UNASSALPHA;
    const std::vector<unsigned char> rgb = RgbOf(page);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const bool ink = rgb[i] < 128;
        p.rows.insert(p.rows.end(), rgb.begin() + i, rgb.begin() + i + 3);
        // Ink is opaque and paper fully transparent; the pass below finds the paper again by this
        // zero.
        if (alpha)
            p.rows.push_back(ink ? 255 : 0);
    }
    if (alpha) // transparent paper stored as black
        for (size_t i = 0; i < p.rows.size(); i += 4)
            if (p.rows[i + 3] == 0)
                p.rows[i] = p.rows[i + 1] = p.rows[i + 2] = 0;
    return p;
}

// One kind of file to read. The file name serves twice, for the scratch file and, with its
// punctuation replaced, for the name of the test, so it must differ from case to case.
struct ReaderCase {
    const char *name;
    const char *file;
    std::function<bool(const std::string &, const TestPage &)> write;
    // What the loader should report, not how the page looks: each case writes the same two-tone
    // page, yet a 1-bit palette PNG is expected as not bilevel.
    bool bilevel;
    double dpi; // stated by the file; 0 for none
};

// Each lambda gets the path and the page and returns whether writing worked, so that the test can
// stop before it reads a file that was not written.
const ReaderCase CASES[] = {
    {"raw PBM", "p4.pbm", [](auto &f, auto &p) { return WriteBytes(f, PbmOf(p)); }, true, 0},
    {"plain PBM", "p1.pbm", [](auto &f, auto &p) { return WriteBytes(f, Plain(p, 1)); }, true, 0},
    {"plain PGM", "p2.pgm", [](auto &f, auto &p) { return WriteBytes(f, Plain(p, 2)); }, false, 0},
    {"plain PPM", "p3.ppm", [](auto &f, auto &p) { return WriteBytes(f, Plain(p, 3)); }, false, 0},
    {"raw PGM", "p5.pgm", [](auto &f, auto &p) { return WriteBytes(f, Raw(p, 5, 255)); }, false, 0},
    {"raw PGM of 16 bits", "p5w.pgm",
     [](auto &f, auto &p) { return WriteBytes(f, Raw(p, 5, 65535)); }, false, 0},
    {"raw PPM", "p6.ppm", [](auto &f, auto &p) { return WriteBytes(f, Raw(p, 6, 255)); }, false, 0},
    {"1-bit PNG", "bits.png",
     [](auto &f, auto &p) {
         PngSpec s = PngBits(p);
         // PNG states whole pixels per metre: 11811 x 0.0254 is 299.9994, so the 300 below can
         // only be compared with a tolerance.
         s.ppm = 11811;
         return WritePng(f, s);
     },
     true, 300},
    {"grey PNG", "grey.png", [](auto &f, auto &p) { return WritePng(f, PngGrey(p, 8)); }, false, 0},
    {"16-bit grey PNG", "grey16.png", [](auto &f, auto &p) { return WritePng(f, PngGrey(p, 16)); },
     false, 0},
    {"RGB PNG", "rgb.png",
     [](auto &f, auto &p) {
         PngSpec s = PngRgb(p, false);
         // 7874 x 0.0254 is 199.9996, the 200 dpi expected below.
         s.ppm = 7874;
         return WritePng(f, s);
     },
     false, 200},
    {"RGBA PNG", "rgba.png", [](auto &f, auto &p) { return WritePng(f, PngRgb(p, true)); }, false,
     0},
    {"1-bit palette PNG", "pal1.png",
     [](auto &f, auto &p) { return WritePng(f, PngPalette(p, 1)); }, false, 0},
    {"4-bit palette PNG", "pal4.png",
     [](auto &f, auto &p) { return WritePng(f, PngPalette(p, 4)); }, false, 0},
    {"interlaced RGB PNG", "adam7.png",
     [](auto &f, auto &p) {
         PngSpec s = PngRgb(p, false);
         // An interlaced PNG stores its pixels in seven passes, so a row is not complete when it
         // is first met and the reader has to gather the passes before it uses the row.
         s.interlaced = true;
         return WritePng(f, s);
     },
     false, 0},
    {"G4 TIFF", "g4.tif",
     [](auto &f, auto &p) {
         TiffPage t = TiffBits(p, COMPRESSION_CCITTFAX4);
         t.dpi = 400;
         return WriteTiff(f, {t});
     },
     true, 400},
    {"G3 TIFF", "g3.tif",
     [](auto &f, auto &p) { return WriteTiff(f, {TiffBits(p, COMPRESSION_CCITTFAX3)}); }, true, 0},
    {"LZW 1-bit TIFF", "lzw1.tif",
     [](auto &f, auto &p) { return WriteTiff(f, {TiffBits(p, COMPRESSION_LZW)}); }, true, 0},
    {"PackBits TIFF", "packbits.tif",
     [](auto &f, auto &p) { return WriteTiff(f, {TiffBits(p, COMPRESSION_PACKBITS)}); }, true, 0},
    {"uncompressed 1-bit TIFF", "none.tif",
     [](auto &f, auto &p) { return WriteTiff(f, {TiffBits(p, COMPRESSION_NONE)}); }, true, 0},
    {"min-is-black 1-bit TIFF", "minblack.tif",
     [](auto &f, auto &p) {
         TiffPage t = TiffBits(p, COMPRESSION_NONE);
         // The tag and the bits are turned round together, so the picture stays the same: here a 0
         // bit is ink. A reader that ignored the tag would give the negative.
         t.photometric = PHOTOMETRIC_MINISBLACK;
         t.rows = InvertedBits(p);
         return WriteTiff(f, {t});
     },
     true, 0},
    {"grey LZW TIFF", "grey.tif",
     [](auto &f, auto &p) {
         TiffPage t = TiffGrey(p, 8, COMPRESSION_LZW);
         t.dpi = 150;
         return WriteTiff(f, {t});
     },
     false, 150},
    {"16-bit grey TIFF", "grey16.tif",
     [](auto &f, auto &p) { return WriteTiff(f, {TiffGrey(p, 16, COMPRESSION_NONE)}); }, false, 0},
    {"min-is-white grey TIFF", "greywhite.tif",
     [](auto &f, auto &p) {
         TiffPage t = TiffGrey(p, 8, COMPRESSION_NONE);
         // The same double change in grey: each value v becomes 255 - v, and the tag says that 0
         // is white.
         t.photometric = PHOTOMETRIC_MINISWHITE;
         for (unsigned char &v : t.rows)
             v = static_cast<unsigned char>(255 - v);
         return WriteTiff(f, {t});
     },
     false, 0},
    {"RGB TIFF", "rgb.tif", [](auto &f, auto &p) { return WriteTiff(f, {TiffRgb(p, false)}); },
     false, 0},
    {"RGBA TIFF", "rgba.tif", [](auto &f, auto &p) { return WriteTiff(f, {TiffRgb(p, true)}); },
     false, 0},
    {"tiled grey TIFF", "tiled.tif",
     [](auto &f, auto &p) {
         TiffPage t = TiffGrey(p, 8, COMPRESSION_ADOBE_DEFLATE);
         // The page is no multiple of 16 either way: 37 leaves 5 columns after two tiles and 23
         // leaves 7 rows after one. The edge tiles are therefore partly padding, which must not
         // reach the page.
         t.tile = 16;
         return WriteTiff(f, {t});
     },
     false, 0},
    {"tiled RGB TIFF", "tiledrgb.tif",
     [](auto &f, auto &p) {
         TiffPage t = TiffRgb(p, false);
         // With three samples per pixel, a tile row of 16 pixels takes 48 bytes, so this checks
         // that positions inside a tile count samples and not just pixels.
         t.tile = 16;
         return WriteTiff(f, {t});
     },
     false, 0},
};

// Needs no state of its own. The prefix EveryFormat given at the instantiation keeps these tests
// apart from the plain tests below, which also use the name Readers.
class Readers : public testing::TestWithParam<ReaderCase> {};

TEST_P(Readers, GiveThePageAndItsResolution)
{
    const ReaderCase &c = GetParam();
    const TestPage page = PatternPage();
    const std::string path = ScratchDir() + "reader-" + c.file;
    ASSERT_TRUE(c.write(path, page));
    ImageFormat format;
    // Success is an empty error text, here and in the calls below; comparing with "" prints the
    // reader's own message on failure.
    ASSERT_EQ(DetectImageFormat(path, format), "");
    LoadedPage loaded;
    // Page numbers start at 0. A threshold of 0 leaves the choice to the loader, so the dark and
    // light greys of each format must be told apart without help.
    ASSERT_EQ(LoadPage(path, format, 0, 0, loaded), "");
    EXPECT_EQ(loaded.bilevel, c.bilevel);
    EXPECT_TRUE(SamePixels(page, loaded.page.bits.data(), loaded.page.width, loaded.page.height,
                           loaded.page.bytesPerRow))
        << "pixels differ";
    // An inch is 0.0254 metres. For the cases with a dpi of 0 this also checks that the loader
    // reports no resolution instead of making one up.
    EXPECT_NEAR(loaded.ppmX * 0.0254, c.dpi, 0.5);
    // The spare bits of each row stay white.
    for (int y = 0; y < loaded.page.height; ++y)
        EXPECT_EQ(loaded.page.Row(y)[loaded.page.bytesPerRow - 1] & ~loaded.page.LastByteMask(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Readers, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<ReaderCase> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "p4.pbm" becomes "p4_pbm". The cast matters because
                             // isalnum is undefined for negative values.
                             std::string name = info.param.file;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// JPEG is lossy: a page of solid strokes and blocks must still come back pixel for pixel once
// binarised, since its edges blur by much less than half the grey range.
TEST(Readers, JpegGreyAndColourWithTheirDensity)
{
    // PatternPage would not do here: its single black pixels could fade past the threshold when
    // compressed.
    TestPage page(64, 48);
    page.FillRect(8, 8, 55, 10);
    page.FillRect(8, 8, 10, 39);
    page.FillRect(30, 20, 45, 35);
    for (int components : {1, 3}) {
        SCOPED_TRACE(components);
        const std::string path = ScratchDir() + "page" + std::to_string(components) + ".jpg";
        ASSERT_TRUE(WriteJpeg(path, page.width, page.height, components,
                              components == 1 ? GreyOf(page) : RgbOf(page), 240, 100));
        ImageFormat format;
        ASSERT_EQ(DetectImageFormat(path, format), "");
        EXPECT_EQ(format, ImageFormat::Jpeg);
        LoadedPage loaded;
        ASSERT_EQ(LoadPage(path, format, 0, 0, loaded), "");
        EXPECT_FALSE(loaded.bilevel);
        // 240 dpi is 9448.82 pixels per metre. Even rounded to 9449 it comes back as 240.005,
        // still within this tolerance.
        EXPECT_NEAR(loaded.ppmX * 0.0254, 240, 0.01);
        EXPECT_TRUE(SamePixels(page, loaded.page.bits.data(), loaded.page.width, loaded.page.height,
                               loaded.page.bytesPerRow));
    }
}

// Every page of a multi-page file comes out right, read by its number alone and as the program
// reads it, straight from the directory its plan found, in each byte order and offset width.
TEST(Readers, EveryPageOfAMultiPageTiff)
{
    // The three pages differ in size, so a mix-up of pages shows at once, and below they differ in
    // compression and depth, so nothing may carry over from one page to the next.
    TestPage first = PatternPage(), second(50, 30), third(10, 10);
    second.FillRect(5, 5, 44, 7);
    third.Set(3, 3);
    const TestPage *expected[] = {&first, &second, &third};
    // These are libtiff's open modes: l and b force little-endian and big-endian files, and 8
    // writes BigTIFF with its 64-bit offsets.
    for (const char *mode : {"w", "wl", "wb", "w8", "wb8"}) {
        SCOPED_TRACE(mode);
        const std::string path = ScratchDir() + "pages-" + mode + ".tif";
        ASSERT_TRUE(WriteTiff(path,
                              {TiffBits(first, COMPRESSION_CCITTFAX4),
                               TiffGrey(second, 8, COMPRESSION_LZW),
                               TiffBits(third, COMPRESSION_PACKBITS)},
                              mode));
        ImageFormat format;
        ASSERT_EQ(DetectImageFormat(path, format), "");
        int pages = 0;
        ASSERT_EQ(CountImagePages(path, format, pages), "");
        ASSERT_EQ(pages, 3);
        const std::vector<PageTask> tasks = PlanPages({path});
        // An assertion that stops the test, since the loop below indexes the tasks by page number.
        ASSERT_EQ(tasks.size(), 3u);
        for (int p = 0; p < 3; ++p) {
            LoadedPage byNumber, planned;
            ASSERT_EQ(LoadPage(path, format, p, 0, byNumber), "") << p;
            ASSERT_EQ(tasks[p].error, "");
            ASSERT_EQ(LoadPage(tasks[p].source, tasks[p].format, tasks[p].page, 0, planned), "")
                << p;
            // Both ways of loading are held against the same drawn page, so they must also agree
            // with each other.
            for (const LoadedPage *loaded : {&byNumber, &planned})
                EXPECT_TRUE(SamePixels(*expected[p], loaded->page.bits.data(), loaded->page.width,
                                       loaded->page.height, loaded->page.bytesPerRow))
                    << "page " << p;
        }
        LoadedPage beyond;
        // Counting from 0, page 3 is the first one past the end. It must give an error, both by
        // path and through a planned source, and not fall back to a page that exists.
        EXPECT_NE(LoadPage(path, format, 3, 0, beyond), "");
        EXPECT_NE(LoadPage(tasks[0].source, format, 3, 0, beyond), "");
    }
}

// Grey levels straddling the threshold: --threshold decides exactly, Otsu's method splits the
// page's two clusters of greys.
TEST(Readers, BinarisationAtAGivenThresholdAndOtsus)
{
    const std::string path = ScratchDir() + "levels.pgm";
    std::string text = "P5\n4 1\n255\n";
    text += std::string("\x28\x64\x78\xC8", 4); // 40, 100, 120, 200
    WriteBytes(path, text);
    // A pixel is black when its grey is strictly below the threshold: at 101 the grey 100 is
    // black, at 100 it turns white. The ends check that 201 blackens all four and 1 none. The
    // value 0 cannot be tried here, as it asks for Otsu's method.
    struct {
        int threshold;
        const char *bits;
    } cases[] = {{101, "1100"}, {100, "1000"}, {201, "1111"}, {1, "0000"}};
    for (const auto &c : cases) {
        LoadedPage loaded;
        ASSERT_EQ(LoadPage(path, ImageFormat::Pnm, 0, c.threshold, loaded), "");
        EXPECT_EQ(loaded.threshold, c.threshold);
        std::string got;
        for (int x = 0; x < 4; ++x)
            got += loaded.page.Get(x, 0) ? '1' : '0';
        EXPECT_EQ(got, c.bits) << "threshold " << c.threshold;
    }
    // Otsu's method takes the split with the largest variance between the two sides. Three against
    // one gives 0.75 x 0.25 x (200 - 86.7)^2, about 2408; two against two gives 2025 and one
    // against three 1875.
    LoadedPage otsu;
    ASSERT_EQ(LoadPage(path, ImageFormat::Pnm, 0, 0, otsu), "");
    // Dark cluster 40, 100, 120 against 200: the split lies between 120 and 200.
    EXPECT_GT(otsu.threshold, 120);
    // 200 itself is allowed because black means strictly below: the grey 200 would still be white.
    EXPECT_LE(otsu.threshold, 200);
    EXPECT_TRUE(otsu.page.Get(2, 0));
    EXPECT_FALSE(otsu.page.Get(3, 0));
}
} // namespace
