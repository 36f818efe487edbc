// Fuzz target of the program's PDF reader: the input is the file, rendered from memory. The last
// byte chooses the page (of the first four) and a low resolution, and the pixels a page may
// have are capped, so that an input runs in milliseconds and its memory stays small. A page
// that renders is then binarised as the program would.
#include "ReaderFuzz.h"
#include "read/PdfReader.h"

namespace {
// 18 to 81 dpi: enough for the renderer's paths, little to render.
constexpr int MIN_FUZZ_DPI = 18;
constexpr uint64_t MAX_FUZZ_PIXELS = uint64_t(4) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    const unsigned choice = size ? data[size - 1] : 0;
    const int page = static_cast<int>(choice & 3);
    const int dpi = MIN_FUZZ_DPI + static_cast<int>(choice >> 2);
    fuzzreader::CheckingSink sink;
    const std::string error = ReadPdfData(reinterpret_cast<const char *>(data),
                                          static_cast<int>(size), page, dpi, sink, MAX_FUZZ_PIXELS);
    sink.CheckFinished(error);
    if (error.empty()) {
        READER_CHECK(!sink.Header().bilevel);
        const std::string &path = fuzzreader::InputPath(data, size);
        LoadedPage loaded;
        // The same bytes rendered a moment ago, now from a file and binarised.
        READER_CHECK(LoadPage(path, ImageFormat::Pdf, page, fuzzreader::ThresholdFor(data, size),
                              loaded, dpi)
                         .empty());
        READER_CHECK(loaded.page.width == sink.Header().width &&
                     loaded.page.height == sink.Header().height);
    }
    return 0;
}
