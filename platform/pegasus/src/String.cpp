/*
 * Converts between Pegasus String, held as UTF-16 code units in data_, and UTF-8, and gives String
 * its bounds-checked access, slicing, search, ASCII-only case folding and ordering. Ordering
 * compares 16-bit unit values, not locale rules.
 */
#include <Pegasus/Common/Exception.h>
#include <Pegasus/Common/String.h>

#include "Utf.h"

#include <algorithm>
#include <cstring>

namespace Pegasus {

namespace utf {

String decode(const char* text, std::size_t size)
{
    String out;
    // The UTF-8 byte count is an upper bound on the UTF-16 unit count, since each code point takes
    // at least as many bytes as units, so one reservation is enough.
    out.reserveCapacity(static_cast<Uint32>(size));
    qv::decodeUtf8(text, size, [&out](char32_t c) {
        // A supplementary code point is split into a surrogate pair: U+1F600 minus 0x10000 is
        // 0xF600, giving high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.append(static_cast<Char16>(0xD800 + (c >> 10)));
            out.append(static_cast<Char16>(0xDC00 + (c & 0x3FF)));
        } else {
            // A surrogate code point is kept as that unit.
            out.append(static_cast<Char16>(c));
        }
    });
    return out;
}

std::string encode(const String& text)
{
    std::string out;
    out.reserve(text.size());
    const std::u16string& s = text.u16();
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Only a high unit directly followed by a low unit is combined: 0xD83D, 0xDE00 give
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other surrogate goes to appendUtf8 on its
        // own.
        if (isHighSurrogate(c) && i + 1 < s.size() && isLowSurrogate(s[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        qv::appendUtf8(out, c);
    }
    return out;
}

} // namespace utf

namespace {

// Folds only ASCII A to Z; every other unit, accented letters included, is left as it is.
Char16 foldCase(Char16 c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<Char16>(c - u'A' + u'a') : c;
}

} // namespace

const String String::EMPTY;

// A null pointer is taken as zero length, and the delegated constructor then leaves the string
// empty.
String::String(const char* text) : String(text, text == nullptr ? 0 : static_cast<Uint32>(std::strlen(text))) {}

String::String(const char* text, Uint32 size)
{
    if (text != nullptr) {
        data_ = utf::decode(text, size).data_;
    }
}

String::String(const Char16* text)
{
    if (text != nullptr) {
        data_ = text;
    }
}

String::String(const Char16* text, Uint32 size)
{
    if (text != nullptr) {
        data_.assign(text, size);
    }
}

Char16 String::operator[](Uint32 index) const
{
    if (index >= data_.size()) {
        throw IndexOutOfBoundsException();
    }
    return data_[index];
}

Char16& String::operator[](Uint32 index)
{
    if (index >= data_.size()) {
        throw IndexOutOfBoundsException();
    }
    return data_[index];
}

void String::remove(Uint32 index, Uint32 size)
{
    // index may equal size, which erases nothing; PEG_NOT_FOUND as size removes through the end.
    if (index > data_.size()) {
        throw IndexOutOfBoundsException();
    }
    data_.erase(index, size == PEG_NOT_FOUND ? std::u16string::npos : size);
}

String String::subString(Uint32 index, Uint32 length) const
{
    String out;
    // An index at or past the end gives an empty string instead of throwing.
    if (index < data_.size()) {
        out.data_ = data_.substr(index, length == PEG_NOT_FOUND ? std::u16string::npos : length);
    }
    return out;
}

Uint32 String::find(Char16 c, Uint32 index) const
{
    std::size_t const at = data_.find(c, index);
    return at == std::u16string::npos ? PEG_NOT_FOUND : static_cast<Uint32>(at);
}

void String::toLower()
{
    std::transform(data_.begin(), data_.end(), data_.begin(), foldCase);
}

CString String::getCString() const
{
    return CString(utf::encode(*this));
}

int String::compare(const String& a, const String& b)
{
    const int r = a.data_.compare(b.data_);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Units are compared after ASCII folding, and when one string is a prefix of the other the shorter
// sorts first, so "ab" against "ABC" gives -1.
int String::compareNoCase(const String& a, const String& b)
{
    std::size_t const n = std::min(a.data_.size(), b.data_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Char16 x = foldCase(a.data_[i]);
        const Char16 y = foldCase(b.data_[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.data_.size() == b.data_.size()) {
        return 0;
    }
    return a.data_.size() < b.data_.size() ? -1 : 1;
}

Boolean operator==(const String& a, const String& b)
{
    return String::equal(a, b);
}
Boolean operator!=(const String& a, const String& b)
{
    return !String::equal(a, b);
}
Boolean operator<(const String& a, const String& b)
{
    return String::compare(a, b) < 0;
}

String operator+(const String& a, const String& b)
{
    String out(a);
    out.append(b);
    return out;
}

} // namespace Pegasus
