// A scratch file for a writer that seeks back in its file (libtiff, the workbook writer) when the
// output itself cannot seek (a pipe, a fifo, a device): the file is written there whole, then
// copied to the output. It has no name in any folder, so nothing of it outlives the process.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct CloseScratchFile {
    void operator()(FILE *f) const { std::fclose(f); }
};
using ScratchFile = std::unique_ptr<FILE, CloseScratchFile>;

// Null when none can be made.
ScratchFile MakeScratchFile();

// The name under which a writer that opens its file by name reaches the scratch file (through
// /proc); empty where the system has none.
std::string NameOfScratchFile(const ScratchFile &scratch);

// Copies the whole scratch file to `to`; false on a failed read or write.
bool CopyScratchFile(const ScratchFile &scratch, FILE *to);
