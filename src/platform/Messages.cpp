// Message reports: the library's fixed texts go to the host's handler, or, while it has set none,
// to the system's own way of showing them (standard error, or a message box on Windows).
#include "platform/Platform.h"
#include "platform/SystemLayer.h"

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
    PlatformShowMessage(pszText);
}
