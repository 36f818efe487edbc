// Heap allocation for the whole library, counted so that tests can fail any single request.
#include "platform/Platform.h"
#include "platform/SystemLayer.h"

#include <atomic>
#include <cstdlib>

namespace {
// Atomic, since analyses of separate pages may run on several threads at once.
std::atomic<long> g_nRequests{0};
std::atomic<long> g_nFailAt{-1}; // request number that fails; -1 when disarmed

std::atomic<long> g_nLiveBlocks{0};
thread_local bool t_bExhausted = false;

// The working block a thread keeps between analyses.
struct KeptBlock {
    void *pBlock = nullptr;
    size_t nHeld = 0;
    KeptBlock() = default;
    KeptBlock(const KeptBlock &) = delete;
    KeptBlock &operator=(const KeptBlock &) = delete;
    ~KeptBlock() { std::free(pBlock); }
};
thread_local KeptBlock t_kept;

// Counts one request and says whether the switch makes it fail.
bool CountRequest()
{
    const long n = ++g_nRequests;
    long failAt = n;
    const bool bFail = g_nFailAt.load(std::memory_order_relaxed) == n &&
                       g_nFailAt.compare_exchange_strong(failAt, -1);
    t_bExhausted |= bFail;
    return bFail;
}

// Marks a real failure of the heap as well as one the switch made.
void *Checked(void *pBlock)
{
    t_bExhausted |= pBlock == nullptr;
    return pBlock;
}

// Counts a new heap block.
void *Live(void *pBlock)
{
    if (pBlock)
        ++g_nLiveBlocks;
    return Checked(pBlock);
}
} // namespace

void PlatformFailAllocationAfter(long n)
{
    g_nFailAt = n > 0 ? g_nRequests + n : -1;
}

long PlatformAllocationCount()
{
    return g_nRequests;
}

long PlatformLiveBlockCount()
{
    return g_nLiveBlocks;
}

bool PlatformTakeExhaustion()
{
    const bool bExhausted = t_bExhausted;
    t_bExhausted = false;
    return bExhausted;
}

void *PlatformMalloc(size_t nBytes)
{
    if (CountRequest())
        return nullptr;
    return Live(std::malloc(nBytes ? nBytes : 1));
}

void *PlatformCalloc(size_t nCount, size_t nSize)
{
    if (CountRequest())
        return nullptr;
    if (nCount == 0 || nSize == 0)
        return Live(std::calloc(1, 1));
    return Live(std::calloc(nCount, nSize));
}

// The analysis tables grow one entry at a time. A block that still has room for the request stays
// where it is, and one that must grow takes room for half as much again as it holds (or exactly
// the request, when that is more), so that a table filled one entry at a time is copied O(1)
// times per entry, whatever the C runtime does on its own. A block is never shrunk.
void *PlatformRealloc(void *pBlock, size_t nBytes)
{
    if (CountRequest())
        return nullptr;
    const size_t nWanted = nBytes ? nBytes : 1;
    if (!pBlock)
        return Live(std::realloc(nullptr, nWanted));
    const size_t nHeld = PlatformSystemBlockSize(pBlock);
    if (nWanted <= nHeld)
        return pBlock;
    const size_t nRoomy = nHeld + nHeld / 2;
    void *pGrown = nullptr;
    if (nRoomy > nWanted)
        pGrown = std::realloc(pBlock, nRoomy);
    if (!pGrown)
        pGrown = std::realloc(pBlock, nWanted);
    return Checked(pGrown);
}

void PlatformFree(void *pBlock)
{
    if (pBlock)
        --g_nLiveBlocks;
    std::free(pBlock);
}

void *PlatformSystemAllocate(void *(*pfnAllocate)(size_t), size_t nBytes)
{
    if (CountRequest())
        return nullptr;
    return Checked(pfnAllocate(nBytes));
}

void *PlatformTakeWorkBlock(size_t nBytes, size_t *pnHeld)
{
    *pnHeld = 0;
    if (CountRequest())
        return nullptr;
    const size_t nWanted = nBytes ? nBytes : 1;
    void *pBlock = t_kept.pBlock;
    size_t nHeld = t_kept.nHeld;
    t_kept.pBlock = nullptr;
    t_kept.nHeld = 0;
    if (!pBlock || nHeld < nWanted) {
        std::free(pBlock); // too small: not held beside the new one
        pBlock = std::malloc(nWanted);
        nHeld = nWanted;
    }
    if (Live(pBlock))
        *pnHeld = nHeld;
    return pBlock;
}

void PlatformReturnWorkBlock(void *pBlock, size_t nHeld)
{
    if (!pBlock)
        return;
    --g_nLiveBlocks;
    if (nHeld > PLATFORM_KEPT_WORK_BLOCK) {
        std::free(pBlock);
        return;
    }
    std::free(t_kept.pBlock);
    t_kept.pBlock = pBlock;
    t_kept.nHeld = nHeld;
}
