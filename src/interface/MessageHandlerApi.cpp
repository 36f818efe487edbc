// The exported choice of where the library's messages go.
#include "platform/Platform.h"

extern "C" OSTRANE_API void OSTRANE_CALL SetFormMessageHandler(FormMessageHandler pfnHandler,
                                                               void *pUser)
{
    PlatformSetMessageHandler(pfnHandler, pUser);
}
