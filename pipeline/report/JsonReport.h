// The JSON report of a page (schema 1, documented in the README): one object per page, failed
// pages included, so a consumer sees every page of its input in order.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "PageResult.h"

constexpr int JSON_SCHEMA = 1;

nlohmann::ordered_json PageJson(const PageResult &result);
nlohmann::ordered_json SkewJson(const PageResult &result);
nlohmann::ordered_json FailedPageJson(const std::string &file, int page, int pageCount,
                                      const std::string &reason);
