// Reading JPEG pages (baseline and progressive; grey, colour, CMYK) as grey rows. The resolution
// comes from the JFIF density when it is given per inch or per centimetre. A file the decoder
// had to patch up (truncated, corrupt entropy data) is refused rather than analysed half grey.
#pragma once

#include <string>

#include "read/ImageHeader.h"
#include "read/ImageSource.h"

std::string ReadJpeg(const ImageSource &source, RowSink &sink);
