/*
 * Chooses a page file's format from the ending of its name and passes the page to the matching
 * writer. The file system is asked only when the name decides nothing, so a fifo named x.png still
 * gets PNG.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "write/ImageWriters.h"

namespace {
bool IsStream(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}
} // namespace

PageFileKind PageFileKindOf(const std::string &path)
{
    if (path == "-")
        return PageFileKind::Pbm; // standard output: the plain page format of pipes
    const size_t dot = path.rfind('.');
    // A slash after the last dot puts the dot in a folder's name: "out.d/page" has no ending.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return PageFileKind::Unknown;
    std::string ext = path.substr(dot + 1);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "pbm")
        return PageFileKind::Pbm;
    if (ext == "png")
        return PageFileKind::Png;
    if (ext == "tif" || ext == "tiff")
        return PageFileKind::Tiff;
    return PageFileKind::Unknown;
}

std::string WritePageFile(const std::string &path, const Bitmap &page, double ppm)
{
    switch (PageFileKindOf(path)) {
    case PageFileKind::Pbm:
        // PBM has no field for a resolution, so ppm is dropped.
        return WritePbm(path, page);
    case PageFileKind::Png:
        return WritePngPage(path, page, ppm);
    case PageFileKind::Tiff:
        return WriteTiffG4(path, page, ppm);
    case PageFileKind::Unknown:
        if (IsStream(path)) // /dev/null, a fifo to another program: the plain format of pipes
            return WritePbm(path, page);
        break;
    }
    return "unknown kind of page file (use .pbm, .png or .tif)";
}
