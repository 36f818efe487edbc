// The Linux side of the Windows interface test: draws the sample pages, runs the Linux shared
// library on each of them and writes the pages (as PBM files) and what the library returned (as
// reference.txt) into one folder, which the Windows host then reads.
//     write_reference OUTDIR EXAMPLESDIR
#include <cstdio>
#include <string>
#include <vector>

#include "support/FormPages.h"
#include "support/InterfacePages.h"
#include "support/TestPage.h"
#include "support/PbmPages.h"
#include "windows/PageReport.h"

namespace {
// The interface pages, and a whole skewed form at a low resolution.
std::vector<NamedPage> DrawPages()
{
    std::vector<NamedPage> pages = InterfacePages();
    FormPageOptions small;
    small.dpi = 150;
    small.slope = -0.015;
    small.seed = 5;
    pages.push_back({"form-150dpi-skewed", MakeFormPage(small), PixelsPerMetre(150)});
    return pages;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_reference OUTDIR EXAMPLESDIR\n");
        return 2;
    }
    const std::string out = argv[1], examples = argv[2];
    std::vector<NamedPage> pages = DrawPages();
    for (const char *name : {"form", "skewed"}) {
        TestPage page(1, 1);
        if (!ReadPbmPage(examples + "/" + name + ".pbm", page)) {
            std::fprintf(stderr, "write_reference: cannot read %s/%s.pbm\n", examples.c_str(),
                         name);
            return 1;
        }
        pages.push_back({name, page, PixelsPerMetre(300)});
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
