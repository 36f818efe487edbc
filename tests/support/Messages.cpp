/*
 * Routes the library's messages into the live MessageCapture through a handler set on construction
 * and cleared on destruction.
 */
#include "support/Messages.h"

#include "ostrane.h"

namespace {
void OSTRANE_CALL Collect(const char *pszText, void *pUser)
{
    static_cast<MessageCapture *>(pUser)->texts.emplace_back(pszText);
}
} // namespace

MessageCapture::MessageCapture()
{
    SetFormMessageHandler(Collect, this);
}

MessageCapture::~MessageCapture()
{
    SetFormMessageHandler(nullptr, nullptr);
}
