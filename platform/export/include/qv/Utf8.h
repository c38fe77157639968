// The UTF-8 form of one code point, shared by every text conversion of the stand-ins: a
// surrogate code point (U+D800 to U+DFFF, which only pairs of UTF-16 units may carry) and a
// value beyond U+10FFFF are not characters and are written as U+FFFD.
#ifndef QV_UTF8_H
#define QV_UTF8_H

#include <string>

namespace qv {

inline constexpr char32_t replacementCharacter = 0xFFFD;

inline void appendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = replacementCharacter;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace qv

#endif
