// Base64 (RFC 4648, with padding), for images embedded in HTML as data: addresses.
#pragma once

#include <string>
#include <vector>

std::string Base64(const std::vector<unsigned char> &data);
