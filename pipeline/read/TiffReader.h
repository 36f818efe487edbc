// Reading TIFF pages: 1-bit pages (CCITT G3/G4, LZW, PackBits, Deflate or no compression) as
// packed bits; grey, palette and colour pages, in strips or tiles, with or without alpha, as grey
// rows laid over white. Every directory of the file is a page. The resolution comes from the
// resolution tags when their unit is the inch or the centimetre.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "read/ImageHeader.h"
#include "read/ImageSource.h"

// Where each page's directory starts, in page order, or the reason the file cannot be read.
std::string ListTiffPages(const ImageSource &source, std::vector<uint64_t> &directories);

// The number of pages of the file, or the reason it cannot be read.
std::string CountTiffPages(const ImageSource &source, int &pages);

// Decodes page `page` (from 0) into the sink: straight from its directory when the source
// lists where it starts, otherwise by walking the directories before it.
std::string ReadTiff(const ImageSource &source, int page, RowSink &sink);
