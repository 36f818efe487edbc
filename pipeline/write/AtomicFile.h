// Writing a file so that readers see either the old file or the whole new one: the data go to a
// temporary file in the same directory, which replaces the target by a rename once complete. A
// file that is not committed leaves nothing behind.
#pragma once

#include <cstdio>
#include <string>

class AtomicFile {
  public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    ~AtomicFile(); // removes the temporary file unless committed

    // Creates the temporary file for `path`. Returns an empty string or the reason.
    std::string Open(const std::string &path);

    FILE *Stream() const { return stream_; }

    // Flushes, closes and renames the temporary file over the target.
    std::string Commit();

  private:
    std::string path_;
    std::string temp_;
    FILE *stream_ = nullptr;
};

// The permission bits new files get (0666 less the umask); read once at start-up, before any
// thread runs, since reading the umask means setting it.
void NoteFileCreationMode();
