// Where the bytes of an image file come from. A regular file is read by its name, as often as its
// pages need. Standard input ("-") and anything else that is not a regular file (a pipe, a fifo,
// a device) can be read only once: it is read whole into memory when the batch is planned, and
// every reader works from those bytes, so nothing is opened twice.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ImageSource {
    // The name messages and output names give the file: as given, or "stdin" for "-".
    std::string path;
    // The file's bytes when it was read whole; null for a regular file, read by its name.
    std::shared_ptr<const std::vector<unsigned char>> held;
    // TIFF: where each page's directory starts, found when the pages were counted, so that a
    // page is read without walking the directories before it; empty when not known.
    std::shared_ptr<const std::vector<uint64_t>> directories;

    ImageSource(std::string name = {}) : path(std::move(name)) {}
};

// The name standard input is given in messages and output names.
constexpr const char *STANDARD_INPUT_NAME = "stdin";

// Input held in memory beyond this size is refused: a pipe has no size to check beforehand.
constexpr uint64_t MAX_HELD_INPUT_BYTES = uint64_t(2) << 30;

// The source of a name from the command line ("-" is standard input): anything that is not a
// regular file or a directory is read whole here. Returns an empty string or the reason.
std::string OpenImageSource(const std::string &name, ImageSource &source);

// A stdio stream over the source: the file opened by its name, or a stream over the held bytes.
// Null, with errno set, when it cannot be opened.
FILE *OpenSourceStream(const ImageSource &source);
