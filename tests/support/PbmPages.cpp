/*
 * Stores a page as a P4 header followed by its packed rows, which need no conversion because
 * TestPage already has PBM's bit order and row padding.
 */
#include "support/PbmPages.h"

#include <cstdio>

bool ReadPbmPage(const std::string &path, TestPage &page)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char magic[3] = {};
    bool ok = std::fscanf(f, "%2s", magic) == 1 && std::string(magic) == "P4";
    // Comment lines may stand between the magic number and the size.
    int ch = EOF;
    while (ok && (ch = std::fgetc(f)) != EOF) {
        if (ch == '#')
            while ((ch = std::fgetc(f)) != EOF && ch != '\n') {
            }
        else if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r')
            break;
    }
    // The loop stopped on the first character of the width, which fscanf still has to see.
    if (ch != EOF)
        std::ungetc(ch, f);
    int w = 0, h = 0;
    // The last fgetc consumes the one whitespace byte before the pixels; left in place, it would
    // shift them all by a byte.
    ok = ok && std::fscanf(f, "%d %d", &w, &h) == 2 && w > 0 && h > 0 && std::fgetc(f) != EOF;
    if (ok) {
        page = TestPage(w, h);
        ok = std::fread(page.data(), 1, page.bits.size(), f) == page.bits.size();
    }
    std::fclose(f);
    return ok;
}

bool WritePbmPage(const std::string &path, const TestPage &page)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P4\n%d %d\n", page.width, page.height);
    const bool ok = std::fwrite(page.data(), 1, page.bits.size(), f) == page.bits.size();
    // fclose comes first so that the file is closed even after a failed write.
    return std::fclose(f) == 0 && ok;
}
