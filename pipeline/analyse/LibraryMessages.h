// The library's messages (out of memory, ...) while a page is worked on are collected for that
// page, whichever thread works on it, and reported with the page's name.
#pragma once

#include <string>
#include <vector>

// Routes the library's messages to the collector of the calling thread. Call once, before the
// workers start.
void InstallLibraryMessageHandler();

// Collects the messages the library reports on this thread during the collector's life.
class LibraryMessages {
  public:
    LibraryMessages();
    ~LibraryMessages();
    LibraryMessages(const LibraryMessages &) = delete;
    LibraryMessages &operator=(const LibraryMessages &) = delete;

    std::vector<std::string> texts;

  private:
    LibraryMessages *outer_;
};
