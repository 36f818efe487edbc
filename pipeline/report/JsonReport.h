// The JSON report of a page (schemas 1 and 2, documented in the README): one object per page, failed
// pages included, so a consumer sees every page of its input in order.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "PageResult.h"

constexpr int JSON_SCHEMA = 1;
// Schema 2 is schema 1 with the cells' text: a page whose text was recognised carries it, and
// every cell piece gains "text" and "confidence" (the real cell's, on its first piece; null on
// the pieces below it, so that a spanning cell's text is counted once).
constexpr int JSON_SCHEMA_TEXT = 2;

nlohmann::ordered_json PageJson(const PageResult &result);
nlohmann::ordered_json SkewJson(const PageResult &result);
nlohmann::ordered_json FailedPageJson(const std::string &file, int page, int pageCount,
                                      const std::string &reason);
