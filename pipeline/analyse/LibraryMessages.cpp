/*
 * Keeps a current collector per thread. Collectors nest: each remembers the one it replaces and
 * restores it when destroyed, so they must end in reverse order of creation.
 */
#include "analyse/LibraryMessages.h"

#include <cstdio>

#include "ostrane.h"

namespace {
thread_local LibraryMessages *t_collector = nullptr;

void OSTRANE_CALL OnLibraryMessage(const char *text, void *)
{
    if (t_collector)
        t_collector->texts.push_back(text);
    else
        std::fprintf(stderr, "ostrane: %s\n", text);
}
} // namespace

void InstallLibraryMessageHandler()
{
    SetFormMessageHandler(OnLibraryMessage, nullptr);
}

LibraryMessages::LibraryMessages() : outer_(t_collector)
{
    t_collector = this;
}

LibraryMessages::~LibraryMessages()
{
    t_collector = outer_;
}
