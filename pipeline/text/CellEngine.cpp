/*
 * Opens text recognition engines through a module loaded at run time and keeps them for reuse by
 * thread and language. ThreadCellEngine looks in the calling thread's map and opens an engine only
 * when none is there; Open checks the language name, gets the module, then asks it for the engine.
 * Failures travel back as strings, an empty one meaning success.
 */
#include "text/CellEngine.h"

#include <atomic>
#include <cctype>
#include <map>
#include <memory>

#include "platform/LoadModule.h"
#include "text/module/RecogniserModule.h"

namespace {
std::atomic<long> enginesOpened{0};

// The module, loaded once for the process by whichever thread asks first.
const RecogniserModule *Recogniser(std::string &error)
{
    // Declared before module because loading fills it in. The load runs once, even when it fails,
    // and later calls get the same reason.
    static std::string failure;
    static const RecogniserModule *const module = static_cast<const RecogniserModule *>(
        LoadModule(RECOGNISER_MODULE_FILE, "the cells' text", failure));
    error = failure;
    return module;
}
} // namespace

CellEngine::CellEngine() = default;

CellEngine::~CellEngine()
{
    if (engine_)
        module_->close(engine_);
}

std::string RecogniserMissing()
{
    std::string error;
    Recogniser(error);
    return error;
}

std::string CheckLanguageName(const std::string &language)
{
    if (language.empty())
        return "no language given";
    for (size_t i = 0; i < language.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(language[i]);
        // A plus must stand between names: "eng+deu" passes, while "+eng", "eng+" and "eng++deu"
        // are refused.
        const bool joint = c == '+' && i > 0 && i + 1 < language.size() && language[i - 1] != '+';
        if (!std::isalnum(c) && c != '_' && !joint)
            return "'" + language + "' is not a list of language names such as eng or eng+deu";
    }
    return "";
}

std::string CellEngine::Open(const std::string &language)
{
    std::string error = CheckLanguageName(language);
    if (!error.empty())
        return error;
    const RecogniserModule *module = Recogniser(error);
    if (!module)
        return error;
    RecogniserEngine *engine = module->open(language, error);
    if (!engine)
        return error;
    // The old engine is closed only after the new one has opened, so a failed Open leaves the
    // previous engine usable.
    if (engine_)
        module_->close(engine_);
    module_ = module;
    engine_ = engine;
    ++enginesOpened;
    return "";
}

CellText CellEngine::Read(const Bitmap &cell, int dpi)
{
    // Needs an earlier successful Open, since module_ is null until then.
    return module_->read(engine_, cell, dpi);
}

std::string ThreadCellEngine(const std::string &language, CellEngine *&engine)
{
    thread_local std::map<std::string, std::unique_ptr<CellEngine>> engines;
    auto found = engines.find(language);
    if (found == engines.end()) {
        auto opened = std::make_unique<CellEngine>();
        const std::string error = opened->Open(language);
        if (!error.empty())
            return error;
        // Only an opened engine is stored; the map owns it until the thread ends, so callers must
        // not delete the pointer.
        found = engines.emplace(language, std::move(opened)).first;
    }
    engine = found->second.get();
    return "";
}

long CellEnginesOpened()
{
    return enginesOpened.load();
}
