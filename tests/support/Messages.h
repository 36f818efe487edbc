// Collects the library's messages for the life of the object, so that a test can check exactly
// which texts a path reported (and that no dialog or stderr line appears).
#pragma once

#include <string>
#include <vector>

struct MessageCapture {
    std::vector<std::string> texts;
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;
};
