/*
 * Settles where an image's bytes come from and opens streams over them. OpenImageSource leaves a
 * regular file to be read by its path, refuses a directory, and has ReadAll take anything else
 * into source.held. OpenSourceStream then chooses by held alone, so its callers handle both kinds
 * alike.
 */
#include "read/ImageSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Reads the descriptor to its end, up to the limit.
std::string ReadAll(int fd, std::vector<unsigned char> &bytes)
{
    constexpr size_t CHUNK = size_t(1) << 16;
    size_t used = 0;
    for (;;) {
        // Keeps room for a full CHUNK after the bytes used. Doubling (64 KB, 128 KB, 256 KB) keeps
        // the total copying linear in the input.
        if (bytes.size() < used + CHUNK)
            bytes.resize(std::max(bytes.size() * 2, used + CHUNK));
        const ssize_t n = read(fd, bytes.data() + used, CHUNK);
        // A signal arrived before any byte was read, so the read is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::string("cannot read: ") + std::strerror(errno);
        if (n == 0)
            break;
        used += static_cast<size_t>(n);
        if (used > MAX_HELD_INPUT_BYTES)
            return "more than " + std::to_string(MAX_HELD_INPUT_BYTES >> 30) +
                   " GB from a pipe or device; give it as a file";
    }
    // Cuts off the unused room, which readers would otherwise take for file content.
    bytes.resize(used);
    bytes.shrink_to_fit();
    return "";
}
} // namespace

std::string OpenImageSource(const std::string &name, ImageSource &source)
{
    const bool standardInput = name == "-";
    source = ImageSource(standardInput ? STANDARD_INPUT_NAME : name);
    struct stat st;
    if (standardInput ? fstat(STDIN_FILENO, &st) != 0 : stat(name.c_str(), &st) != 0)
        return std::string("cannot open: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "is a directory, not an image file";
    if (S_ISREG(st.st_mode) && !standardInput)
        return "";
    // Standard input is read through its descriptor even when it is a regular file: its name
    // may lead elsewhere, and it may already have been read from.
    const int fd = standardInput ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open: ") + std::strerror(errno);
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    const std::string error = ReadAll(fd, *bytes);
    // Only a descriptor opened here is closed; standard input stays open.
    if (!standardInput)
        close(fd);
    if (!error.empty())
        return error;
    source.held = std::move(bytes);
    return "";
}

FILE *OpenSourceStream(const ImageSource &source)
{
    if (!source.held)
        return std::fopen(source.path.c_str(), "rb");
    if (source.held->empty()) { // fmemopen refuses an empty buffer
        errno = ENODATA;
        return nullptr;
    }
    // The stream reads the held bytes in place, so they must outlive it.
    return fmemopen(const_cast<unsigned char *>(source.held->data()), source.held->size(), "rb");
}
