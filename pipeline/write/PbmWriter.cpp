/*
 * Sends a short header and the bitmap's bytes, unconverted, through AtomicFile, whose Commit
 * reports a write that failed earlier.
 */
#include "write/AtomicFile.h"
#include "write/ImageWriters.h"

std::string WritePbm(const std::string &path, const Bitmap &page)
{
    AtomicFile file;
    std::string error = file.Open(path);
    if (!error.empty())
        return error;
    std::fprintf(file.Stream(), "P4\n%d %d\n", page.width, page.height);
    std::fwrite(page.bits.data(), 1, page.bits.size(), file.Stream());
    return file.Commit();
}
