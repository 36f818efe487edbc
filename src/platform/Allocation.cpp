// Heap allocation for the whole library, counted so that tests can fail any single request.
#include "platform/Platform.h"
#include "platform/SystemLayer.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Atomic, since analyses of separate pages may run on several threads at once.
std::atomic<long> g_nRequests{0};
std::atomic<long> g_nFailAt{-1}; // request number that fails; -1 when disarmed

std::atomic<long> g_nLiveBlocks{0};
thread_local bool t_bExhausted = false;
thread_local long t_nFailedRequests = 0;

// Blocks a thread keeps between analyses, the largest it has had, N at most.
template <int N>
struct KeptBlocks {
    void *apBlock[N] = {};
    size_t anHeld[N] = {};
    KeptBlocks() = default;
    KeptBlocks(const KeptBlocks &) = delete;
    KeptBlocks &operator=(const KeptBlocks &) = delete;
    ~KeptBlocks()
    {
        for (void *pBlock : apBlock)
            std::free(pBlock);
    }
    // Hands over the largest kept block when it holds nWanted bytes (null otherwise).
    void *Take(size_t nWanted, size_t *pnHeld)
    {
        int k = 0;
        for (int i = 1; i < N; ++i)
            if (anHeld[i] > anHeld[k])
                k = i;
        if (!apBlock[k] || anHeld[k] < nWanted)
            return nullptr;
        void *pBlock = apBlock[k];
        *pnHeld = anHeld[k];
        apBlock[k] = nullptr;
        anHeld[k] = 0;
        return pBlock;
    }
    // Keeps the block in an empty slot or in place of the smallest kept block when that is
    // smaller; whichever block is left over is released.
    void Keep(void *pBlock, size_t nHeld)
    {
        int k = 0;
        for (int i = 1; i < N; ++i)
            if (!apBlock[i] || (apBlock[k] && anHeld[i] < anHeld[k]))
                k = i;
        if (apBlock[k] && anHeld[k] >= nHeld) {
            std::free(pBlock);
            return;
        }
        std::free(apBlock[k]);
        apBlock[k] = pBlock;
        anHeld[k] = nHeld;
    }
};
// Two working blocks, since an analysis holds the component pass's block while line extraction
// takes one of its own, and the memory of one page copy.
thread_local KeptBlocks<2> t_keptWork;
thread_local KeptBlocks<1> t_keptImage;
} // namespace

// A group of blocks carved from one heap block. Each block is preceded by its size; the group
// sits at the start of its own heap block and is released when it is closed and its last block is
// released. A thread's live groups are listed so that a release can tell their blocks apart.
struct PlatformBlockGroup {
    unsigned char *pEnd;  // end of the heap block
    unsigned char *pNext; // where the next block's size goes
    size_t nLive;         // blocks carved and not released
    bool bOpen;           // more blocks may still be carved
};

namespace {
// Every block starts on this boundary, which suits the tables of ints that groups hold; a group
// of a speckled page holds millions of blocks of one run, so each byte of overhead counts.
constexpr size_t GROUP_ALIGN = 4;
constexpr int MAX_LIVE_GROUPS = 32; // per thread; an analysis holds one or two

size_t RoundUp(size_t n)
{
    return (n + GROUP_ALIGN - 1) & ~(GROUP_ALIGN - 1);
}

constexpr size_t GROUP_HEADER = (sizeof(PlatformBlockGroup) + GROUP_ALIGN - 1) & ~(GROUP_ALIGN - 1);
constexpr size_t BLOCK_HEADER = 4; // the block's size, as 32 bits

thread_local PlatformBlockGroup *t_apGroups[MAX_LIVE_GROUPS];
thread_local int t_nGroups = 0;

PlatformBlockGroup *GroupOf(const void *pBlock)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(pBlock);
    for (int i = 0; i < t_nGroups; ++i) {
        PlatformBlockGroup *pGroup = t_apGroups[i];
        if (p > reinterpret_cast<uintptr_t>(pGroup) && p < reinterpret_cast<uintptr_t>(pGroup->pEnd))
            return pGroup;
    }
    return nullptr;
}

size_t MemberSize(const void *pBlock)
{
    uint32_t n;
    std::memcpy(&n, static_cast<const unsigned char *>(pBlock) - BLOCK_HEADER, sizeof n);
    return n;
}

// Releases the group's memory once it is closed and holds no live block.
void ReleaseGroupIfDone(PlatformBlockGroup *pGroup)
{
    if (pGroup->bOpen || pGroup->nLive)
        return;
    for (int i = 0; i < t_nGroups; ++i)
        if (t_apGroups[i] == pGroup) {
            t_apGroups[i] = t_apGroups[--t_nGroups];
            break;
        }
    std::free(pGroup);
}

// Counts one request and says whether the switch makes it fail.
bool CountRequest()
{
    const long n = ++g_nRequests;
    long failAt = n;
    const bool bFail = g_nFailAt.load(std::memory_order_relaxed) == n &&
                       g_nFailAt.compare_exchange_strong(failAt, -1);
    t_bExhausted |= bFail;
    t_nFailedRequests += bFail;
    return bFail;
}

// Marks a real failure of the heap as well as one the switch made.
void *Checked(void *pBlock)
{
    t_bExhausted |= pBlock == nullptr;
    t_nFailedRequests += pBlock == nullptr;
    return pBlock;
}

// Gives a large block the system's large pages, where it has them.
void *AdviseLarge(void *pBlock, size_t nBytes)
{
    if (pBlock && nBytes >= PLATFORM_LARGE_BLOCK)
        PlatformAdviseLargeBlock(pBlock, nBytes);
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

long PlatformFailedRequestCount()
{
    return t_nFailedRequests;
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
    return Live(AdviseLarge(std::malloc(nBytes ? nBytes : 1), nBytes));
}

void *PlatformCalloc(size_t nCount, size_t nSize)
{
    if (CountRequest())
        return nullptr;
    if (nCount == 0 || nSize == 0)
        return Live(std::calloc(1, 1));
    return Live(AdviseLarge(std::calloc(nCount, nSize), nCount * nSize));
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
        return Live(AdviseLarge(std::realloc(nullptr, nWanted), nWanted));
    PlatformBlockGroup *pGroup = t_nGroups ? GroupOf(pBlock) : nullptr;
    const size_t nHeld = pGroup ? MemberSize(pBlock) : PlatformSystemBlockSize(pBlock);
    if (nWanted <= nHeld)
        return pBlock;
    const size_t nRoomy = nHeld + nHeld / 2;
    if (pGroup) { // a grouped block moves out to a heap block of its own
        void *pMoved = std::malloc(nRoomy > nWanted ? nRoomy : nWanted);
        if (!pMoved && nRoomy > nWanted)
            pMoved = std::malloc(nWanted);
        if (!pMoved)
            return Checked(nullptr);
        std::memcpy(pMoved, pBlock, nHeld);
        --pGroup->nLive;
        ReleaseGroupIfDone(pGroup);
        return pMoved;
    }
    void *pGrown = nullptr;
    if (nRoomy > nWanted)
        pGrown = AdviseLarge(std::realloc(pBlock, nRoomy), nRoomy);
    if (!pGrown)
        pGrown = AdviseLarge(std::realloc(pBlock, nWanted), nWanted);
    return Checked(pGrown);
}

void PlatformFree(void *pBlock)
{
    if (!pBlock)
        return;
    --g_nLiveBlocks;
    if (t_nGroups) {
        if (PlatformBlockGroup *pGroup = GroupOf(pBlock)) {
            --pGroup->nLive;
            ReleaseGroupIfDone(pGroup);
            return;
        }
    }
    std::free(pBlock);
}

PlatformBlockGroup *PlatformOpenBlockGroup(size_t nBlocks, size_t nBytes)
{
    if (CountRequest())
        return nullptr;
    if (t_nGroups == MAX_LIVE_GROUPS)
        return static_cast<PlatformBlockGroup *>(Checked(nullptr));
    const size_t nRoom = GROUP_HEADER + nBytes + nBlocks * (BLOCK_HEADER + GROUP_ALIGN);
    void *pMemory = Checked(AdviseLarge(std::malloc(nRoom), nRoom));
    if (!pMemory)
        return nullptr;
    PlatformBlockGroup *pGroup = static_cast<PlatformBlockGroup *>(pMemory);
    pGroup->pEnd = static_cast<unsigned char *>(pMemory) + nRoom;
    pGroup->pNext = static_cast<unsigned char *>(pMemory) + GROUP_HEADER;
    pGroup->nLive = 0;
    pGroup->bOpen = true;
    t_apGroups[t_nGroups++] = pGroup;
    return pGroup;
}

void *PlatformTakeFromGroup(PlatformBlockGroup *pGroup, size_t nBytes)
{
    const size_t nHeld = RoundUp(nBytes ? nBytes : 1);
    if (nHeld > UINT32_MAX ||
        static_cast<size_t>(pGroup->pEnd - pGroup->pNext) < BLOCK_HEADER + nHeld)
        return nullptr;
    const uint32_t nSize = static_cast<uint32_t>(nHeld);
    std::memcpy(pGroup->pNext, &nSize, sizeof nSize);
    void *pBlock = pGroup->pNext + BLOCK_HEADER;
    pGroup->pNext += BLOCK_HEADER + nHeld;
    ++pGroup->nLive;
    ++g_nLiveBlocks;
    return pBlock;
}

void PlatformCloseBlockGroup(PlatformBlockGroup *pGroup)
{
    if (!pGroup)
        return;
    pGroup->bOpen = false;
    ReleaseGroupIfDone(pGroup);
}

void *PlatformSystemAllocate(void *(*pfnAllocate)(size_t), size_t nBytes)
{
    if (CountRequest())
        return nullptr;
    return Checked(pfnAllocate(nBytes));
}

namespace {
template <int N>
void *TakeKept(KeptBlocks<N> &kept, size_t nBytes, size_t *pnHeld)
{
    *pnHeld = 0;
    if (CountRequest())
        return nullptr;
    const size_t nWanted = nBytes ? nBytes : 1;
    size_t nHeld = 0;
    void *pBlock = kept.Take(nWanted, &nHeld);
    if (!pBlock) {
        pBlock = AdviseLarge(std::malloc(nWanted), nWanted);
        nHeld = nWanted;
    }
    if (Live(pBlock))
        *pnHeld = nHeld;
    return pBlock;
}

template <int N>
void ReturnKept(KeptBlocks<N> &kept, void *pBlock, size_t nHeld)
{
    if (!pBlock)
        return;
    --g_nLiveBlocks;
    if (nHeld > PLATFORM_KEPT_WORK_BLOCK) {
        std::free(pBlock);
        return;
    }
    kept.Keep(pBlock, nHeld);
}
} // namespace

void *PlatformTakeWorkBlock(size_t nBytes, size_t *pnHeld)
{
    return TakeKept(t_keptWork, nBytes, pnHeld);
}

void PlatformReturnWorkBlock(void *pBlock, size_t nHeld)
{
    ReturnKept(t_keptWork, pBlock, nHeld);
}

void *PlatformTakeImageMemory(size_t nBytes, size_t *pnHeld)
{
    return TakeKept(t_keptImage, nBytes, pnHeld);
}

void PlatformReturnImageMemory(void *pBlock, size_t nHeld)
{
    ReturnKept(t_keptImage, pBlock, nHeld);
}
