// Draws the sample pages of examples/: a form at 300 dpi with writing in it, and the same form
// skewed. Run from the project's root: make_sample_pages examples
#include <cstdio>
#include <string>

#include "support/FormPages.h"
#include "support/PbmPages.h"

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : "examples";
    FormPageOptions form;
    FormPageOptions skewed;
    skewed.slope = 0.012;
    skewed.seed = 2;
    if (!WritePbmPage(dir + "/form.pbm", MakeFormPage(form)) ||
        !WritePbmPage(dir + "/skewed.pbm", MakeFormPage(skewed))) {
        std::perror("make_sample_pages");
        return 1;
    }
    return 0;
}
