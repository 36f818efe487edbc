// Fuzz target of the program's TIFF reader: the input is the file. Its pages are counted and the
// first few of them read, each on its own.
#include "ReaderFuzz.h"

namespace {
constexpr int MAX_PAGES = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &path = fuzzreader::InputPath(data, size);
    ImageFormat detected = ImageFormat::Tiff;
    (void)DetectImageFormat(path, detected);
    int pages = 0;
    if (!CountImagePages(path, ImageFormat::Tiff, pages).empty())
        return 0;
    READER_CHECK(pages >= 1);
    for (int page = 0; page < pages && page < MAX_PAGES; ++page)
        fuzzreader::ReadOnePage(path, ImageFormat::Tiff, page, data, size);
    return 0;
}
