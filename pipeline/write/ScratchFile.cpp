/*
 * Makes an anonymous temporary stream, names it through its open descriptor, and copies it out in
 * blocks.
 */
#include "write/ScratchFile.h"

#include <unistd.h>

ScratchFile MakeScratchFile()
{
    return ScratchFile(std::tmpfile());
}

std::string NameOfScratchFile(const ScratchFile &scratch)
{
    const std::string name = "/proc/self/fd/" + std::to_string(fileno(scratch.get()));
    return access(name.c_str(), W_OK) == 0 ? name : "";
}

bool CopyScratchFile(const ScratchFile &scratch, FILE *to)
{
    FILE *from = scratch.get();
    // Writing through a duplicated descriptor leaves the shared offset past the data.
    std::rewind(from);
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) > 0)
        if (std::fwrite(buffer, 1, n, to) != n)
            return false;
    // fread gives 0 both at the end and on failure; ferror tells them apart.
    return !std::ferror(from);
}
