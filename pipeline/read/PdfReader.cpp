#include "read/PdfReader.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {
constexpr double POINTS_PER_INCH = 72;
constexpr double METRES_PER_INCH = 0.0254;

// poppler reports what it repairs or cannot read on standard error; the reader's own answer
// names the file and the reason, so those reports are dropped.
void Quiet(const std::string &, void *) {}

void SilencePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(Quiet, nullptr); });
}

std::string CheckDocument(const poppler::document *doc)
{
    if (!doc)
        return "damaged PDF file: poppler cannot read it";
    if (doc->is_locked())
        return "the PDF file is locked by a password";
    if (doc->pages() <= 0)
        return "the PDF file has no page";
    return "";
}

std::string RenderPage(const poppler::document &doc, int index, int dpi, RowSink &sink,
                       uint64_t maxPixels)
{
    if (index < 0 || index >= doc.pages())
        return "the PDF file has no page " + std::to_string(index + 1);
    std::unique_ptr<poppler::page> page(doc.create_page(index));
    if (!page)
        return "cannot read page " + std::to_string(index + 1) + " of the PDF file";
    // The size is checked before rendering, so that a page claiming to be a mile wide asks for
    // no memory at all.
    const poppler::rectf box = page->page_rect();
    const double scale = dpi / POINTS_PER_INCH;
    const bool turned = page->orientation() == poppler::page::landscape ||
                        page->orientation() == poppler::page::seascape;
    const double w = std::ceil((turned ? box.height() : box.width()) * scale);
    const double h = std::ceil((turned ? box.width() : box.height()) * scale);
    const std::string size = CheckImageSize(static_cast<long>(std::min(w, 1e9)),
                                            static_cast<long>(std::min(h, 1e9)));
    const std::string at = "page " + std::to_string(index + 1) + " at " + std::to_string(dpi) + " dpi: ";
    if (!size.empty())
        return at + size;
    if (w * h > static_cast<double>(maxPixels))
        return at + "it would have " + std::to_string(static_cast<long long>(w * h)) +
               " pixels, more than " + std::to_string(maxPixels);
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        return "cannot render page " + std::to_string(index + 1) + " of the PDF file";
    const std::string rendered = CheckImageSize(image.width(), image.height());
    if (!rendered.empty())
        return rendered;
    ImageHeader header;
    header.width = image.width();
    header.height = image.height();
    header.bilevel = false;
    header.ppmX = header.ppmY = dpi / METRES_PER_INCH;
    sink.Begin(header);
    const char *data = image.const_data();
    for (int y = 0; y < header.height; ++y)
        sink.Row(y, reinterpret_cast<const unsigned char *>(data) +
                        static_cast<size_t>(y) * image.bytes_per_row());
    return "";
}

// The document of a file read by its name, or of the bytes held (standard input, a pipe).
std::unique_ptr<poppler::document> LoadDocument(const ImageSource &source)
{
    SilencePoppler();
    if (!source.held)
        return std::unique_ptr<poppler::document>(poppler::document::load_from_file(source.path));
    if (source.held->size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    return std::unique_ptr<poppler::document>(poppler::document::load_from_raw_data(
        reinterpret_cast<const char *>(source.held->data()),
        static_cast<int>(source.held->size())));
}
} // namespace

std::string CountPdfPages(const ImageSource &source, int &pages)
{
    const std::unique_ptr<poppler::document> doc = LoadDocument(source);
    const std::string error = CheckDocument(doc.get());
    if (!error.empty())
        return error;
    pages = doc->pages();
    return "";
}

std::string ReadPdf(const ImageSource &source, int page, int dpi, RowSink &sink)
{
    const std::unique_ptr<poppler::document> doc = LoadDocument(source);
    const std::string error = CheckDocument(doc.get());
    return error.empty() ? RenderPage(*doc, page, dpi, sink, MAX_PDF_PIXELS) : error;
}

std::string ReadPdfData(const char *data, int size, int page, int dpi, RowSink &sink,
                        uint64_t maxPixels)
{
    SilencePoppler();
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(data, size));
    const std::string error = CheckDocument(doc.get());
    return error.empty() ? RenderPage(*doc, page, dpi, sink, maxPixels) : error;
}
