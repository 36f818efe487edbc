// The image block on POSIX systems: a zero-filled heap block that never moves, so locking is only a
// hand-over of its address. The handle is the address itself.
#include "platform/Platform.h"

PlatformImageHandle PlatformAllocImageBlock(size_t nBytes)
{
    return PlatformCalloc(nBytes, 1);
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
