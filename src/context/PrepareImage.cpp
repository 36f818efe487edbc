// Set-up of every analysis: the lengths derived from the resolution, and the page the stages read.
// The drivers read the caller's page where it is; a working copy is made only when a stage first
// writes to the page (the diagonal-stroke test's erasing), so that the caller's page is never
// written by the analysis.
#include "context/FormAnalyzer.h"

namespace {
constexpr int MIN_RESOLUTION = 2952;      // px/m, about 75 dpi
constexpr int MAX_RESOLUTION = 47244;     // px/m, 1200 dpi
constexpr int DEFAULT_RESOLUTION = 11811; // px/m, 300 dpi
constexpr double TWIPS_PER_MM = 56.69291338582678;     // 1440 / 25.4
constexpr double TWIPS_PER_FOUR_MM = 226.7716535433071;

// The bytes of the page set up on ctx. A side of 0 or less has no pixels: an empty block, and no
// component will be found.
size_t PageBytes(const CFormAnalyzer &ctx)
{
    return (ctx.n_nWidth > 0 && ctx.n_nHeight > 0)
               ? static_cast<size_t>(ctx.n_nHeight) * ctx.n_nBytesPerLine
               : 0;
}
} // namespace

// Clamps the resolution, derives the millimetre lengths and the twips per pixel and the page's
// sizes, and refuses sides above 10000 pixels (0).
// Rounding: t is the resolution times 0.0254, rounded to the nearest double, and 1440 over that,
// rounded again; the twips per pixel is t rounded to the nearest float. Each millimetre length
// is its twips over t, rounded to the nearest double and truncated toward zero (whole pixels).
// Where the exact length is a whole number the rounded quotient may land just below it: over the
// accepted resolutions that happens to 4 mm at 12750, 24250 and 25500 px/m (a hair under 51, 97
// and 102 pixels, so 50, 96 and 101), the same on every build, since each rounds to double.
int CFormAnalyzer::SetUpPage(int nWidth, int nHeight, int nResolution)
{
    if (nResolution < MIN_RESOLUTION || nResolution > MAX_RESOLUTION)
        nResolution = DEFAULT_RESOLUTION;
    const double t = 1440.0 / (nResolution * 0.0254);
    n_fTwipsPerPixel = static_cast<float>(t);
    n_nOneMM = n_nSpanMM = static_cast<int>(TWIPS_PER_MM / t);
    n_nFourMM = static_cast<int>(TWIPS_PER_FOUR_MM / t);

    n_nWidth = n_nImgWidth = nWidth;
    n_nHeight = n_nImgHeight = nHeight;
    // Widened first: a refused width as large as INT_MAX must not overflow on its way here.
    n_nBytesPerLine = static_cast<int>((static_cast<long long>(nWidth) + 7) / 8);
    return nWidth <= MAX_PAGE_SIDE && nHeight <= MAX_PAGE_SIDE;
}

// The set-up, then the caller's page (spare bits of the last byte of each row included) copied
// into the image block; a refused size allocates nothing. Returns 0 on a refused size or when
// the block can't be obtained; the caller decides whether that is reported.
int CFormAnalyzer::PrepareImage(const unsigned char *pImage, int nWidth, int nHeight,
                                int nResolution)
{
    if (!SetUpPage(nWidth, nHeight, nResolution))
        return 0;
    n_hImage = PlatformAllocImageBlockCopy(pImage, PageBytes(*this));
    if (!n_hImage)
        return 0;
    n_pImage = PlatformLockImageBlock(n_hImage);
    return 1;
}

// The set-up, with the stages reading the caller's page where it is, which spares the copy.
// Returns 0 on a refused size.
int CFormAnalyzer::ReadPageInPlace(const unsigned char *pImage, int nWidth, int nHeight,
                                   int nResolution)
{
    if (!SetUpPage(nWidth, nHeight, nResolution))
        return 0;
    n_pImage = const_cast<unsigned char *>(pImage); // never written through on such a path
    return 1;
}

// The page as a working copy a stage may write to: made from the page read so far the first time
// it is asked for. Null, after "Not enough memory ---vek!--1", when its block can't be obtained.
unsigned char *CFormAnalyzer::WritableImage()
{
    if (n_hImage || !n_pImage)
        return n_pImage;
    const PlatformImageHandle hImage = PlatformAllocImageBlockCopy(n_pImage, PageBytes(*this));
    if (!hImage) {
        PlatformReport("Not enough memory ---vek!--1");
        return nullptr;
    }
    n_hImage = hImage;
    n_pImage = PlatformLockImageBlock(hImage);
    return n_pImage;
}
