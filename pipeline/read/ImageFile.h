// Image files by their content: the format is told by the file's first bytes, whatever its name.
// The pages of a file are counted without decoding them (TIFF and PDF files hold several).
#pragma once

#include <string>

#include "read/ImageHeader.h"
#include "read/ImageSource.h"
#include "read/PdfReader.h"

enum class ImageFormat { Pnm, Png, Tiff, Jpeg, Pdf };

// The format of the file, or the reason it cannot be read (missing, a directory, empty, not one
// of the formats).
std::string DetectImageFormat(const ImageSource &source, ImageFormat &format);

// The number of pages of a file of that format.
std::string CountImagePages(const ImageSource &source, ImageFormat format, int &pages);

// The same, noting in the source where each page starts when the format tells (TIFF), so that
// its pages are read in time linear in their number.
std::string ListImagePages(ImageSource &source, ImageFormat format, int &pages);

// Decodes page `page` (from 0) of the file into the sink; a PDF page is rendered at `pdfDpi`.
std::string ReadImagePage(const ImageSource &source, ImageFormat format, int page, RowSink &sink,
                          int pdfDpi = DEFAULT_PDF_DPI);
