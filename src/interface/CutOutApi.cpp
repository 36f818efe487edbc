// The handle's cut-outs: a whole cell, any rectangle, or the whole erased page of the last
// analysis. Unlike FormCellExtract, whose rows start at a byte's edge, a cut-out holds exactly the
// rectangle's pixels, so a caller never has to mask or shift it.
#include "interface/Analyzer.h"

namespace {
bool IsInside(const ostrane_rect &r, const RetainedPage &page)
{
    return r.left >= 0 && r.top >= 0 && r.right < page.nWidth && r.bottom < page.nHeight &&
           r.left <= r.right && r.top <= r.bottom;
}

// Rows top..bottom of columns left..right, shifted so that column left is the first bit of each
// row, the spare bits of each row's last byte white. The rectangle lies inside the page. Null
// when memory runs out.
unsigned char *CutExactly(const RetainedPage &page, const ostrane_rect &r, int nBytesPerRow)
{
    const int nRows = r.bottom - r.top + 1;
    const int nWidth = r.right - r.left + 1;
    auto *pOut = static_cast<unsigned char *>(
        PlatformMalloc(static_cast<size_t>(nRows) * static_cast<size_t>(nBytesPerRow)));
    if (!pOut)
        return nullptr;
    const int nShift = r.left % 8;
    const int nFirstByte = r.left / 8;
    const int nLastBits = nWidth % 8 ? nWidth % 8 : 8;
    const unsigned char lastMask = static_cast<unsigned char>(0xFF << (8 - nLastBits));
    for (int y = 0; y < nRows; ++y) {
        const unsigned char *pSrc =
            page.pBits + static_cast<size_t>(r.top + y) * page.nBytesPerLine + nFirstByte;
        const int nSrcLeft = page.nBytesPerLine - nFirstByte; // bytes of the row from pSrc on
        unsigned char *pDst = pOut + static_cast<size_t>(y) * nBytesPerRow;
        for (int i = 0; i < nBytesPerRow; ++i) {
            unsigned int b = static_cast<unsigned int>(pSrc[i]) << nShift;
            if (nShift && i + 1 < nSrcLeft)
                b |= pSrc[i + 1] >> (8 - nShift);
            pDst[i] = static_cast<unsigned char>(b);
        }
        pDst[nBytesPerRow - 1] &= lastMask;
    }
    return pOut;
}

int CutInto(ostrane_analyzer *a, CallScope &call, const ostrane_rect &rect, ostrane_image *out)
{
    const int nBytesPerRow = (rect.right - rect.left + 1 + 7) / 8;
    a->pCut = CutExactly(a->page, rect, nBytesPerRow);
    if (!a->pCut)
        return call.Finish(OSTRANE_NO_MEMORY, "memory ran out while cutting out (%d,%d)-(%d,%d)",
                           rect.left, rect.top, rect.right, rect.bottom);
    *out = ostrane_image{a->pCut, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
                         nBytesPerRow, rect};
    return call.Finish(OSTRANE_OK);
}

// Checks what every cut-out needs and releases the previous cut-out, so that a refused cut hands
// out nothing (out all zero). OSTRANE_OK when the cut can go ahead.
int StartCutOut(ostrane_analyzer *a, CallScope &call, ostrane_image *out)
{
    if (!out)
        return call.Finish(OSTRANE_BAD_ARGUMENT, "the image's pointer is NULL");
    *out = ostrane_image{};
    PlatformFree(a->pCut);
    a->pCut = nullptr;
    if (!a->page.pBits)
        return call.Finish(OSTRANE_NO_PAGE);
    return OSTRANE_OK;
}
} // namespace

extern "C" OSTRANE_API int ostrane_cut_cell(ostrane_analyzer *analyzer, int table, int cell,
                                            ostrane_image *out)
{
    if (!analyzer)
        return OSTRANE_BAD_ARGUMENT;
    CallScope call(analyzer);
    if (const int nRefused = StartCutOut(analyzer, call, out))
        return nRefused;
    const ostrane_cell *pCell = WholeCell(analyzer, table, cell);
    if (!pCell)
        return call.Finish(OSTRANE_BAD_ARGUMENT, "no cell %d in table %d", cell, table);
    const ostrane_rect &inner = pCell->inner;
    if (inner.right < inner.left || inner.bottom < inner.top) {
        out->rect = inner; // nothing inside the borders: an empty image
        return call.Finish(OSTRANE_OK);
    }
    return CutInto(analyzer, call, inner, out);
}

extern "C" OSTRANE_API int ostrane_cut_rect(ostrane_analyzer *analyzer, ostrane_rect rect,
                                            ostrane_image *out)
{
    if (!analyzer)
        return OSTRANE_BAD_ARGUMENT;
    CallScope call(analyzer);
    if (const int nRefused = StartCutOut(analyzer, call, out))
        return nRefused;
    if (!IsInside(rect, analyzer->page))
        return call.Finish(OSTRANE_BAD_ARGUMENT,
                           "the rectangle (%d,%d)-(%d,%d) does not lie inside the %d x %d page",
                           rect.left, rect.top, rect.right, rect.bottom, analyzer->page.nWidth,
                           analyzer->page.nHeight);
    return CutInto(analyzer, call, rect, out);
}

extern "C" OSTRANE_API int ostrane_erased_page(ostrane_analyzer *analyzer, ostrane_image *out)
{
    if (!analyzer || !out)
        return OSTRANE_BAD_ARGUMENT;
    *out = ostrane_image{};
    if (!analyzer->page.pBits)
        return OSTRANE_NO_PAGE;
    const RetainedPage &page = analyzer->page;
    *out = ostrane_image{page.pBits, page.nWidth, page.nHeight, page.nBytesPerLine,
                         ostrane_rect{0, 0, page.nWidth - 1, page.nHeight - 1}};
    return OSTRANE_OK;
}
