#include "options/OutputPaths.h"

#include <filesystem>

namespace {
void ReplaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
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
    ReplaceAll(path, "{dir}", dir);
    ReplaceAll(path, "{stem}", in.stem().string());
    ReplaceAll(path, "{page}", std::to_string(page));
    return path;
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
