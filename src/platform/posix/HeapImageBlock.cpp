// The image block on POSIX systems: a zero-filled heap block that never moves, so locking is only a
// hand-over of its address. The handle is the address itself.
#include <cstring>

#include "platform/Platform.h"

PlatformImageHandle PlatformAllocImageBlock(size_t nBytes)
{
    return PlatformCalloc(nBytes, 1);
}

// A block that is filled whole at once is not cleared first.
PlatformImageHandle PlatformAllocImageBlockCopy(const void *pSource, size_t nBytes)
{
    void *pBlock = PlatformMalloc(nBytes);
    if (pBlock && nBytes)
        std::memcpy(pBlock, pSource, nBytes);
    return pBlock;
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
    PlatformFree(hBlock);
}
