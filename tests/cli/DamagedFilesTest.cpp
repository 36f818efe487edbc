// Damaged image files that the fuzzers found mishandled: each must fail its page with a reason,
// never come back as a page (blank or half decoded), and a small file must not make the reader
// reserve the memory its header claims.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "read/ImageFile.h"
#include "prepare/PageLoader.h"
#include "read/TiffReader.h"
#include "cli/ImageFixtures.h"

// Sanitizers reserve far more address space than the limit the memory tests set, so their
// builds skip those checks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OSTRANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OSTRANE_SANITIZED 1
#endif
#endif
#ifdef OSTRANE_SANITIZED
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

namespace {
using namespace fixtures;

// Bytes that are no marker, slipped in just before a marker: the decoder warns of "extraneous
// bytes" and skips them, so only the reader's handling of the warning can refuse the page.
std::string WithJunkBefore(const std::string &file, unsigned char marker)
{
    const std::string tag = std::string("\xFF", 1) + static_cast<char>(marker);
    const size_t at = file.rfind(tag);
    EXPECT_NE(at, std::string::npos);
    return file.substr(0, at) + std::string(40, '\x01') + file.substr(at);
}

// The junk before the start of scan is met while the header is read, before the size check;
// the junk before the end of image only after the last row.
TEST(DamagedFiles, JpegWithExtraneousBytesFailsItsPage)
{
    TestPage page(24, 16);
    page.FillRect(2, 2, 21, 4);
    const std::string path = ScratchDir() + "clean.jpg";
    ASSERT_TRUE(WriteJpeg(path, page.width, page.height, 1, GreyOf(page), 300));
    const std::string clean = ReadBytes(path);
    LoadedPage loaded;
    ASSERT_EQ(LoadPage(path, ImageFormat::Jpeg, 0, 0, loaded), "");

    for (unsigned char marker : {0xDA, 0xD9}) {
        SCOPED_TRACE(static_cast<int>(marker));
        const std::string damaged = ScratchDir() + "damaged.jpg";
        WriteBytes(damaged, WithJunkBefore(clean, marker));
        LoadedPage again;
        const std::string error = LoadPage(damaged, ImageFormat::Jpeg, 0, 0, again);
        EXPECT_NE(error.find("extraneous bytes"), std::string::npos) << error;
    }
}

// A sink that keeps nothing: only the reader's own memory counts.
struct NoSink : RowSink {
    void Begin(const ImageHeader &) override {}
    void Row(int, const unsigned char *) override {}
};

// A file of a few hundred bytes whose header claims 40000 x 40000 pixels in one strip of 4-bit
// grey, a kind that is read through libtiff's RGBA interface.
std::string HugeStripTiff()
{
    const std::string path = ScratchDir() + "huge-strip.tif";
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 40000u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 40000u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 4);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 40000u);
    unsigned char strip[16] = {0x78, 0x9C};
    TIFFWriteRawStrip(tif, 0, strip, sizeof strip);
    TIFFClose(tif);
    return path;
}

// Reads the file's page with the address space held to 1 GB, and exits 0 when the reader
// gave a reason.
[[noreturn]] void ReadWithinOneGigabyte(const std::string &path)
{
    const rlim_t limit = rlim_t(1) << 30;
    const rlimit space = {limit, limit};
    setrlimit(RLIMIT_AS, &space);
    NoSink sink;
    const std::string error = ReadTiff(path, 0, sink);
    std::_Exit(error.empty() ? 2 : 0);
}

// A few hundred bytes whose header claims 8000 samples a pixel on a row of 40000 pixels: a row
// of 320 MB that the reader used to reserve before libtiff found the data missing.
std::string ThousandsOfSamplesTiff()
{
    const std::string path = ScratchDir() + "many-samples.tif";
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 40000u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 8000);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2u);
    unsigned char strip[16] = {};
    TIFFWriteRawStrip(tif, 0, strip, sizeof strip);
    TIFFClose(tif);
    return path;
}

// Its band of RGBA rows used to be sized by the strip, 6.4 GB filled before libtiff refused the
// strip itself. Read in a child whose address space is held to 1 GB, the page must fail with a
// reason rather than the child die of exhausted memory.
TEST(DamagedFiles, TiffClaimingHugeStripsFailsWithinBoundedMemory)
{
    if (SANITIZED)
        GTEST_SKIP() << "an address space limit cannot be combined with the sanitizer";
    const std::string path = HugeStripTiff();
    EXPECT_EXIT(ReadWithinOneGigabyte(path), testing::ExitedWithCode(0), "");
}

// The same for rows of thousands of samples, which the reader now refuses from their size.
TEST(DamagedFiles, TiffClaimingThousandsOfSamplesIsRefused)
{
    const std::string path = ThousandsOfSamplesTiff();
    NoSink sink;
    EXPECT_EQ(ReadTiff(path, 0, sink), "image too large to decode (rows of more than 256 MB)");
    if (!SANITIZED) {
        EXPECT_EXIT(ReadWithinOneGigabyte(path), testing::ExitedWithCode(0), "");
    }
}

// A small progressive JPEG of a bar, as the encoder's own progression writes it.
std::string SmallProgressiveJpeg(const std::string &name)
{
    TestPage page(24, 16);
    page.FillRect(2, 2, 21, 4);
    const std::string path = ScratchDir() + name;
    return WriteJpeg(path, page.width, page.height, 1, GreyOf(page), 0, 95, true) ? path : "";
}

// A progressive JPEG is decoded whole before its first row: a small file claiming 40000 x 40000
// pixels asked for 3.2 GB of coefficients. The decoder's memory is limited now, and the page
// fails at once with its reason.
TEST(DamagedFiles, ProgressiveJpegTooLargeToDecodeIsRefused)
{
    const std::string path = SmallProgressiveJpeg("progressive.jpg");
    ASSERT_FALSE(path.empty());
    LoadedPage small;
    ASSERT_EQ(LoadPage(path, ImageFormat::Jpeg, 0, 0, small), "");
    std::string bytes = ReadBytes(path);
    const size_t sof = bytes.find("\xFF\xC2");
    ASSERT_NE(sof, std::string::npos);
    for (size_t at : {sof + 5, sof + 7}) { // height, then width: 40000 = 0x9C40
        bytes[at] = '\x9C';
        bytes[at + 1] = '\x40';
    }
    WriteBytes(path, bytes);
    NoSink sink;
    EXPECT_EQ(ReadImagePage(path, ImageFormat::Jpeg, 0, sink),
              "image too large to decode (it needs more than 1024 MB)");
}

// Every scan of a progressive image passes over the whole image, and the decoder goes on over
// scans that repeat: the last scan of a small file repeated 600 times (a large image so would take
// minutes) is refused once it passes the limit, with its reason; 400 repeats are still read (the
// repeats are damage, so that page fails by the decoder's own complaint).
TEST(DamagedFiles, ProgressiveJpegOfTooManyScansIsRefused)
{
    const std::string path = SmallProgressiveJpeg("scans.jpg");
    ASSERT_FALSE(path.empty());
    const std::string bytes = ReadBytes(path);
    const size_t lastScan = bytes.rfind("\xFF\xDA");
    const size_t end = bytes.rfind("\xFF\xD9");
    ASSERT_NE(lastScan, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    ASSERT_LT(lastScan, end);
    const std::string scan = bytes.substr(lastScan, end - lastScan);
    for (int repeats : {600, 400}) {
        SCOPED_TRACE(repeats);
        std::string many = bytes.substr(0, end);
        for (int i = 0; i < repeats; ++i)
            many += scan;
        many += bytes.substr(end);
        WriteBytes(path, many);
        NoSink sink;
        const std::string reason = ReadImagePage(path, ImageFormat::Jpeg, 0, sink);
        if (repeats > 500)
            EXPECT_EQ(reason, "too many scans to decode (more than 500)");
        else
            EXPECT_NE(reason.find("corrupt JPEG data"), std::string::npos) << reason;
    }
}
} // namespace
