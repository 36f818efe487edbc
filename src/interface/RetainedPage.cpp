// The page a handle keeps after an analysis, for its cut-outs. Its block passes from one page to
// the next, grown when a page needs more, so that a run of pages reuses one block.
#include "interface/Analyzer.h"
#include "platform/Platform.h"

unsigned char *TakeRetainedBlock(RetainedPage *pKeep, size_t nBytes)
{
    void *pBlock = PlatformRealloc(pKeep->pBits, nBytes);
    if (!pBlock)
        return nullptr;
    *pKeep = RetainedPage{};
    return static_cast<unsigned char *>(pBlock);
}

void KeepPage(RetainedPage *pKeep, unsigned char *pBits, int nWidth, int nHeight, int nBytesPerLine)
{
    ReleaseRetainedPage(pKeep);
    *pKeep = RetainedPage{pBits, nWidth, nHeight, nBytesPerLine};
}

void ReleaseRetainedPage(RetainedPage *pKeep)
{
    PlatformFree(pKeep->pBits);
    *pKeep = RetainedPage{};
}
