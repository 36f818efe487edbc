/*
 * Turns bytes into Base64 text, three bytes to four digits, with a last step for one or two bytes
 * left over.
 */
#include "report/Base64.h"

std::string Base64(const std::vector<unsigned char> &data)
{
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out += DIGITS[v >> 18];
        out += DIGITS[v >> 12 & 63];
        out += DIGITS[v >> 6 & 63];
        out += DIGITS[v & 63];
    }
    // Missing bytes count as zero bits: 0x4D alone gives digits 19 and 16, hence "TQ==".
    if (i < data.size()) {
        const unsigned v = data[i] << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0);
        out += DIGITS[v >> 18];
        out += DIGITS[v >> 12 & 63];
        out += i + 1 < data.size() ? DIGITS[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}
