// The usable size of a C heap block on POSIX systems.
#if defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

#include "platform/SystemLayer.h"

size_t PlatformSystemBlockSize(void *pBlock)
{
#if defined(__APPLE__)
    return malloc_size(pBlock);
#else
    return malloc_usable_size(pBlock);
#endif
}
