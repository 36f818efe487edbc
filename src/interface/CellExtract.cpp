// Cutting one rectangle out of a page as a byte-aligned 1-bit image: the exported form works on
// the page retained by the last successful structure analysis, the internal one on any page.
#include <cstring>

#include "interface/ModuleState.h"
#include "interface/PageTables.h"
#include "platform/Platform.h"

namespace {
// Copies rows top..bottom of the bytes covering left..right into a new block, masking off the
// columns outside left..right. The rectangle must lie inside the page. Returns null after its
// message when memory runs out.
unsigned char *CutRows(const unsigned char *pPage, int nBytesPerLine, const FormRect &rect)
{
    const int leftByte = rect.nLeft / 8, rightByte = rect.nRight / 8;
    const int n = rightByte - leftByte + 1;
    const int rows = rect.nBottom - rect.nTop + 1;
    auto *pCell = static_cast<unsigned char *>(PlatformMalloc(static_cast<size_t>(rows) * n));
    if (!pCell) {
        PlatformReport("Not enough memory for n_pCellIamge");
        return nullptr;
    }
    auto *pRow = static_cast<unsigned char *>(PlatformMalloc(n));
    if (!pRow) {
        PlatformReport("Not enough memory!");
        PlatformFree(pCell);
        return nullptr;
    }
    unsigned char firstMask = static_cast<unsigned char>(0xFF >> (rect.nLeft % 8));
    unsigned char lastMask = static_cast<unsigned char>(0xFF << (7 - rect.nRight % 8));
    if (n == 1) {
        firstMask &= lastMask;
        lastMask = 0xFF;
    }
    for (int r = 0; r < rows; ++r) {
        std::memcpy(pRow, pPage + static_cast<size_t>(rect.nTop + r) * nBytesPerLine + leftByte, n);
        pRow[0] &= firstMask;
        pRow[n - 1] &= lastMask;
        std::memcpy(pCell + static_cast<size_t>(r) * n, pRow, n);
    }
    PlatformFree(pRow);
    return pCell;
}

bool IsValidRect(const FormRect &rect, int nWidth, int nHeight)
{
    return rect.nTop >= 0 && rect.nLeft >= 0 && rect.nBottom <= nHeight - 1 &&
           rect.nRight <= nWidth - 1 && rect.nRight >= rect.nLeft && rect.nBottom >= rect.nTop;
}

void WidenToBytes(FormRect &rect)
{
    rect.nLeft = 8 * (rect.nLeft / 8);
    rect.nRight = 8 * (rect.nRight / 8) + 7;
}

const char NOT_VALID[] = "Rect is not valid when extracted from the form";
} // namespace

// Validates the rectangle against the retained image, releases the previous cut-out, and hands
// out rows of whole bytes covering left..right. On success the rectangle's left and right are
// widened to the bytes' edges.
extern "C" OSTRANE_API int OSTRANE_CALL FormCellExtract(unsigned char **ppCellImage,
                                                        FormRect *pRect)
{
    if (!ppCellImage || !pRect)
        return 0;
    if (!n_pFormImage || !IsValidRect(*pRect, n_nFormWidth, n_nFormHeight)) {
        PlatformReport(NOT_VALID);
        return 0;
    }
    // The library's own last cut-out is what gets released, whatever the caller's pointer holds:
    // a stale or null pointer handed back can then cause neither a double release nor a leak.
    PlatformFree(n_pCellIamge);
    n_pCellIamge = nullptr;
    *ppCellImage = nullptr;

    n_pCellIamge = CutRows(n_pFormImage, n_nFormBytesPerLine, *pRect);
    if (!n_pCellIamge)
        return 0;
    WidenToBytes(*pRect);
    *ppCellImage = n_pCellIamge;
    return 1;
}

int CutCellImage(const unsigned char *pPage, int nWidth, int nHeight, int nBytesPerLine,
                 FormRect *pRect, unsigned char **ppCell)
{
    if (!pPage || !pRect || !ppCell)
        return 0;
    *ppCell = nullptr;
    if (!IsValidRect(*pRect, nWidth, nHeight)) {
        PlatformReport(NOT_VALID);
        return 0;
    }
    *ppCell = CutRows(pPage, nBytesPerLine, *pRect);
    if (!*ppCell)
        return 0;
    WidenToBytes(*pRect);
    return 1;
}

void ReleaseCellImage(unsigned char *pCell)
{
    PlatformFree(pCell);
}
