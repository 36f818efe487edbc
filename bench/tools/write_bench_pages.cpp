// Writes the pages of the side-by-side benchmark as PBM files into a folder, so that this
// library's timing driver and the comparison programs read the very same pixels:
//     write_bench_pages DIR
// One line per page on standard output: file name and resolution in dots per inch.
#include <cstdio>
#include <string>

#include "support/FormPages.h"
#include "support/PbmPages.h"

namespace {
const struct {
    const char *name;
    FormPageOptions options;
} PAGES[] = {
    // The three pages of the speed comparison: a clean grid, a form with writing, the same form
    // at twice the resolution.
    {"grid-300", FormPageOptions{300, false, 0.0, 1}},
    {"text-300", FormPageOptions{300, true, 0.0, 1}},
    {"text-600", FormPageOptions{600, true, 0.0, 1}},
    // Skewed pages for the skew comparison, both directions and both resolutions.
    {"skew-300-p005", FormPageOptions{300, true, 0.005, 1}},
    {"skew-300-m015", FormPageOptions{300, true, -0.015, 1}},
    {"skew-300-p012", FormPageOptions{300, true, 0.012, 2}},
    {"skew-600-p005", FormPageOptions{600, true, 0.005, 1}},
};
} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_bench_pages DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const auto &p : PAGES) {
        const std::string file = std::string(p.name) + ".pbm";
        if (!WritePbmPage(dir + "/" + file, MakeFormPage(p.options))) {
            std::perror(("write_bench_pages: " + dir + "/" + file).c_str());
            return 1;
        }
        std::printf("%s %d\n", file.c_str(), p.options.dpi);
    }
    return 0;
}
