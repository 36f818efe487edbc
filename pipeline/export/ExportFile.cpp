/*
 * Writes a byte string through an AtomicFile in the order open, write, commit; a short write
 * returns before Commit, leaving the old file in place.
 */
#include "export/ExportFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "write/AtomicFile.h"

std::string WriteWholeFile(const std::string &path, const std::string &bytes)
{
    AtomicFile file;
    const std::string error = file.Open(path);
    if (!error.empty())
        return error;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size())
        return std::string("cannot write: ") + std::strerror(errno);
    return file.Commit();
}
