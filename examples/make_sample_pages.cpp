// Draws the sample pages of examples/: a form at 300 dpi with writing in it, and the same form
// skewed. Run from the project's root: make_sample_pages examples
// A page whose file already holds the same bytes is left alone (not even its time changes), so
// that drawing the samples again leaves a clean tree clean; a changed page is written beside its
// file and renamed over it, so that an interrupted run never leaves half a page.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FormPages.h"

namespace {

// The bytes of a page's file: the header with the comment that the stored samples carry.
std::string PbmBytes(const TestPage &page)
{
    std::string bytes = "P4\n# drawn by make_sample_pages\n" + std::to_string(page.width) + " " +
                        std::to_string(page.height) + "\n";
    bytes.append(page.bits.begin(), page.bits.end());
    return bytes;
}

bool SameBytes(const std::string &path, const std::string &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && old == bytes;
}

// 1 written, 0 unchanged, -1 failed (errno says why).
int UpdateFile(const std::string &path, const std::string &bytes)
{
    if (SameBytes(path, bytes))
        return 0;
    const std::string temp = path + ".new";
    FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return -1;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !wrote || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return -1;
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dir = argc > 1 ? argv[1] : "examples";
    FormPageOptions form;
    FormPageOptions skewed;
    skewed.slope = 0.012;
    skewed.seed = 2;
    const struct {
        const char *name;
        const FormPageOptions &options;
    } pages[] = {{"form.pbm", form}, {"skewed.pbm", skewed}};
    for (const auto &p : pages) {
        const std::string path = dir + "/" + p.name;
        const int done = UpdateFile(path, PbmBytes(MakeFormPage(p.options)));
        if (done < 0) {
            std::perror(("make_sample_pages: " + path).c_str());
            return 1;
        }
        std::printf("%s: %s\n", path.c_str(), done ? "written" : "unchanged");
    }
    return 0;
}
