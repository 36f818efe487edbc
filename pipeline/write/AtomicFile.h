// Writing an output so that readers see either the old file or the whole new one, and so that
// nothing but the output itself is ever left behind.
//
// A regular file (or a name where nothing is yet) is written to a temporary file in the same
// directory, which replaces the target by a rename once complete; the directory is created
// when missing. Where the system offers it the temporary file has no name until the rename (so
// that not even a killed process leaves one behind); else its name is kept in a process-wide list
// that RemoveTemporaryFilesOnSignals clears on an interrupt. A symbolic link is followed: the
// file it leads to is replaced and the link stays. A character device or a fifo (/dev/null, a
// pipe to another program) is written directly, never replaced by a file; a block device, a
// socket and a directory are refused. "-" is standard output.
#pragma once

#include <cstdio>
#include <string>

class AtomicFile {
  public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    ~AtomicFile(); // removes the temporary file unless committed

    // Gets `path` ready for writing. Returns an empty string or the reason.
    std::string Open(const std::string &path);

    FILE *Stream() const { return stream_; }
    // The descriptor under the stream, for a library that writes to one (flush the stream first).
    int Descriptor() const { return fd_; }
    // False when the stream cannot seek (a fifo, a terminal, a pipe on standard output).
    bool Seekable() const;
    // For a library that opens its output by name: the name of the temporary file (its own, or
    // the unnamed one's through /proc), which the library may truncate and seek in; Commit puts
    // what it wrote in place. Empty when the output is written directly (a device, a fifo,
    // standard output): write to a scratch file then and copy it to Stream().
    std::string TemporaryName() const;

    // Flushes and closes the stream and puts the file in place. Returns an empty string or the
    // reason; on a failure the target is left as it was (a device or a fifo may have had part).
    std::string Commit();

  private:
    std::string StartStream(int fd, bool owned);
    static ssize_t WriteAll(void *self, const char *data, size_t size);
    static int CloseDescriptor(void *self);

    enum class Kind { Replace, Direct, StandardOutput };
    Kind kind_ = Kind::Replace;
    std::string target_;     // the file to replace (links followed)
    std::string tempName_;   // the named temporary file; empty for an unnamed one
    FILE *stream_ = nullptr; // writes to fd_, keeping the first failure's reason
    int fd_ = -1;
    bool ownsFd_ = true; // false for standard output
    int writeError_ = 0; // errno of the first failed write or close
};

// The permission bits new files get (0666 less the umask); read once at start-up, before any
// thread runs, since reading the umask means setting it.
void NoteFileCreationMode();

// For a program: SIGINT, SIGTERM and SIGHUP remove every named temporary file of an output in
// progress before the process ends by the signal as it would have, and SIGPIPE is ignored so that
// writing to a closed pipe is an error the program reports. To be called before any thread is
// started: the signals are blocked in every thread and taken by one of their own.
void RemoveTemporaryFilesOnSignals();
