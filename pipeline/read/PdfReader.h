// PDF files: each page rendered by poppler into grey at the resolution asked for, then handed on
// as a grey page of an image file is (and binarised like one). A damaged file, one that a
// password locks, and a page too large to render at that resolution are refused by name.
#pragma once

#include <string>

#include "read/ImageHeader.h"
#include "read/ImageSource.h"

#include <cstdint>

// The resolution a PDF page is rendered at when none is asked for.
constexpr int DEFAULT_PDF_DPI = 300;

// A page is rendered whole in grey, a byte a pixel: pages that would need more than this many
// pixels (an A0 sheet at 600 dpi has 560 million) are refused before rendering.
constexpr uint64_t MAX_PDF_PIXELS = uint64_t(600) << 20;

std::string CountPdfPages(const ImageSource &source, int &pages);

// Renders page `page` (from 0) at `dpi` and delivers its grey rows; the header states `dpi`.
std::string ReadPdf(const ImageSource &source, int page, int dpi, RowSink &sink);

// The same for a PDF held in memory (the fuzz target's input, with a smaller `maxPixels`).
std::string ReadPdfData(const char *data, int size, int page, int dpi, RowSink &sink,
                        uint64_t maxPixels = MAX_PDF_PIXELS);
