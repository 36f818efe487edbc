// The Linux side of the Windows interface test: draws the comparison's pages (ComparisonPages of
// tests/support/PageSets.h, the pages of the tests and benchmarks from their own generators), runs
// the Linux shared library on each of them and writes the pages (as PBM files) and what the
// library returned (as reference.txt) into one folder, which the Windows host then reads.
//     write_reference OUTDIR EXAMPLESDIR
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/PageSets.h"
#include "support/PbmPages.h"
#include "support/TestPage.h"
#include "windows/PageReport.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_reference OUTDIR EXAMPLESDIR\n");
        return 2;
    }
    const std::string out = argv[1], examples = argv[2];
    std::vector<NamedPage> pages;
    std::string missing;
    if (!ComparisonPages(examples, pages, &missing)) {
        std::fprintf(stderr, "write_reference: cannot read %s\n", missing.c_str());
        return 1;
    }

    // Each page is a file named after it: two pages of one name would share one.
    std::set<std::string> names;
    for (const NamedPage &p : pages)
        if (!names.insert(p.name).second) {
            std::fprintf(stderr, "write_reference: two pages named %s\n", p.name.c_str());
            return 1;
        }

    const std::string referencePath = out + "/reference.txt";
    FILE *reference = std::fopen(referencePath.c_str(), "w");
    if (!reference) {
        std::perror(referencePath.c_str());
        return 1;
    }
    const FormApi api = {GetFormStructure, FreeFormStructure, FormCellExtract, GetFormSkew,
                         SetFormMessageHandler};
    for (const NamedPage &p : pages) {
        if (!WritePbmPage(out + "/" + p.name + ".pbm", p.page) ||
            !ReportPage(&api, reference, p.name.c_str(), p.page.data(), p.page.width, p.page.height,
                        p.resolution)) {
            std::fprintf(stderr, "write_reference: cannot write page %s\n", p.name.c_str());
            return 1;
        }
    }
    SetFormMessageHandler(nullptr, nullptr);
    if (std::fclose(reference) != 0) {
        std::perror(referencePath.c_str());
        return 1;
    }
    std::printf("write_reference: %zu pages in %s\n", pages.size(), referencePath.c_str());
    return 0;
}
