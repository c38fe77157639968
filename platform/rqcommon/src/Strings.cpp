/*
 * Converts between wide strings and UTF-8 byte strings through the qv UTF-8 helpers. Where wchar_t
 * is two bytes, wide text is read and written as UTF-16 with surrogate pairs; otherwise each wide
 * unit is one code point. Null-tolerant helpers build and compare C strings.
 */
#include <rqcommon/Strings.h>

#include <qv/Utf8.h>

#include <cstring>

namespace RQ {
namespace {

constexpr char32_t replacement = qv::replacementCharacter;

void appendWide(std::wstring& out, char32_t c)
{
    // Above U+FFFF a two-byte wchar_t needs a surrogate pair. For U+1F600: 0x1F600 - 0x10000 =
    // 0xF600, the high unit is 0xD800 + 0x3D = 0xD83D, and the low unit is 0xDC00 + 0x200 =
    // 0xDE00.
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<wchar_t>(c);
    }
}

} // namespace

std::string make_string(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if (sizeof(wchar_t) == 2) {
            // Masked to 16 bits so a signed wchar_t cannot sign-extend into a large value.
            c &= 0xFFFF;
            // A high surrogate followed by a low one is combined into one code point, and i skips
            // past the low unit.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        qv::appendUtf8(out, c);
    }
    return out;
}

std::string make_string(const char* text)
{
    return text == nullptr ? std::string() : std::string(text);
}

std::wstring make_wstring(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    qv::decodeUtf8(text.data(), text.size(),
                   [&out](char32_t c) { appendWide(out, qv::isSurrogate(c) ? replacement : c); });
    return out;
}

std::size_t length(const std::wstring& text)
{
    // Counts wchar_t units, so with a two-byte wchar_t a character above U+FFFF counts as 2.
    return text.size();
}

bool textEqual(const char* a, const char* b)
{
    // Two nulls are equal; a null and a non-null string are unequal.
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return std::strcmp(a, b) == 0;
}

} // namespace RQ
