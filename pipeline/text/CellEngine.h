// The recogniser of cell texts: one engine reads one cell image at a time, whole, as a single
// block of text at the page's resolution. An engine is slow to create (it loads its language
// data) and cheap to reuse, so each thread gets one per language, created at its first cell and
// kept for every later cell and page of that thread. The recogniser itself is a module
// (text/module/), loaded with the first engine opened.
#pragma once

#include <string>

#include "Bitmap.h"
#include "PageResult.h"

struct RecogniserEngine;
struct RecogniserModule;

class CellEngine {
  public:
    CellEngine();
    ~CellEngine();
    CellEngine(const CellEngine &) = delete;
    CellEngine &operator=(const CellEngine &) = delete;

    // Loads the language data ("eng", "eng+deu"). Returns an empty string or the reason, which
    // names the Debian package that holds missing data, or the module that cannot be loaded
    // (RecogniserMissing). The engine is to be used on the thread that opens it: that thread is
    // kept from starting teams of threads of the recogniser's own.
    std::string Open(const std::string &language);

    // Reads a 1-bit cell image at `dpi`: its lines, each trimmed, joined by "\n".
    CellText Read(const Bitmap &cell, int dpi);

  private:
    const RecogniserModule *module_ = nullptr;
    RecogniserEngine *engine_ = nullptr;
};

// The calling thread's engine for `language`, opened at the thread's first call for it. Returns
// an empty string and sets `engine`, or the reason it cannot be opened (asked again each call).
std::string ThreadCellEngine(const std::string &language, CellEngine *&engine);

// How many engines have been opened in this process: the cost the per-thread reuse avoids.
long CellEnginesOpened();

// Loads the recogniser module if it is not loaded yet: an empty string, or the reason it cannot
// be, naming the file or library that is missing.
std::string RecogniserMissing();

// The reason `language` is not a list of language names ("eng", "eng+deu", "chi_sim"), or empty.
std::string CheckLanguageName(const std::string &language);
