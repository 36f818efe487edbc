// The calls of the PDF module (ostrane-pdf.so): poppler's side of reading a PDF page. The module
// alone links poppler and its libraries, which load with the first PDF file read
// (read/PdfReader loads the module), never in a run on image files.
#pragma once

#include <cstddef>
#include <string>

// A document of the module, opened from a file or from bytes.
struct PdfDocument;

// A rendered page: grey, a byte a pixel, rows `bytesPerRow` apart; valid during the call it is
// handed to.
struct GreyImage {
    int width = 0;
    int height = 0;
    size_t bytesPerRow = 0;
    const unsigned char *data = nullptr;
};

struct PdfModule {
    // Opens the file named `path`, or `size` bytes at `data` when `path` is null. Null, with the
    // reason (damaged, locked by a password, no page) in `error`.
    PdfDocument *(*open)(const char *path, const char *data, int size, std::string &error);
    int (*pages)(const PdfDocument *doc);
    // The size of page `index` (from 0) at `dpi` in pixels, its turn taken into account, before
    // anything is rendered. False when the page cannot be read.
    bool (*measure)(const PdfDocument *doc, int index, int dpi, double &width, double &height);
    // Renders page `index` at `dpi` (anti-aliased) and hands the image to `deliver`; false when
    // the page cannot be rendered.
    bool (*render)(const PdfDocument *doc, int index, int dpi,
                   void (*deliver)(const GreyImage &image, void *user), void *user);
    void (*close)(PdfDocument *doc);
};

// The module's file, in the folders platform/LoadModule looks in.
constexpr const char *PDF_MODULE_FILE = "ostrane-pdf.so";
