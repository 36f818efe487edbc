// Where the JSON reports go: standard output or a file (replaced atomically when the batch is
// done), as one JSON array of page objects or, for JSON Lines, one page object a line. Pages are
// written as they come, so a long batch is not held in memory.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "write/AtomicFile.h"

class JsonOutput {
  public:
    // `target` is a file name or "-" for standard output.
    std::string Open(const std::string &target, bool lines);
    void Add(const nlohmann::ordered_json &page);
    // Ends the array and puts the file in place.
    std::string Close();

  private:
    std::unique_ptr<AtomicFile> file_;
    FILE *stream_ = nullptr;
    bool lines_ = false;
    int count_ = 0;
};
