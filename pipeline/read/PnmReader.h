// Reading Netpbm pages: PBM (P1 plain, P4 raw), PGM (P2, P5) and PPM (P3, P6), maxval up to 65535.
// Only the first image of a file is read. The format states no resolution.
#pragma once

#include <string>

#include "read/ImageHeader.h"
#include "read/ImageSource.h"

// Decodes the file's first image into the sink. Returns an empty string, or the reason it failed.
std::string ReadPnm(const ImageSource &source, RowSink &sink);
