// The command line: `ostrane analyze|skew [OPTIONS] PAGE...`.
#pragma once

#include <string>
#include <vector>

struct ProgramOptions {
    std::string command; // "analyze" or "skew"
    std::vector<std::string> pages;
    int dpi = 0;       // 0: from the file, else 300
    int threshold = 0; // 0: Otsu's
    int jobs = 0;      // 0: the number of cores
    std::string json;  // file or "-"; empty for none
    bool jsonl = false;
    bool quiet = false; // failures only on standard error, nothing else on standard output
    // analyze only
    bool singleBlock = false;
    bool noShadingFilter = false;
    bool deskew = false;
    std::string erased, overlay, cells, html;
    double overlayScale = 1;
    bool inPlace = false;
    // the cells' text and the exports of the tables
    bool text = false;                // --text, or implied by --output
    std::string language = "eng";     // --lang
    std::vector<std::string> exports; // --output, each by its extension
    bool exportImages = false;        // --output-images: the cut-outs in an HTML export
    std::string pageList;             // --pages: pages of multi-page files, "1,3-5"; empty for all
};

// The exit status of a usage error.
constexpr int USAGE_ERROR = 2;

// Parses the arguments. Returns -1 when the program is to go on, else the status to exit with:
// 0 after --help, USAGE_ERROR after a usage error (its message already on standard error).
int ParseOptions(int argc, char **argv, ProgramOptions &options);

// Reports a usage error found after parsing; returns USAGE_ERROR.
int UsageError(const std::string &message);
