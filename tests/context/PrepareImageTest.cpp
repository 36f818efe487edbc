/*
 * Checks how PrepareImage turns a page and a resolution in pixels per metre into the context's own
 * copy of the image and the pixel lengths used for millimetres. Each test builds fresh contexts,
 * so no image or length carries over, while the allocation counter and the failure switch belong
 * to the platform layer and outlive a context. The last test looks at a context on which
 * PrepareImage has not run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "context/FormAnalyzer.h"
#include "platform/Platform.h"

namespace {
struct ResolutionCase {
    int nResolution;
    int nOneMM;
    // Worked out from the resolution, not from nOneMM: 2952 gives 11.808, cut to 11, where 4 * 2
    // would give 8.
    int nFourMM;
};

class PrepareImageResolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(PrepareImageResolution, DerivesTheMillimetreLengths)
{
    const ResolutionCase c = GetParam();
    std::vector<unsigned char> page(8, 0);
    CFormAnalyzer ctx;
    ASSERT_EQ(ctx.PrepareImage(page.data(), 8, 8, c.nResolution), 1);
    EXPECT_EQ(ctx.n_nOneMM, c.nOneMM);
    EXPECT_EQ(ctx.n_nSpanMM, c.nOneMM);
    EXPECT_EQ(ctx.n_nFourMM, c.nFourMM);
}

// Out-of-range resolutions fall back to 300 dpi; the bounds themselves are kept. 12750 shows the
// double-precision rule giving one less than 4 * 12750 / 1000.
INSTANTIATE_TEST_SUITE_P(Table, PrepareImageResolution,
                         ::testing::Values(ResolutionCase{2951, 11, 47}, ResolutionCase{2952, 2, 11},
                                           ResolutionCase{11811, 11, 47},
                                           ResolutionCase{12750, 12, 50},
                                           ResolutionCase{47244, 47, 188},
                                           ResolutionCase{47245, 11, 47},
                                           ResolutionCase{0, 11, 47},
                                           ResolutionCase{-5, 11, 47}));

TEST(PrepareImage, TwipsPerPixelAt300Dpi)
{
    std::vector<unsigned char> page(1, 0);
    CFormAnalyzer ctx;
    ASSERT_EQ(ctx.PrepareImage(page.data(), 1, 1, 11811), 1);
    // An inch is 1440 twips, so exactly 300 dpi would give 4.8; 11811 pixels per metre is a trace
    // below 300 dpi, hence 4.80001.
    EXPECT_NEAR(ctx.n_fTwipsPerPixel, 4.80001f, 1e-4f);
}

TEST(PrepareImage, SidesUpTo10000AreAcceptedAndAboveRefusedBeforeAllocating)
{
    // A 10000-pixel side is accepted; the page itself needs only one row to prove it.
    std::vector<unsigned char> row(1250, 0xFF);
    {
        CFormAnalyzer ctx;
        EXPECT_EQ(ctx.PrepareImage(row.data(), 10000, 1, 11811), 1);
        EXPECT_NE(ctx.n_pImage, nullptr);
    }
    for (auto size : {std::pair<int, int>{10001, 1}, {1, 10001}}) {
        CFormAnalyzer ctx;
        const long before = PlatformAllocationCount();
        // The buffer holds 1250 bytes, fewer than either size needs (1251 and 10001), so the
        // refusal has to come before the page is read as well.
        EXPECT_EQ(ctx.PrepareImage(row.data(), size.first, size.second, 11811), 0);
        EXPECT_EQ(PlatformAllocationCount(), before);
        EXPECT_EQ(ctx.n_hImage, nullptr);
    }
}

TEST(PrepareImage, CopiesTheSpareBitsOfEachRow)
{
    // Width 9: two bytes per row, the seven spare bits of the second byte travel with the row.
    std::vector<unsigned char> page = {0xFF, 0x7F, 0x01, 0x03};
    CFormAnalyzer ctx;
    ASSERT_EQ(ctx.PrepareImage(page.data(), 9, 2, 11811), 1);
    EXPECT_EQ(ctx.n_nBytesPerLine, 2);
    EXPECT_EQ(std::vector<unsigned char>(ctx.n_pImage, ctx.n_pImage + 4), page);
    // Equal bytes at a different address: the context holds a copy, not the caller's buffer.
    EXPECT_NE(ctx.n_pImage, page.data());
}

TEST(PrepareImage, FailsWhenTheImageBlockCannotBeObtained)
{
    std::vector<unsigned char> page(16, 0);
    CFormAnalyzer ctx;
    // Armed after the constructor, so the first request counted is one made by PrepareImage. The
    // check that follows is non-fatal, so a mismatch still reaches the reset to -1 and later tests
    // do not inherit the failure.
    PlatformFailAllocationAfter(1);
    EXPECT_EQ(ctx.PrepareImage(page.data(), 16, 8, 11811), 0);
    PlatformFailAllocationAfter(-1);
    EXPECT_EQ(ctx.n_hImage, nullptr);
    EXPECT_EQ(ctx.n_pImage, nullptr);
}

TEST(AnalysisContext, StartsWithThe300DpiLengthsAndEmptyTables)
{
    CFormAnalyzer ctx;
    EXPECT_EQ(ctx.n_nBlockNum, 0);
    EXPECT_EQ(ctx.n_nCompNum, 0);
    EXPECT_EQ(ctx.n_nFourMM, 47);
    EXPECT_EQ(ctx.n_nOneMM, 11);
    EXPECT_EQ(ctx.n_nSpanMM, 11);
    EXPECT_EQ(ctx.n_nHorThick, 11);
    EXPECT_EQ(ctx.n_nVerThick, 11);
    EXPECT_EQ(ctx.n_nSkew, 0);
    // Unlike the lengths, the scale has no 300 dpi default: it starts at 1 and gets its real value
    // from PrepareImage.
    EXPECT_FLOAT_EQ(ctx.n_fTwipsPerPixel, 1.0f);
    EXPECT_EQ(ctx.n_pppHorLines, nullptr);
    EXPECT_EQ(ctx.n_pComps, nullptr);
    EXPECT_EQ(ctx.n_hImage, nullptr);
    // Releasing what was never built does nothing and succeeds.
    EXPECT_EQ(ctx.FreeImage(), 1);
    EXPECT_EQ(ctx.FreeCrossPoints(), 1);
    EXPECT_EQ(ctx.FreeRealCells(), 1);
    EXPECT_EQ(ctx.FreeRTFCells(), 1);
    EXPECT_EQ(ctx.FreeComponents(), 1);
    EXPECT_EQ(ctx.FreeLines(), 1);
}
} // namespace
