#include "read/PdfReader.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/LoadModule.h"
#include "read/module/PdfModule.h"

namespace {
constexpr double METRES_PER_INCH = 0.0254;

// The module, loaded once for the process by whichever thread asks first.
const PdfModule *Pdf(std::string &error)
{
    static std::string failure;
    static const PdfModule *const module =
        static_cast<const PdfModule *>(LoadModule(PDF_MODULE_FILE, "reading PDF files", failure));
    error = failure;
    return module;
}

// A document of the module, closed when it goes.
struct OpenedPdf {
    const PdfModule *module = nullptr;
    PdfDocument *doc = nullptr;
    ~OpenedPdf()
    {
        if (doc)
            module->close(doc);
    }
};

// Opens the file named `path`, or the bytes at `data` when it is null.
std::string OpenPdf(const char *path, const char *data, int size, OpenedPdf &pdf)
{
    std::string error;
    pdf.module = Pdf(error);
    if (pdf.module)
        pdf.doc = pdf.module->open(path, data, size, error);
    return error;
}

// The document of a file read by its name, or of the bytes held (standard input, a pipe).
std::string OpenSource(const ImageSource &source, OpenedPdf &pdf)
{
    if (!source.held)
        return OpenPdf(source.path.c_str(), nullptr, 0, pdf);
    if (source.held->size() > static_cast<size_t>(INT32_MAX))
        return "damaged PDF file: poppler cannot read it";
    return OpenPdf(nullptr, reinterpret_cast<const char *>(source.held->data()),
                   static_cast<int>(source.held->size()), pdf);
}

struct Delivery {
    int dpi;
    RowSink *sink;
    std::string error;
};

void Deliver(const GreyImage &image, void *user)
{
    Delivery &to = *static_cast<Delivery *>(user);
    to.error = CheckImageSize(image.width, image.height);
    if (!to.error.empty())
        return;
    ImageHeader header;
    header.width = image.width;
    header.height = image.height;
    header.bilevel = false;
    header.ppmX = header.ppmY = to.dpi / METRES_PER_INCH;
    to.sink->Begin(header);
    for (int y = 0; y < header.height; ++y)
        to.sink->Row(y, image.data + static_cast<size_t>(y) * image.bytesPerRow);
}

std::string RenderPage(const OpenedPdf &pdf, int index, int dpi, RowSink &sink, uint64_t maxPixels)
{
    if (index < 0 || index >= pdf.module->pages(pdf.doc))
        return "the PDF file has no page " + std::to_string(index + 1);
    // The size is checked before rendering, so that a page claiming to be a mile wide asks for
    // no memory at all.
    double w = 0, h = 0;
    if (!pdf.module->measure(pdf.doc, index, dpi, w, h))
        return "cannot read page " + std::to_string(index + 1) + " of the PDF file";
    const std::string size =
        CheckImageSize(static_cast<long>(std::min(w, 1e9)), static_cast<long>(std::min(h, 1e9)));
    const std::string at =
        "page " + std::to_string(index + 1) + " at " + std::to_string(dpi) + " dpi: ";
    if (!size.empty())
        return at + size;
    if (w * h > static_cast<double>(maxPixels))
        return at + "it would have " + std::to_string(static_cast<long long>(w * h)) +
               " pixels, more than " + std::to_string(maxPixels);
    Delivery delivery{dpi, &sink, ""};
    if (!pdf.module->render(pdf.doc, index, dpi, Deliver, &delivery))
        return "cannot render page " + std::to_string(index + 1) + " of the PDF file";
    return delivery.error;
}
} // namespace

std::string CountPdfPages(const ImageSource &source, int &pages)
{
    OpenedPdf pdf;
    const std::string error = OpenSource(source, pdf);
    if (!error.empty())
        return error;
    pages = pdf.module->pages(pdf.doc);
    return "";
}

std::string ReadPdf(const ImageSource &source, int page, int dpi, RowSink &sink)
{
    OpenedPdf pdf;
    const std::string error = OpenSource(source, pdf);
    return error.empty() ? RenderPage(pdf, page, dpi, sink, MAX_PDF_PIXELS) : error;
}

std::string ReadPdfData(const char *data, int size, int page, int dpi, RowSink &sink,
                        uint64_t maxPixels)
{
    OpenedPdf pdf;
    const std::string error = OpenPdf(nullptr, data, size, pdf);
    return error.empty() ? RenderPage(pdf, page, dpi, sink, maxPixels) : error;
}
