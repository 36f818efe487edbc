// Test pages to and from binary PBM (P4) files, for the sample pages, the benchmark pages and the
// tools that read them back. Only what these programs write is read: P4, comments allowed.
#pragma once

#include <string>

#include "support/TestPage.h"

bool ReadPbmPage(const std::string &path, TestPage &page);
bool WritePbmPage(const std::string &path, const TestPage &page);
