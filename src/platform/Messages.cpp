// Message reports: the library's fixed texts go to the host's handler, or to standard error.
#include "platform/Platform.h"

#include <cstdio>

namespace {
FormMessageHandler g_pfnHandler = nullptr;
void *g_pUser = nullptr;
} // namespace

void PlatformSetMessageHandler(FormMessageHandler pfnHandler, void *pUser)
{
    g_pfnHandler = pfnHandler;
    g_pUser = pfnHandler ? pUser : nullptr;
}

void PlatformReport(const char *pszText)
{
    if (g_pfnHandler) {
        g_pfnHandler(pszText, g_pUser);
        return;
    }
    std::fprintf(stderr, "ostrane: %s\n", pszText);
}
