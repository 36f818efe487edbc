// The Linux side of the Windows interface test: draws the sample pages, runs the Linux shared
// library on each of them and writes the pages (as PBM files) and what the library returned (as
// reference.txt) into one folder, which the Windows host then reads.
//     write_reference OUTDIR EXAMPLESDIR
#include <cstdio>
#include <string>
#include <vector>

#include "support/FormPages.h"
#include "support/TestPage.h"
#include "support/PbmPages.h"
#include "windows/PageReport.h"

namespace {
struct SamplePage {
    std::string name;
    TestPage page;
    int resolution; // pixels per metre
};

// A grid of rules `thickness` thick at the given columns and rows.
TestPage GridPage(int width, int height, const std::vector<int> &xs, const std::vector<int> &ys,
                  int thickness)
{
    TestPage page(width, height);
    DrawGrid(page, xs, ys, thickness);
    return page;
}

bool WritePbm(const std::string &path, const TestPage &page)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P4\n%d %d\n", page.width, page.height);
    const bool ok = std::fwrite(page.data(), 1, page.bits.size(), f) == page.bits.size();
    return std::fclose(f) == 0 && ok;
}

// Reads a binary PBM page; comment lines may stand before its size.
// Pages that show the interface's paths: no page content, writing without a table, small grids
// (one with a width that leaves spare bits in each row's last byte, one with a diagonal stroke in
// its top-left cell, one with a double and a thick rule), resolutions at and outside the accepted
// range, and whole skewed and upright forms.
std::vector<SamplePage> DrawPages()
{
    std::vector<SamplePage> pages;
    const int res300 = PixelsPerMetre(300);

    pages.push_back({"blank", TestPage(640, 480), res300});

    TestPage writing(900, 600);
    for (int word = 0; word < 12; ++word)
        for (int letter = 0; letter < 5; ++letter) {
            const int x = 60 + (word % 4) * 200 + letter * 30;
            const int y = 100 + (word / 4) * 150;
            writing.FillRect(x, y, x + 4, y + 30);
            writing.FillRect(x, y + 26, x + 20, y + 30);
        }
    pages.push_back({"writing", writing, res300});

    const std::vector<int> xs{100, 300, 500, 700, 900};
    const std::vector<int> ys{100, 250, 400, 550};
    TestPage grid = GridPage(1003, 700, xs, ys, 3);
    grid.FillRect(150, 150, 200, 200); // writing in two cells
    grid.FillRect(520, 420, 560, 430);
    pages.push_back({"grid", grid, res300});
    pages.push_back({"grid-res0", grid, 0}); // clamped to the default
    pages.push_back({"grid-150dpi", grid, PixelsPerMetre(150)});

    TestPage diagonal = GridPage(800, 600, {80, 380, 700}, {80, 280, 500}, 3);
    diagonal.Line(84, 84, 378, 278, 2);
    pages.push_back({"diagonal", diagonal, res300});

    TestPage rules = GridPage(900, 700, {100, 400, 800}, {100, 300, 600}, 3);
    rules.HLine(100, 802, 308, 3); // a second rule under the middle one
    rules.VLine(400, 100, 602, 9); // the inner vertical rule drawn thick
    pages.push_back({"double-thick", rules, res300});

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
    std::vector<SamplePage> pages = DrawPages();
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
    for (const SamplePage &p : pages) {
        if (!WritePbm(out + "/" + p.name + ".pbm", p.page) ||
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
