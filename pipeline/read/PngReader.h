// Reading PNG pages: 1-bit grey as packed bits; every other kind (grey of any depth, palette,
// RGB, with alpha or a transparent colour, 16-bit, interlaced) as grey rows laid over white.
// The resolution comes from the pHYs chunk when it is given in pixels per metre.
#pragma once

#include <string>

#include "read/ImageHeader.h"
#include "read/ImageSource.h"

std::string ReadPng(const ImageSource &source, RowSink &sink);
