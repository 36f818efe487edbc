// The image block on Windows: a moveable, zero-filled block of global memory. The context locks it
// once, right after obtaining it, and unlocks it just before freeing it, so the address it works
// with holds for the whole analysis. The handle is the block's HGLOBAL.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstring>

#include "platform/Platform.h"
#include "platform/SystemLayer.h"

namespace {
void *AllocateGlobalBlock(size_t nBytes)
{
    // A moveable block of 0 bytes is created discarded and cannot be locked: ask for one byte, so
    // that an empty page still gets a block with an address.
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nBytes ? nBytes : 1);
}
} // namespace

PlatformImageHandle PlatformAllocImageBlock(size_t nBytes)
{
    return PlatformSystemAllocate(AllocateGlobalBlock, nBytes);
}

// Global memory is always obtained cleared.
PlatformImageHandle PlatformAllocImageBlockCopy(const void *pSource, size_t nBytes)
{
    PlatformImageHandle hBlock = PlatformAllocImageBlock(nBytes);
    if (hBlock && nBytes) {
        std::memcpy(PlatformLockImageBlock(hBlock), pSource, nBytes);
        PlatformUnlockImageBlock(hBlock);
    }
    return hBlock;
}

unsigned char *PlatformLockImageBlock(PlatformImageHandle hBlock)
{
    return static_cast<unsigned char *>(GlobalLock(static_cast<HGLOBAL>(hBlock)));
}

void PlatformUnlockImageBlock(PlatformImageHandle hBlock)
{
    GlobalUnlock(static_cast<HGLOBAL>(hBlock));
}

void PlatformFreeImageBlock(PlatformImageHandle hBlock)
{
    if (hBlock)
        GlobalFree(static_cast<HGLOBAL>(hBlock));
}
