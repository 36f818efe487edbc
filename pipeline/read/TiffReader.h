// Reading TIFF pages: 1-bit pages (CCITT G3/G4, LZW, PackBits, Deflate or no compression) as
// packed bits; grey, palette and colour pages, in strips or tiles, with or without alpha, as grey
// rows laid over white. Every directory of the file is a page. The resolution comes from the
// resolution tags when their unit is the inch or the centimetre.
#pragma once

#include <string>

#include "read/ImageHeader.h"

// The number of pages of the file, or the reason it cannot be read.
std::string CountTiffPages(const std::string &path, int &pages);

// Decodes page `page` (from 0) into the sink.
std::string ReadTiff(const std::string &path, int page, RowSink &sink);
