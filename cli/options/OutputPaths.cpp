#include "options/OutputPaths.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <utility>

namespace {
// The input's name without directory and extension; a name that would then be "." or ".." (the
// file "...") or nothing keeps its whole name, so that {stem} never leads out of the folder it
// is put in.
std::string StemOf(const std::filesystem::path &input)
{
    const std::string stem = input.stem().string();
    if (stem.empty() || stem == "." || stem == "..")
        return input.filename().string();
    return stem;
}
} // namespace

std::string ExpandOutputPath(const std::string &pattern, const std::string &input, int page,
                             int pageCount)
{
    std::string path = pattern;
    if (pageCount > 1 && path.find("{page}") == std::string::npos) {
        const size_t slash = path.rfind('/');
        const size_t dot = path.rfind('.');
        const bool hasExtension =
            dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
        path.insert(hasExtension ? dot : path.size(), "-{page}");
    }
    const std::filesystem::path in(input);
    const std::string dir = in.parent_path().empty() ? "." : in.parent_path().string();
    const std::pair<const char *, std::string> fields[] = {
        {"{dir}", dir}, {"{stem}", StemOf(in)}, {"{page}", std::to_string(page)}};
    // One pass over the pattern: what a field puts in (the input's own name may hold "{page}")
    // is never read again as a field.
    std::string out;
    for (size_t at = 0; at < path.size();) {
        bool replaced = false;
        for (const auto &[field, value] : fields)
            if (path.compare(at, std::strlen(field), field) == 0) {
                out += value;
                at += std::strlen(field);
                replaced = true;
                break;
            }
        if (!replaced)
            out += path[at++];
    }
    return out;
}

bool NamesEachFile(const std::string &pattern)
{
    return pattern.find("{stem}") != std::string::npos;
}

std::string CanonicalPath(const std::string &path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

bool IsDeviceOrFifo(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}
