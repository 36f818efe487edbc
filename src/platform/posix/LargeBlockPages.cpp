// Large blocks on POSIX systems: where the system offers them, the whole 2 MB stretches inside a
// block are asked to be backed by large pages, so that filling a block of tens of megabytes takes
// a few dozen page faults instead of thousands. Only a hint: nothing changes when it is refused.
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/SystemLayer.h"

void PlatformAdviseLargeBlock(void *pBlock, size_t nBytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t LARGE_PAGE = uintptr_t(2) << 20;
    const uintptr_t nBegin = (reinterpret_cast<uintptr_t>(pBlock) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t nEnd = (reinterpret_cast<uintptr_t>(pBlock) + nBytes) & ~(LARGE_PAGE - 1);
    if (nEnd > nBegin)
        madvise(reinterpret_cast<void *>(nBegin), nEnd - nBegin, MADV_HUGEPAGE);
#else
    (void)pBlock;
    (void)nBytes;
#endif
}
