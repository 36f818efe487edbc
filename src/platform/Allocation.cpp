// Heap allocation for the whole library, counted so that tests can fail any single request.
#include "platform/Platform.h"

#include <cstdlib>

namespace {
long g_nRequests = 0;
long g_nFailAt = -1; // request number that fails; -1 when disarmed

// Counts one request and says whether the switch makes it fail.
bool CountRequest()
{
    ++g_nRequests;
    if (g_nFailAt >= 0 && g_nRequests == g_nFailAt) {
        g_nFailAt = -1;
        return true;
    }
    return false;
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
