// What a front end asks of the page pipeline: the program's options, or the arguments of a
// Python call, in one plain record that every stage reads.
#pragma once

#include <string>

struct AnalysisSettings {
    int dpi = 0;       // --dpi; 0 when not given
    int threshold = 0; // --threshold; 0 for Otsu's
    bool deskew = false;
    // Measure (and report) the skew even without deskewing. In RunPage a page that is analysed
    // has it measured by the analysis, on the components it takes apart anyway (AnalyzeTables);
    // a page that is only prepared, and a page to deskew, by the preparation (PreparePage).
    bool measureSkew = false;
    bool keepPage = true; // RunPage keeps the page as analysed beside the erased one
    bool singleBlock = false;
    bool shadingFilter = true; // --no-shading-filter turns it off
    bool text = false;              // recognise the text of every cell (--text)
    std::string language = "eng";   // the recogniser's languages, "eng" or "eng+deu" (--lang)
    // The memory a batch's pages share (not owned); none: each page takes what it needs.
    class PageMemoryBudget *memory = nullptr;
};
