// The pages of a batch, in input order: every page of every file, counted before any is decoded,
// so that the work can be spread over threads page by page. A file that cannot be read at all
// still gives one entry, which carries the reason. "-" is standard input.
#pragma once

#include <string>
#include <vector>

#include "read/ImageFile.h"

struct PageTask {
    std::string file; // the name messages and output names give it ("stdin" for "-")
    ImageSource source; // where its bytes are read from
    ImageFormat format = ImageFormat::Pnm;
    int page = 0;      // from 0
    int pageCount = 1; // pages of the file
    std::string error; // why the file cannot be read; empty when it can
};

std::vector<PageTask> PlanPages(const std::vector<std::string> &files);
