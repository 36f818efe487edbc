/*
 * Owns one page buffer and one cell buffer in globals; a buffer changes hands by pointer, and the
 * page's pointer and sizes are always cleared together.
 */
#include "interface/ModuleState.h"

#include "platform/Platform.h"

unsigned char *n_pFormImage = nullptr;
int n_nFormWidth = 0;
int n_nFormHeight = 0;
int n_nFormBytesPerLine = 0;
unsigned char *n_pCellIamge = nullptr;

void ReleaseModuleImages()
{
    PlatformFree(n_pFormImage);
    n_pFormImage = nullptr;
    n_nFormWidth = n_nFormHeight = n_nFormBytesPerLine = 0;
    PlatformFree(n_pCellIamge);
    n_pCellIamge = nullptr;
}

unsigned char *TakeRetainedBlock(size_t nBytes)
{
    void *pBlock = PlatformRealloc(n_pFormImage, nBytes);
    if (!pBlock)
        return nullptr;
    // The resize may have moved the block, so the old pointer is dropped here; otherwise the
    // release inside RetainFormImage would free the block just given to the caller.
    n_pFormImage = nullptr;
    n_nFormWidth = n_nFormHeight = n_nFormBytesPerLine = 0;
    return static_cast<unsigned char *>(pBlock);
}

void RetainFormImage(unsigned char *pImage, int nWidth, int nHeight, int nBytesPerLine)
{
    ReleaseModuleImages();
    n_pFormImage = pImage;
    n_nFormWidth = nWidth;
    n_nFormHeight = nHeight;
    n_nFormBytesPerLine = nBytesPerLine;
}

namespace {
// Releases the module's images when the library is unloaded (or the program ends).
struct ModuleImagesAtExit {
    ~ModuleImagesAtExit() { ReleaseModuleImages(); }
} g_releaseAtExit;
} // namespace
