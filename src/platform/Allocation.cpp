// Heap allocation for the whole library, counted so that tests can fail any single request.
#include "platform/Platform.h"

#include <atomic>
#include <cstdlib>

namespace {
// Atomic, since analyses of separate pages may run on several threads at once.
std::atomic<long> g_nRequests{0};
std::atomic<long> g_nFailAt{-1}; // request number that fails; -1 when disarmed

// Counts one request and says whether the switch makes it fail.
bool CountRequest()
{
    const long n = ++g_nRequests;
    long failAt = n;
    return g_nFailAt.load(std::memory_order_relaxed) == n &&
           g_nFailAt.compare_exchange_strong(failAt, -1);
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

void *PlatformMalloc(size_t nBytes)
{
    if (CountRequest())
        return nullptr;
    return std::malloc(nBytes ? nBytes : 1);
}

void *PlatformCalloc(size_t nCount, size_t nSize)
{
    if (CountRequest())
        return nullptr;
    if (nCount == 0 || nSize == 0)
        return std::calloc(1, 1);
    return std::calloc(nCount, nSize);
}

void *PlatformRealloc(void *pBlock, size_t nBytes)
{
    if (CountRequest())
        return nullptr;
    return std::realloc(pBlock, nBytes ? nBytes : 1);
}

void PlatformFree(void *pBlock)
{
    std::free(pBlock);
}
