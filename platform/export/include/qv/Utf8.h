// UTF-8 for every text conversion of the stand-ins: the form of one code point, and the code
// points of a text. A surrogate code point (U+D800 to U+DFFF, which only pairs of UTF-16 units
// may carry) and a value beyond U+10FFFF are not characters and are written as U+FFFD.
#ifndef QV_UTF8_H
#define QV_UTF8_H

#include <cstddef>
#include <string>

namespace qv {

inline constexpr char32_t replacementCharacter = 0xFFFD;

inline bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

inline void appendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || isSurrogate(c)) {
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

// Hands the code points of `size` bytes of UTF-8 to `put`, one by one. An ill-formed sequence
// gives one U+FFFD and takes its lead byte with the continuation bytes that follow it, at most
// as many as the lead asks for; the byte that cuts a sequence short is read again as a start.
// Ill-formed are a byte that starts no sequence (a continuation byte, 0xF8 to 0xFF), a sequence
// cut short, an overlong form and a value beyond U+10FFFF. The three-byte form of a surrogate
// code point is handed on as that code point: each caller says what it makes of it.
template <typename Put>
void decodeUtf8(const char* text, std::size_t size, Put put)
{
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t need = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (lead < 0x80) {
            put(static_cast<char32_t>(lead));
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            need = 1;
            c = lead & 0x1F;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            need = 2;
            c = lead & 0x0F;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            need = 3;
            c = lead & 0x07;
            min = 0x10000;
        } else {
            put(replacementCharacter);
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j <= need; ++j) {
            if (i + j >= size || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
                break;
            }
            c = (c << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        }
        if (j <= need || c < min || c > 0x10FFFF) {
            put(replacementCharacter);
            i += j;
            continue;
        }
        put(c);
        i += need + 1;
    }
}

} // namespace qv

#endif
