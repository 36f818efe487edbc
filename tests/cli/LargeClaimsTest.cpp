// Small files whose headers claim large pages: the claim is refused from the file's size where
// the format bounds how many bytes the pixels take, before any room for the page is made.
#include <gtest/gtest.h>

#include <cstring>

#include "read/ImageFile.h"
#include "cli/ImageFixtures.h"

namespace {
using namespace fixtures;

class BeginCounter : public RowSink {
  public:
    void Begin(const ImageHeader &) override { ++begun; }
    void Row(int, const unsigned char *) override {}
    int begun = 0;
};

TEST(LargeClaims, AreRefusedBeforeThePageIsMade)
{
    struct Case {
        const char *name;
        std::string header;
    };
    const Case cases[] = {
        {"raw.pbm", "P4\n40000 40000\n"},
        {"plain.pbm", "P1\n40000 40000\n"},
        {"raw.pgm", "P5\n40000 40000\n255\n"},
        {"wide.pgm", "P5\n40000 40000\n65535\n"},
        {"plain.ppm", "P3\n40000 40000\n255\n"},
    };
    for (const Case &c : cases) {
        const std::string path = ScratchDir() + "claim-" + c.name;
        ASSERT_TRUE(WriteBytes(path, c.header + std::string(80, '\0')));
        BeginCounter sink;
        EXPECT_EQ(ReadImagePage(path, ImageFormat::Pnm, 0, sink), "truncated pixel data")
            << c.name;
        EXPECT_EQ(sink.begun, 0) << c.name;
    }
}

// A fax-coded strip needs at least a bit for each row; the decoders patch up the rows a short
// strip lacks, so a file of a few hundred bytes used to be read as a blank page of 40000 x 40000
// (200 MB, reported as a success).
TEST(LargeClaims, FaxStripsTooShortForTheirRowsAreRefusedBeforeThePageIsMade)
{
    for (const int compression : {COMPRESSION_CCITTFAX4, COMPRESSION_CCITTFAX3}) {
        const std::string path = ScratchDir() + "claim-fax" + std::to_string(compression) + ".tif";
        TIFF *tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 40000u);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 40000u);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 40000u);
        unsigned char strip[80];
        std::memset(strip, 0xFF, sizeof strip); // 640 white rows in G4, less in G3
        TIFFWriteRawStrip(tif, 0, strip, sizeof strip);
        TIFFClose(tif);
        BeginCounter sink;
        const std::string error = ReadImagePage(path, ImageFormat::Tiff, 0, sink);
        EXPECT_NE(error.find("truncated image data"), std::string::npos) << compression << error;
        EXPECT_EQ(sink.begun, 0) << compression;
    }
}
} // namespace
