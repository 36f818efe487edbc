// Black-pixel counts over the working image, all through the context's scratch profile: the ink
// of a rectangle, of the four-pixel bands beside it, and its non-empty rows and columns. The
// rectangles are inclusive; the projections underneath take right and bottom exclusive.
#include <algorithm>

#include "context/FormAnalyzer.h"

namespace {
// Rows (columns) above and below (left and right of) a rectangle that its band counts read.
constexpr int BAND = 4;
} // namespace

int CFormAnalyzer::CountBlackPixels(int l, int t, int r, int b)
{
    if (b < t)
        return 0;
    ProjectRows(l, t, r + 1, b + 1, n_wProfile, n_nImgWidth, n_nImgHeight, n_pImage);
    int n = 0;
    for (int i = 0; i <= b - t; ++i)
        n += n_wProfile[i];
    return n;
}

// The bands are clipped to the page: at the top edge the upper band shrinks to row 0 and at the
// bottom edge the lower one to the last row, even where the rectangle itself covers that row.
int CFormAnalyzer::CountBlackAboveBelow(int l, int t, int r, int b)
{
    const int last = n_nHeight - 1;
    return CountBlackPixels(l, std::max(t - BAND, 0), r, std::max(t - 1, 0)) +
           CountBlackPixels(l, std::min(b + 1, last), r, std::min(b + BAND, last));
}

int CFormAnalyzer::CountBlackLeftRight(int l, int t, int r, int b)
{
    const int last = n_nWidth - 1;
    return CountBlackPixels(std::max(l - BAND, 0), t, std::max(l - 1, 0), b) +
           CountBlackPixels(std::min(r + 1, last), t, std::min(r + BAND, last), b);
}

int CFormAnalyzer::CountNonEmptyColumns(int l, int t, int r, int b)
{
    // An empty rectangle leaves the profile untouched; its stale entries must not be counted.
    if (b < t || r < l)
        return 0;
    ProjectColumns(l, t, r + 1, b + 1, n_wProfile, n_nImgWidth, n_nImgHeight, n_pImage);
    int n = 0;
    for (int i = 0; i <= r - l; ++i)
        n += n_wProfile[i] > 0;
    return n;
}

int CFormAnalyzer::CountNonEmptyRows(int l, int t, int r, int b)
{
    if (b < t || r < l)
        return 0;
    ProjectRows(l, t, r + 1, b + 1, n_wProfile, n_nImgWidth, n_nImgHeight, n_pImage);
    int n = 0;
    for (int i = 0; i <= b - t; ++i)
        n += n_wProfile[i] > 0;
    return n;
}
