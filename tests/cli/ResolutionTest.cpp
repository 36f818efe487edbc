// The resolution a page is analysed at: a file's own when it lies in the range the library
// works in; otherwise 300 dpi, with a note that names the file's value truthfully, and the JSON
// giving the resolution actually used.
#include <gtest/gtest.h>

#include "prepare/PreparePage.h"
#include "read/PagePlan.h"
#include "report/JsonReport.h"
#include "cli/ImageFixtures.h"

namespace {
using namespace fixtures;

struct StatedCase {
    const char *name;
    std::function<bool(const std::string &, const TestPage &)> write;
    int dpi;                // the page is taken at this
    DpiSource from;
    const char *note;       // the note on the page; empty for none
};

const StatedCase STATED[] = {
    {"png_in_range",
     [](auto &f, auto &p) {
         PngSpec s = PngBits(p);
         s.ppm = 7874; // 200 dpi
         return WritePng(f, s);
     },
     200, DpiSource::File, ""},
    {"png_huge",
     [](auto &f, auto &p) {
         PngSpec s = PngBits(p);
         s.ppm = 2147483647.0; // the largest pHYs a PNG can state
         return WritePng(f, s);
     },
     300, DpiSource::Default,
     "the file's resolution of above 1000000 dpi is outside 75 to 1200 dpi; the page is taken at "
     "300 dpi"},
    {"tiff_tiny",
     [](auto &f, auto &p) {
         TiffPage t = TiffBits(p, COMPRESSION_NONE);
         t.dpi = 0.001f;
         return WriteTiff(f, {t});
     },
     300, DpiSource::Default,
     "the file's resolution of below 1 dpi is outside 75 to 1200 dpi; the page is taken at 300 "
     "dpi"},
    {"tiff_just_above",
     [](auto &f, auto &p) {
         TiffPage t = TiffBits(p, COMPRESSION_NONE);
         t.dpi = 1300;
         return WriteTiff(f, {t});
     },
     300, DpiSource::Default,
     "the file's resolution of 1300 dpi is outside 75 to 1200 dpi; the page is taken at 300 dpi"},
};

class StatedResolution : public testing::TestWithParam<StatedCase> {};

TEST_P(StatedResolution, IsUsedWhenInRangeAndNamedTruthfullyWhenNot)
{
    const StatedCase &c = GetParam();
    TestPage page(40, 30);
    page.FillRect(2, 2, 30, 4);
    const std::string path = ScratchDir() + "resolution-" + c.name;
    ASSERT_TRUE(c.write(path, page));
    const std::vector<PageTask> tasks = PlanPages({path});
    ASSERT_EQ(tasks.size(), 1u);
    Bitmap bits;
    PageResult result;
    ASSERT_EQ(PreparePage(tasks[0], AnalysisSettings(), bits, result), "");
    EXPECT_EQ(result.dpi, c.dpi);
    EXPECT_EQ(result.dpiFrom, c.from);
    EXPECT_EQ(result.resolutionNote, c.note);
    const auto json = PageJson(result);
    EXPECT_EQ(json["resolution"]["dpi"], c.dpi);
    EXPECT_NEAR(json["resolution"]["pixels_per_metre"].get<double>(), c.dpi / 0.0254, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Files, StatedResolution, testing::ValuesIn(STATED),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
