// Message reports: the library's fixed texts go to the sink the calling thread routed them to (an
// analyzer handle's call), else to the host's handler, or, while it has set none, to the system's
// own way of showing them (standard error, or a message box on Windows).
#include "platform/Platform.h"
#include "platform/SystemLayer.h"

namespace {
FormMessageHandler g_pfnHandler = nullptr;
void *g_pUser = nullptr;
thread_local PlatformMessageSink t_pfnSink = nullptr;
thread_local void *t_pSinkUser = nullptr;
} // namespace

void PlatformSetMessageHandler(FormMessageHandler pfnHandler, void *pUser)
{
    g_pfnHandler = pfnHandler;
    g_pUser = pfnHandler ? pUser : nullptr;
}

void PlatformRouteMessages(PlatformMessageSink pfnSink, void *pUser,
                           PlatformMessageSink *ppfnPrevious, void **ppPreviousUser)
{
    if (ppfnPrevious)
        *ppfnPrevious = t_pfnSink;
    if (ppPreviousUser)
        *ppPreviousUser = t_pSinkUser;
    t_pfnSink = pfnSink;
    t_pSinkUser = pfnSink ? pUser : nullptr;
}

void PlatformReport(const char *pszText)
{
    if (t_pfnSink) {
        t_pfnSink(pszText, t_pSinkUser);
        return;
    }
    if (g_pfnHandler) {
        g_pfnHandler(pszText, g_pUser);
        return;
    }
    PlatformShowMessage(pszText);
}
