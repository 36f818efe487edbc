// The PDF module: poppler's C++ interface behind the calls of PdfModule.h. Built as a shared
// object of its own (ostrane-pdf.so), so that poppler and what it loads come in with the first
// PDF file read.
#include "read/module/PdfModule.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "ostrane.h"
#include "platform/LoadModule.h"

struct PdfDocument {
    // Owned here, so the delete in CloseDocument frees poppler's document along with the wrapper.
    std::unique_ptr<poppler::document> doc;
};

namespace {
constexpr double POINTS_PER_INCH = 72;

// poppler reports what it repairs or cannot read on standard error; the reader's own answer
// names the file and the reason, so those reports are dropped.
void Quiet(const std::string &, void *) {}

void SilencePoppler()
{
    // The error function is one setting for the whole process, so it is installed once, however
    // many documents are opened and from whichever threads.
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(Quiet, nullptr); });
}

PdfDocument *OpenDocument(const char *path, const char *data, int size, std::string &error)
{
    SilencePoppler();
    // poppler does not copy raw data, so the bytes at `data` must outlive the PdfDocument.
    std::unique_ptr<poppler::document> doc(path
                                               ? poppler::document::load_from_file(path)
                                               : poppler::document::load_from_raw_data(data, size));
    // The order picks the reason: a locked file is reported as locked before its page count is
    // looked at. On each failure `doc` still owns the document and frees it on return.
    if (!doc)
        error = "damaged PDF file: poppler cannot read it";
    else if (doc->is_locked())
        error = "the PDF file is locked by a password";
    else if (doc->pages() <= 0)
        error = "the PDF file has no page";
    else
        return new PdfDocument{std::move(doc)};
    return nullptr;
}

int CountPages(const PdfDocument *doc)
{
    return doc->doc->pages();
}

bool MeasurePage(const PdfDocument *doc, int index, int dpi, double &width, double &height)
{
    const std::unique_ptr<poppler::page> page(doc->doc->create_page(index));
    if (!page)
        return false;
    const poppler::rectf box = page->page_rect();
    const double scale = dpi / POINTS_PER_INCH;
    // Landscape and seascape are quarter turns, so width and height change places; an upside-down
    // page keeps them.
    const bool turned = page->orientation() == poppler::page::landscape ||
                        page->orientation() == poppler::page::seascape;
    // Rounded up so that a part of a pixel counts as a whole one: 595 points at 200 dpi are 1652.8
    // pixels, given as 1653.
    width = std::ceil((turned ? box.height() : box.width()) * scale);
    height = std::ceil((turned ? box.width() : box.height()) * scale);
    return true;
}

bool RenderPage(const PdfDocument *doc, int index, int dpi,
                void (*deliver)(const GreyImage &image, void *user), void *user)
{
    const std::unique_ptr<poppler::page> page(doc->doc->create_page(index));
    if (!page)
        return false;
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        return false;
    GreyImage grey;
    grey.width = image.width();
    grey.height = image.height();
    grey.bytesPerRow = static_cast<size_t>(image.bytes_per_row());
    // The pixels belong to `image`, which dies when this function returns, so `deliver` has to
    // copy whatever it wants to keep.
    grey.data = reinterpret_cast<const unsigned char *>(image.const_data());
    deliver(grey, user);
    return true;
}

void CloseDocument(PdfDocument *doc)
{
    delete doc;
}

// Filled by position: the order here must follow the fields of PdfModule.
const PdfModule TABLE = {OpenDocument, CountPages, MeasurePage, RenderPage, CloseDocument};
} // namespace

// Hands out the table only to a program of the same version, since another one could expect
// different fields in PdfModule; otherwise the caller gets null.
OSTRANE_MODULE_EXPORT const void *OSTRANE_MODULE_ENTRY(const char *version)
{
    return std::strcmp(version, OSTRANE_VERSION_STRING) == 0 ? &TABLE : nullptr;
}
