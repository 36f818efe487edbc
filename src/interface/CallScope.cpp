// What one call on a handle leaves on it: its result code, the sentence saying why, and the texts
// the library reported while it ran. The reports reach the handle through the calling thread's
// message route, so two handles on two threads never see each other's texts, and the
// process-wide handler of the compatibility layer is not involved.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interface/Analyzer.h"

namespace {
// Runs as the thread's message sink while a CallScope lives; pUser is the handle its constructor
// registered. nCount doubles as the index of the next free slot.
void CollectIntoHandle(const char *pszText, void *pUser)
{
    CallMessages &messages = static_cast<ostrane_analyzer *>(pUser)->messages;
    // Once the slots are full, later texts are dropped and the earliest stay. This keeps nCount
    // within the array, which ostrane_message relies on for its bounds check.
    if (messages.nCount >= OSTRANE_MAX_MESSAGES)
        return;
    // A text longer than its slot is cut short but still terminated; a null one is stored as an
    // empty text and still counted.
    std::snprintf(messages.aszTexts[messages.nCount], sizeof messages.aszTexts[0], "%s",
                  pszText ? pszText : "");
    ++messages.nCount;
}
} // namespace

// The failed-request count is sampled before anything else happens, as the baseline RanOutOfMemory
// compares against.
CallScope::CallScope(ostrane_analyzer *pAnalyzer)
    : m_pAnalyzer(pAnalyzer), m_pfnPreviousSink(nullptr), m_pPreviousUser(nullptr),
      m_nFailedAtStart(PlatformFailedRequestCount())
{
    // Resetting the count is enough to forget the previous call's texts, since ostrane_message
    // refuses indexes from nCount up.
    m_pAnalyzer->messages.nCount = 0;
    m_pAnalyzer->nCode = OSTRANE_OK;
    std::snprintf(m_pAnalyzer->szError, sizeof m_pAnalyzer->szError, "%s",
                  ostrane_errstr(OSTRANE_OK));
    PlatformRouteMessages(CollectIntoHandle, m_pAnalyzer, &m_pfnPreviousSink, &m_pPreviousUser);
}

CallScope::~CallScope()
{
    // Being in the destructor, this puts the earlier route back on every return path, so nested
    // scopes unwind in order.
    PlatformRouteMessages(m_pfnPreviousSink, m_pPreviousUser, nullptr, nullptr);
}

bool CallScope::RanOutOfMemory() const
{
    return PlatformFailedRequestCount() != m_nFailedAtStart;
}

// Hands nCode back so that a caller can record the result and return it in one statement. A null
// pszFormat selects the code's fixed sentence.
int CallScope::Finish(int nCode, const char *pszFormat, ...)
{
    m_pAnalyzer->nCode = nCode;
    if (!pszFormat) {
        std::snprintf(m_pAnalyzer->szError, sizeof m_pAnalyzer->szError, "%s",
                      ostrane_errstr(nCode));
        return nCode;
    }
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(m_pAnalyzer->szError, sizeof m_pAnalyzer->szError, pszFormat, args);
    va_end(args);
    return nCode;
}

extern "C" OSTRANE_API const char *ostrane_errstr(int code)
{
    switch (code) {
    case OSTRANE_OK:
        return "not an error";
    case OSTRANE_NO_TABLE:
        return "no table found on the page";
    case OSTRANE_NO_RULING:
        return "no ruling on the page is long enough to measure the skew";
    case OSTRANE_BAD_ARGUMENT:
        return "bad argument";
    case OSTRANE_PAGE_TOO_LARGE:
        // The limit is spelled out here, whereas ostrane_skew prints OSTRANE_MAX_SIDE; a change to
        // one needs the other.
        return "the page is larger than 10000 pixels on a side";
    case OSTRANE_NO_MEMORY:
        return "out of memory";
    case OSTRANE_NO_PAGE:
        return "no analysed page: the last analysis on this handle failed or none was made";
    default:
        return "unknown result code";
    }
}

extern "C" OSTRANE_API int ostrane_errcode(const ostrane_analyzer *analyzer)
{
    return analyzer ? analyzer->nCode : OSTRANE_BAD_ARGUMENT;
}

extern "C" OSTRANE_API const char *ostrane_errmsg(const ostrane_analyzer *analyzer)
{
    return analyzer ? analyzer->szError : "the analyzer handle is NULL";
}

extern "C" OSTRANE_API int ostrane_message_count(const ostrane_analyzer *analyzer)
{
    return analyzer ? analyzer->messages.nCount : 0;
}

extern "C" OSTRANE_API const char *ostrane_message(const ostrane_analyzer *analyzer, int index)
{
    // With nCount 3, indexes 0 to 2 give a text and 3 gives null.
    if (!analyzer || index < 0 || index >= analyzer->messages.nCount)
        return nullptr;
    // Points into the handle itself, so the next CallScope on this handle may overwrite the text.
    return analyzer->messages.aszTexts[index];
}
