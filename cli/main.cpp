// ostrane: the command-line program over the library.
//
//   ostrane skew [--dpi N] PAGE...      the skew of each page
//   ostrane analyze [--dpi N] PAGE...   the table structure of each page
//
// Exit status: 0 when every page was read and analysed (whether or not it held a table), 1 when a
// page could not be read, 2 on a usage error.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PbmFile.h"
#include "ostrane.h"

namespace {
const char USAGE[] =
    "usage: ostrane COMMAND [--dpi N] PAGE...\n"
    "\n"
    "Commands:\n"
    "  skew      print the skew of each page: rows descended per 2000 columns\n"
    "  analyze   print the ruled table of each page: rows, columns and cells\n"
    "\n"
    "Options:\n"
    "  --dpi N   resolution of the pages in dots per inch (default 300)\n"
    "  --help    show this text\n"
    "\n"
    "Pages are PBM files (P4 or P1), black = 1.\n";

const char *RuleName(int nRule)
{
    switch (nRule) {
    case LINE_NONE: return "none";
    case LINE_SINGLE: return "single";
    case LINE_DOUBLE: return "double";
    case LINE_THICKTHIN: return "thick-thin";
    case LINE_THINTHICK: return "thin-thick";
    case LINE_TRIPLE: return "triple";
    default: return "?";
    }
}

int PrintSkew(const std::string &path, PageImage &page, int nResolution)
{
    int nScale = 0, nSkew = 0;
    if (!GetFormSkew(page.bits.data(), page.width, page.height, nResolution, &nScale, &nSkew)) {
        std::printf("%s: no skew measured (no ruling line long enough)\n", path.c_str());
        return 0;
    }
    std::printf("%s: skew %d/%d (%.3f degrees)\n", path.c_str(), nSkew, nScale,
                std::atan(static_cast<double>(nSkew) / nScale) * 180.0 / M_PI);
    return 0;
}

int PrintStructure(const std::string &path, PageImage &page, int nResolution)
{
    FormStructure *pForm = nullptr;
    if (!GetFormStructure(page.bits.data(), page.width, page.height, nResolution, &pForm)) {
        std::printf("%s: no table found\n", path.c_str());
        return 0;
    }
    int nCells = 0;
    for (int r = 0; r < pForm->nRowNum; ++r)
        nCells += pForm->pnCellNum[r];
    std::printf("%s: table of %d rows x %d columns, %d cells\n", path.c_str(), pForm->nRowNum,
                pForm->nColNum, nCells);
    for (int r = 0; r < pForm->nRowNum; ++r) {
        std::printf("row %d: %d cells\n", r, pForm->pnCellNum[r]);
        for (int c = 0; c < pForm->pnCellNum[r]; ++c) {
            const CellRecord &k = pForm->ppCells[r][c];
            std::printf("  cell %d: lines %d-%d x %d-%d, inside (%d,%d)-(%d,%d), borders "
                        "left %s/%d top %s/%d right %s/%d bottom %s/%d%s%s\n",
                        c, k.nLeftLine, k.nRightLine, k.nTopLine, k.nBottomLine, k.nLeft, k.nTop,
                        k.nRight, k.nBottom, RuleName(k.nLeftRule), k.nLeftWidth,
                        RuleName(k.nTopRule), k.nTopWidth, RuleName(k.nRightRule), k.nRightWidth,
                        RuleName(k.nBottomRule), k.nBottomWidth, k.nDiagonal ? ", diagonal" : "",
                        k.nFirstPiece ? "" : ", continued");
        }
    }
    FreeFormStructure(&pForm);
    return 0;
}

bool ParseDpi(const char *text, int &dpi)
{
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || end == text || *end || v <= 0 || v > 100000)
        return false;
    dpi = static_cast<int>(v);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (command != "skew" && command != "analyze") {
        std::fprintf(stderr, "ostrane: unknown command '%s'\n\n%s", command.c_str(), USAGE);
        return 2;
    }
    int dpi = 300;
    std::vector<std::string> pages;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--dpi" || arg.rfind("--dpi=", 0) == 0) {
            const char *value = arg == "--dpi" ? (i + 1 < argc ? argv[++i] : "") : argv[i] + 6;
            if (!ParseDpi(value, dpi)) {
                std::fprintf(stderr, "ostrane: --dpi needs a positive whole number, not '%s'\n",
                             value);
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "ostrane: unknown option '%s'\n\n%s", arg.c_str(), USAGE);
            return 2;
        } else {
            pages.push_back(arg);
        }
    }
    if (pages.empty()) {
        std::fprintf(stderr, "ostrane: no page given\n\n%s", USAGE);
        return 2;
    }
    // The library takes pixels per metre.
    const int nResolution = static_cast<int>(std::lround(dpi / 0.0254));
    int status = 0;
    for (const std::string &path : pages) {
        PageImage page;
        const std::string error = ReadPbm(path, page);
        if (!error.empty()) {
            std::fprintf(stderr, "ostrane: %s\n", error.c_str());
            status = 1;
            continue;
        }
        if (command == "skew")
            PrintSkew(path, page, nResolution);
        else
            PrintStructure(path, page, nResolution);
    }
    return status;
}
