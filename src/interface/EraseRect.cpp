// Clearing a rectangle of a 1-bit page, for line erasing on the caller's page and for the
// diagonal-stroke test on the working image. Columns count over all 8 x bytes-per-row bit
// positions of a row, so the spare bits of a row's last byte are columns too, as they are for
// component extraction: a line found in them is erased as well.
#include "interface/EraseRect.h"

#include <cstring>

#include "platform/Platform.h"

int EraseRect(unsigned char *pImage, int nWidth, int nHeight, int nLeft, int nTop, int nRight,
              int nBottom)
{
    const int nBytesPerRow = (nWidth + 7) / 8;
    if (nLeft < 0)
        nLeft = 0;
    if (nTop < 0)
        nTop = 0;
    if (nRight > 8 * nBytesPerRow - 1)
        nRight = 8 * nBytesPerRow - 1;
    if (nBottom > nHeight - 1)
        nBottom = nHeight - 1;
    if (nBottom < nTop || nRight < nLeft)
        return 1;

    const int nFirst = nLeft / 8;
    const int nLast = nRight / 8;
    // The clearing works with masks in place; the row-sized scratch block is kept because its
    // failure is the one way this operation can fail, and callers rely on that report.
    void *pScratch = PlatformCalloc(nLast - nFirst + 1, 1);
    if (!pScratch) {
        PlatformReport("No Enough Memory");
        return 0;
    }

    // Bits kept in the first byte: the columns left of nLeft; in the last: those right of nRight.
    const unsigned char keepFirst = static_cast<unsigned char>(0xFF00 >> (nLeft % 8));
    const unsigned char keepLast = static_cast<unsigned char>(0xFF >> (nRight % 8 + 1));
    for (int y = nTop; y <= nBottom; ++y) {
        unsigned char *pRow = pImage + static_cast<size_t>(y) * nBytesPerRow;
        if (nFirst == nLast) {
            pRow[nFirst] &= keepFirst | keepLast;
        } else {
            pRow[nFirst] &= keepFirst;
            if (nLast - nFirst > 1)
                std::memset(pRow + nFirst + 1, 0, nLast - nFirst - 1);
            pRow[nLast] &= keepLast;
        }
    }
    PlatformFree(pScratch);
    return 1;
}
