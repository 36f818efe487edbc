// Large blocks on Windows: the heap decides how they are backed, so there is nothing to ask.
#include "platform/SystemLayer.h"

void PlatformAdviseLargeBlock(void *, size_t) {}
