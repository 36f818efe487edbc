// Writes the pages of the side-by-side benchmark as PBM files into a folder, so that this
// library's timing driver and the comparison programs read the very same pixels:
//     write_bench_pages DIR
// One line per page on standard output: file name and resolution in dots per inch. The pages are
// those of SideBySidePages (tests/support/PageSets.h).
#include <cstdio>
#include <string>

#include "support/PageSets.h"
#include "support/PbmPages.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_bench_pages DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const BenchPageSpec &p : SideBySidePages()) {
        const std::string file = std::string(p.name) + ".pbm";
        if (!WritePbmPage(dir + "/" + file, MakeFormPage(p.options))) {
            std::perror(("write_bench_pages: " + dir + "/" + file).c_str());
            return 1;
        }
        std::printf("%s %d\n", file.c_str(), p.options.dpi);
    }
    return 0;
}
