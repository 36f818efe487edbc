// The recogniser of cell texts: one engine reads one cell image at a time, whole, as a single
// block of text at the page's resolution. An engine is slow to create (it loads its language
// data) and cheap to reuse, so each thread gets one per language, created at its first cell and
// kept for every later cell and page of that thread.
#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"
#include "PageResult.h"

namespace tesseract {
class TessBaseAPI;
}

class CellEngine {
  public:
    CellEngine();
    ~CellEngine();
    CellEngine(const CellEngine &) = delete;
    CellEngine &operator=(const CellEngine &) = delete;

    // Loads the language data ("eng", "eng+deu"). Returns an empty string or the reason, which
    // names the Debian package that holds missing data. The engine is to be used on the thread
    // that opens it: that thread is kept from starting OpenMP teams (below).
    std::string Open(const std::string &language);

    // Reads a 1-bit cell image at `dpi`: its lines, each trimmed, joined by "\n".
    CellText Read(const Bitmap &cell, int dpi);

  private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

// The calling thread's engine for `language`, opened at the thread's first call for it. Returns
// an empty string and sets `engine`, or the reason it cannot be opened (asked again each call).
std::string ThreadCellEngine(const std::string &language, CellEngine *&engine);

// How many engines have been opened in this process: the cost the per-thread reuse avoids.
long CellEnginesOpened();

// The reason `language` is not a list of language names ("eng", "eng+deu", "chi_sim"), or empty.
std::string CheckLanguageName(const std::string &language);
