// Cutting one rectangle out of the retained form image as a byte-aligned 1-bit image.
#include <cstring>

#include "interface/ModuleState.h"
#include "platform/Platform.h"

// Validates the rectangle against the retained image, releases the previous cut-out, and hands
// out rows of whole bytes covering left..right. The pixels outside left..right that the widening
// adds are white. On success the rectangle's left and right are widened to the bytes' edges.
extern "C" OSTRANE_API int OSTRANE_CALL FormCellExtract(unsigned char **ppCellImage,
                                                        FormRect *pRect)
{
    if (!ppCellImage || !pRect)
        return 0;
    const int left = pRect->nLeft, top = pRect->nTop;
    const int right = pRect->nRight, bottom = pRect->nBottom;
    if (top < 0 || left < 0 || bottom > n_nFormHeight - 1 || right > n_nFormWidth - 1 ||
        right < left || bottom < top || !n_pFormImage) {
        PlatformReport("Rect is not valid when extracted from the form");
        return 0;
    }

    // The library's own last cut-out is what gets released, whatever the caller's pointer holds:
    // a stale or null pointer handed back can then cause neither a double release nor a leak.
    PlatformFree(n_pCellIamge);
    n_pCellIamge = nullptr;
    *ppCellImage = nullptr;

    const int leftByte = left / 8, rightByte = right / 8;
    const int n = rightByte - leftByte + 1;
    const int rows = bottom - top + 1;
    n_pCellIamge = static_cast<unsigned char *>(PlatformMalloc(static_cast<size_t>(rows) * n));
    if (!n_pCellIamge) {
        PlatformReport("Not enough memory for n_pCellIamge");
        return 0;
    }
    auto *pRow = static_cast<unsigned char *>(PlatformMalloc(n));
    if (!pRow) {
        PlatformReport("Not enough memory!");
        PlatformFree(n_pCellIamge);
        n_pCellIamge = nullptr;
        return 0;
    }

    unsigned char firstMask = static_cast<unsigned char>(0xFF >> (left % 8));
    unsigned char lastMask = static_cast<unsigned char>(0xFF << (7 - right % 8));
    if (n == 1) {
        firstMask &= lastMask;
        lastMask = 0xFF;
    }
    for (int r = 0; r < rows; ++r) {
        std::memcpy(pRow, n_pFormImage + static_cast<size_t>(top + r) * n_nFormBytesPerLine + leftByte, n);
        pRow[0] &= firstMask;
        pRow[n - 1] &= lastMask;
        std::memcpy(n_pCellIamge + static_cast<size_t>(r) * n, pRow, n);
    }
    PlatformFree(pRow);

    pRect->nLeft = 8 * leftByte;
    pRect->nRight = 8 * rightByte + 7;
    *ppCellImage = n_pCellIamge;
    return 1;
}
