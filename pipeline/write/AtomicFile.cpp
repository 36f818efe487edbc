#include "write/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
mode_t g_creationMode = 0644;

std::string Reason(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}
} // namespace

void NoteFileCreationMode()
{
    const mode_t mask = umask(022);
    umask(mask);
    g_creationMode = 0666 & ~mask;
}

AtomicFile::~AtomicFile()
{
    if (stream_) {
        std::fclose(stream_);
        unlink(temp_.c_str());
    }
}

std::string AtomicFile::Open(const std::string &path)
{
    path_ = path;
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = dir + "." + name + ".tmp-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0)
        return Reason("cannot create");
    temp_ = buffer.data();
    stream_ = fdopen(fd, "wb");
    if (!stream_) {
        const std::string reason = Reason("cannot create");
        close(fd);
        unlink(temp_.c_str());
        return reason;
    }
    return "";
}

std::string AtomicFile::Commit()
{
    if (!stream_)
        return "not open";
    FILE *f = stream_;
    stream_ = nullptr;
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    std::string reason = written ? "" : Reason("write failed");
    if (written && fchmod(fileno(f), g_creationMode) != 0)
        reason = Reason("cannot set permissions");
    if (std::fclose(f) != 0 && reason.empty())
        reason = Reason("write failed");
    if (reason.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0)
        reason = Reason("cannot replace the file");
    if (!reason.empty())
        unlink(temp_.c_str());
    return reason;
}
