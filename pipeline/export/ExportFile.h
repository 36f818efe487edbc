// The exports' files are small and made whole in memory, then written through AtomicFile, so a
// reader sees the old file or the whole new one and a failed write leaves nothing behind.
#pragma once

#include <string>

// Returns an empty string or the reason (naming no file; the caller adds it).
std::string WriteWholeFile(const std::string &path, const std::string &bytes);
