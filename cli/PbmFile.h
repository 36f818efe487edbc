// Reading and writing PBM pages (P4 binary and P1 plain) in the library's page layout.
#pragma once

#include <string>
#include <vector>

struct PageImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bits; // height rows of (width + 7) / 8 bytes, 1 = black
};

// Reads a PBM file. Returns an empty string on success, else a message naming the file and the
// reason.
std::string ReadPbm(const std::string &path, PageImage &page);

// Writes a P4 file. Returns an empty string on success, else a message.
std::string WritePbm(const std::string &path, const PageImage &page);
