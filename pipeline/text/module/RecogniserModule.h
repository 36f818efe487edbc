// The calls of the recogniser module (ostrane-text.so): the engine's work on the recogniser's
// side. The module alone links the recogniser and its libraries, which load with the first cell
// read (text/CellEngine loads the module), never in a run without text.
#pragma once

#include <string>

#include "Bitmap.h"
#include "PageResult.h"

// An engine of the module: opened for a language, used on one thread at a time.
struct RecogniserEngine;

struct RecogniserModule {
    // Loads the language data ("eng", "eng+deu", a name CheckLanguageName accepts) on the calling
    // thread, which is kept from starting teams of threads of its own. Null, with the reason
    // (naming the Debian package that holds missing data) in `error`.
    RecogniserEngine *(*open)(const std::string &language, std::string &error);
    // Reads a 1-bit cell image at `dpi`: its lines, each trimmed, joined by "\n".
    CellText (*read)(RecogniserEngine *engine, const Bitmap &cell, int dpi);
    void (*close)(RecogniserEngine *engine);
};

// The module's file, in the folders platform/LoadModule looks in.
constexpr const char *RECOGNISER_MODULE_FILE = "ostrane-text.so";
