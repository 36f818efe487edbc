// Finds the bands of a row (or column) profile that carry a ruling: stretches of entries well
// above the profile's mean and never below 4 mm of black, with breaks of at most three entries
// bridged so that a slightly ragged or skewed rule stays one band.
#include "context/FormAnalyzer.h"

namespace {
// Bands whose distance (next first - last) is at most this become one.
constexpr int kBandJoinDistance = 4;
// Profiles this short (a block a couple of millimetres across) get half the threshold.
constexpr int kShortProfile = 20;
} // namespace

int CFormAnalyzer::FindLineBands(const int *pProfile, int n, ProfileRange *pBands, int *pnCount)
{
    *pnCount = 0;
    if (n <= 0)
        return 1;

    long long nSum = 0;
    for (int i = 0; i < n; ++i)
        nSum += pProfile[i];
    // Integer arithmetic throughout: the mean and its three halves rounded down.
    const int nMean = static_cast<int>(nSum / n);
    int nThreshold = (3 * nMean) / 2;
    if (n <= kShortProfile)
        nThreshold /= 2;
    if (nThreshold < n_nFourMM)
        nThreshold = n_nFourMM;

    int nCount = 0;
    int i = 0;
    while (i < n) {
        if (pProfile[i] < nThreshold) {
            ++i;
            continue;
        }
        const int nFirst = i;
        while (i + 1 < n && pProfile[i + 1] >= nThreshold)
            ++i;
        // Joining as each band is found gives the same bands as a left-to-right merge pass.
        if (nCount > 0 && nFirst - pBands[nCount - 1].nLast <= kBandJoinDistance) {
            pBands[nCount - 1].nLast = i;
        } else {
            pBands[nCount].nFirst = nFirst;
            pBands[nCount].nLast = i;
            ++nCount;
        }
        ++i;
    }
    *pnCount = nCount;
    return 1;
}
