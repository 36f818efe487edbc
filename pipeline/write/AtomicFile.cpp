#include "write/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "write/TemporaryFiles.h"

namespace {
mode_t g_creationMode = 0644;

// Symbolic links followed before giving up, as the system itself does.
constexpr int MAX_LINKS = 40;
// What a temporary name adds to the target's: "." before it, ".tmp-XXXXXX" after it.
constexpr size_t TEMP_NAME_EXTRA = 12;

std::string Reason(const char *what, int error = errno)
{
    return std::string(what) + ": " + std::strerror(error);
}

std::string DirectoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The file that `path` leads to: the path itself, or where its chain of links ends (a name that
// may not exist yet, as a dangling link's target). Empty, with `error` set, for a loop.
std::string FollowLinks(std::string path, std::string &error)
{
    for (int hops = 0; hops <= MAX_LINKS; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size() - 1);
        if (n < 0) {
            error = Reason("cannot read the link");
            return "";
        }
        const std::string to(target.data(), static_cast<size_t>(n));
        path = to.front() == '/' ? to : DirectoryOf(path) + to;
    }
    error = Reason("cannot follow the link", ELOOP);
    return "";
}

// A temporary name beside `target` that fits in a directory entry however long the target's
// own name is: the name is shortened to leave room for what the temporary name adds.
std::string TemporaryPattern(const std::string &target)
{
    const std::string dir = DirectoryOf(target);
    std::string name = target.substr(dir.size());
    long limit = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    if (name.size() + TEMP_NAME_EXTRA > static_cast<size_t>(limit))
        name.resize(static_cast<size_t>(limit) - TEMP_NAME_EXTRA);
    return dir + "." + name + ".tmp-XXXXXX";
}

std::string RandomName(std::string pattern)
{
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    for (size_t i = pattern.size() - 6; i < pattern.size(); ++i)
        pattern[i] = LETTERS[random() % (sizeof LETTERS - 1)];
    return pattern;
}

// True when an unnamed file can later be given a name through /proc.
bool CanNameUnnamedFiles()
{
    static const bool can = access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Gives the unnamed file `fd` a fresh temporary name beside `target` and renames it over the
// target, both under the temporary lock so that no interrupt falls between them.
int LinkIntoPlace(int fd, const std::string &target)
{
    const std::string pattern = TemporaryPattern(target);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return UnderTemporaryLock([&] {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = RandomName(pattern);
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno == EEXIST)
                    continue;
                return -1;
            }
            if (std::rename(name.c_str(), target.c_str()) == 0)
                return 0;
            const int error = errno;
            unlink(name.c_str());
            errno = error;
            return -1;
        }
        errno = EEXIST;
        return -1;
    });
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
    if (!stream_)
        return;
    std::fclose(stream_);
    if (!tempName_.empty())
        SettleListedTemporary(tempName_, [&] { return unlink(tempName_.c_str()); });
}

std::string AtomicFile::Open(const std::string &path)
{
    if (path == "-") {
        kind_ = Kind::StandardOutput;
        std::fflush(stdout);
        return StartStream(STDOUT_FILENO, false);
    }
    std::string error;
    target_ = FollowLinks(path, error);
    if (target_.empty())
        return error;
    struct stat st;
    if (stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "cannot write: it is a directory";
        if (S_ISBLK(st.st_mode))
            return "cannot write: it is a block device (not written, so as not to damage a disk)";
        if (S_ISSOCK(st.st_mode))
            return "cannot write: it is a socket";
        if (!S_ISREG(st.st_mode)) { // a character device or a fifo: written as it is
            const int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                return Reason("cannot open");
            kind_ = Kind::Direct;
            return StartStream(fd, true);
        }
    } else if (errno != ENOENT) {
        return Reason("cannot create");
    }
    const std::string dir = DirectoryOf(target_);
    std::error_code made;
    if (!dir.empty() && !std::filesystem::is_directory(dir, made))
        std::filesystem::create_directories(dir, made);
    if (made)
        return "cannot create the folder " + dir + ": " + made.message();

    int fd = -1;
    if (CanNameUnnamedFiles() && !NamedTemporaryFilesPreferred())
        fd = open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) { // not on this file system: a named file, listed for the signal thread
        const std::string pattern = TemporaryPattern(target_);
        tempName_ = CreateListedTemporary([&] {
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            fd = mkstemp(buffer.data());
            return fd < 0 ? std::string() : std::string(buffer.data());
        });
        if (fd < 0)
            return Reason("cannot create");
    }
    error = StartStream(fd, true);
    if (!error.empty() && !tempName_.empty())
        SettleListedTemporary(tempName_, [&] { return unlink(tempName_.c_str()); });
    return error;
}

// The stream is a stdio stream of our own over the descriptor, so that the reason of a failed
// write (a full disk, a closed pipe) is kept: stdio keeps only that one failed.
std::string AtomicFile::StartStream(int fd, bool owned)
{
    fd_ = fd;
    ownsFd_ = owned;
    cookie_io_functions_t functions = {};
    functions.write = WriteAll;
    functions.close = CloseDescriptor;
    if (!(stream_ = fopencookie(this, "wb", functions))) {
        const std::string error = Reason("cannot create");
        if (owned)
            close(fd);
        fd_ = -1;
        return error;
    }
    return "";
}

ssize_t AtomicFile::WriteAll(void *self, const char *data, size_t size)
{
    auto *file = static_cast<AtomicFile *>(self);
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(file->fd_, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!file->writeError_)
                file->writeError_ = n < 0 ? errno : EIO;
            return 0; // stdio's sign of a failure
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

int AtomicFile::CloseDescriptor(void *self)
{
    auto *file = static_cast<AtomicFile *>(self);
    if (!file->ownsFd_ || file->fd_ < 0)
        return 0;
    const int closed = close(file->fd_);
    if (closed != 0 && !file->writeError_)
        file->writeError_ = errno;
    file->fd_ = -1;
    return closed;
}

bool AtomicFile::Seekable() const
{
    return fd_ >= 0 && lseek(fd_, 0, SEEK_CUR) >= 0;
}

std::string AtomicFile::TemporaryName() const
{
    if (kind_ != Kind::Replace || fd_ < 0)
        return "";
    return tempName_.empty() ? "/proc/self/fd/" + std::to_string(fd_) : tempName_;
}

std::string AtomicFile::Commit()
{
    if (!stream_)
        return "not open";
    FILE *f = stream_;
    stream_ = nullptr;
    const bool written = std::fflush(f) == 0 && !std::ferror(f) && !writeError_;
    std::string reason = written ? "" : Reason("write failed", writeError_ ? writeError_ : EIO);
    if (kind_ == Kind::Replace && reason.empty()) {
        if (fchmod(fd_, g_creationMode) != 0)
            reason = Reason("cannot set permissions");
        else if (tempName_.empty() && LinkIntoPlace(fd_, target_) != 0)
            reason = Reason("cannot replace the file");
    }
    if (std::fclose(f) != 0 && reason.empty())
        reason = Reason("write failed", writeError_ ? writeError_ : EIO);
    if (!tempName_.empty()) {
        const bool keep = reason.empty();
        const int renamed = SettleListedTemporary(tempName_, [&] {
            if (keep && std::rename(tempName_.c_str(), target_.c_str()) == 0)
                return 0;
            const int error = errno;
            unlink(tempName_.c_str());
            errno = error;
            return -1;
        });
        if (keep && renamed != 0)
            reason = Reason("cannot replace the file");
    }
    return reason;
}
