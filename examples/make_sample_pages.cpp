// Draws the sample pages of examples/: a form at 300 dpi with writing in it, and the same form
// skewed. Run from the project's root: make_sample_pages examples
#include <cstdio>
#include <string>

#include "support/FormPages.h"

namespace {
bool WritePage(const std::string &path, const TestPage &page)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P4\n# drawn by make_sample_pages\n%d %d\n", page.width, page.height);
    const bool ok = std::fwrite(page.data(), 1, page.bits.size(), f) == page.bits.size();
    return std::fclose(f) == 0 && ok;
}
} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : "examples";
    FormPageOptions form;
    FormPageOptions skewed;
    skewed.slope = 0.012;
    skewed.seed = 2;
    if (!WritePage(dir + "/form.pbm", MakeFormPage(form)) ||
        !WritePage(dir + "/skewed.pbm", MakeFormPage(skewed))) {
        std::perror("make_sample_pages");
        return 1;
    }
    return 0;
}
