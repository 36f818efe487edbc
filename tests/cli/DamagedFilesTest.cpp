// Damaged image files that the fuzzers found mishandled: each must fail its page with a reason,
// never come back as a page (blank or half decoded).
#include <gtest/gtest.h>

#include "ImageFile.h"
#include "PageLoader.h"
#include "cli/ImageFixtures.h"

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
} // namespace
