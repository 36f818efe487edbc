// The image block on POSIX systems: a heap block that never moves, so locking is only a hand-over
// of its address. Its memory is kept by the thread (PlatformTakeImageMemory), so that the next
// page of a batch finds the copy's pages in place instead of having the system clear fresh ones
// for it; the size it holds is kept just before the address handed out, which is the handle.
#include <cstring>

#include "platform/Platform.h"

namespace {
// Room before the image for the size of the block, kept at the alignment of a heap block.
constexpr size_t IMAGE_HEADER = 16;

// A block of at least nBytes after its header, or null after a failed request.
unsigned char *TakeImageBlock(size_t nBytes)
{
    size_t nHeld = 0;
    void *pBlock = PlatformTakeImageMemory(IMAGE_HEADER + nBytes, &nHeld);
    if (!pBlock)
        return nullptr;
    std::memcpy(pBlock, &nHeld, sizeof nHeld);
    return static_cast<unsigned char *>(pBlock) + IMAGE_HEADER;
}
} // namespace

PlatformImageHandle PlatformAllocImageBlock(size_t nBytes)
{
    unsigned char *pImage = TakeImageBlock(nBytes);
    if (pImage && nBytes)
        std::memset(pImage, 0, nBytes);
    return pImage;
}

// A block that is filled whole at once is not cleared first.
PlatformImageHandle PlatformAllocImageBlockCopy(const void *pSource, size_t nBytes)
{
    unsigned char *pImage = TakeImageBlock(nBytes);
    if (pImage && nBytes)
        std::memcpy(pImage, pSource, nBytes);
    return pImage;
}

unsigned char *PlatformLockImageBlock(PlatformImageHandle hBlock)
{
    return static_cast<unsigned char *>(hBlock);
}

void PlatformUnlockImageBlock(PlatformImageHandle)
{
}

void PlatformFreeImageBlock(PlatformImageHandle hBlock)
{
    if (!hBlock)
        return;
    unsigned char *pBlock = static_cast<unsigned char *>(hBlock) - IMAGE_HEADER;
    size_t nHeld = 0;
    std::memcpy(&nHeld, pBlock, sizeof nHeld);
    PlatformReturnImageMemory(pBlock, nHeld);
}
