// The usable size of a C heap block on Windows.
#include <malloc.h>

#include "platform/SystemLayer.h"

size_t PlatformSystemBlockSize(void *pBlock)
{
    return _msize(pBlock);
}
