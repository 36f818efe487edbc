// The recogniser module: Tesseract behind the calls of RecogniserModule.h. Built as a shared
// object of its own (ostrane-text.so), so that Tesseract, Leptonica and what they load come in
// with the first cell read.
#include "text/module/RecogniserModule.h"

#include <tesseract/baseapi.h>
#ifdef OSTRANE_HAVE_OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "ostrane.h"
#include "platform/LoadModule.h"

struct RecogniserEngine {
    tesseract::TessBaseAPI api;
};

namespace {
// White paper around the cell: the recogniser finds the writing's baseline and its first and
// last letters more surely when ink does not touch the image's edge.
constexpr int MARGIN_PIXELS = 12;

// "chi_sim" is in the Debian package tesseract-ocr-chi-sim.
std::string DataPackage(const std::string &language)
{
    std::string name = "tesseract-ocr-";
    for (char c : language)
        name += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The recogniser's text with the spaces at the ends of lines and the empty lines dropped.
std::string TidyLines(const char *raw)
{
    std::string out, line;
    auto flush = [&] {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            const size_t last = line.find_last_not_of(" \t");
            if (!out.empty())
                out += '\n';
            out += line.substr(first, last - first + 1);
        }
        line.clear();
    };
    for (const char *p = raw; *p; ++p) {
        if (*p == '\n')
            flush();
        else if (*p != '\r' && *p != '\f')
            line += *p;
    }
    flush();
    return out;
}

RecogniserEngine *OpenEngine(const std::string &language, std::string &error)
{
    std::vector<std::string> wanted;
    for (size_t start = 0;;) {
        const size_t plus = language.find('+', start);
        wanted.push_back(language.substr(start, plus - start));
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
#ifdef OSTRANE_HAVE_OPENMP
    // The recogniser would start a team of threads for each line it reads. With one engine per
    // worker, every core is busy already and the teams only compete for them, spinning while
    // they wait (a page took three times the processor time, for no more speed). The setting
    // belongs to the calling thread alone: no parallel region of it runs on more than itself.
    omp_set_max_active_levels(0);
#endif
    auto engine = std::make_unique<RecogniserEngine>();
    // The recogniser goes on without a language of a list whose data is missing, so every one
    // is checked for.
    std::vector<std::string> loaded;
    if (engine->api.Init(nullptr, language.c_str(), tesseract::OEM_DEFAULT) == 0)
        engine->api.GetLoadedLanguagesAsVector(&loaded);
    std::string packages;
    for (const std::string &one : wanted)
        if (std::find(loaded.begin(), loaded.end(), one) == loaded.end())
            packages += (packages.empty() ? "" : ", ") + DataPackage(one);
    if (!packages.empty()) {
        error = "no recognition data for the language '" + language +
                "' (Debian packages: " + packages + ")";
        engine->api.End();
        return nullptr;
    }
    // A cell holds one block of writing, a word to a few lines, and nothing else to lay out.
    engine->api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    return engine.release();
}

CellText ReadCell(RecogniserEngine *engine, const Bitmap &cell, int dpi)
{
    tesseract::TessBaseAPI &api = engine->api;
    const int width = cell.width + 2 * MARGIN_PIXELS;
    const int height = cell.height + 2 * MARGIN_PIXELS;
    std::vector<unsigned char> grey(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (cell.Get(x, y))
                grey[static_cast<size_t>(y + MARGIN_PIXELS) * width + x + MARGIN_PIXELS] = 0;
    api.SetImage(grey.data(), width, height, 1, width);
    api.SetSourceResolution(dpi);
    CellText result;
    std::unique_ptr<char[]> text(api.GetUTF8Text());
    result.text = text ? TidyLines(text.get()) : "";
    result.confidence = result.text.empty() ? 0 : api.MeanTextConf();
    api.Clear();
    return result;
}

void CloseEngine(RecogniserEngine *engine)
{
    if (!engine)
        return;
    engine->api.End();
    delete engine;
}

const RecogniserModule TABLE = {OpenEngine, ReadCell, CloseEngine};
} // namespace

OSTRANE_MODULE_EXPORT const void *OSTRANE_MODULE_ENTRY(const char *version)
{
    return std::strcmp(version, OSTRANE_VERSION_STRING) == 0 ? &TABLE : nullptr;
}
