// Reports without a handler go to standard error, one line each, marked with the library's name.
#include <cstdio>

#include "platform/SystemLayer.h"

void PlatformShowMessage(const char *pszText)
{
    std::fprintf(stderr, "ostrane: %s\n", pszText);
}
