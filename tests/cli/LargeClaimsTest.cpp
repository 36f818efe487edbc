// Small files whose headers claim large pages: the claim is refused from the file's size where
// the format fixes how many bytes the pixels take, before any room for the page is made.
#include <gtest/gtest.h>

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
} // namespace
