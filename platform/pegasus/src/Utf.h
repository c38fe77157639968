// UTF-8 <-> UTF-16 for the object model's own use.
#ifndef PEGASUS_SRC_UTF_H
#define PEGASUS_SRC_UTF_H

#include <Pegasus/Common/String.h>
#include <qv/Utf8.h>

#include <cstddef>
#include <string>

namespace Pegasus {
namespace utf {

// Decodes UTF-8; an ill-formed sequence becomes U+FFFD. The three-byte form of a surrogate
// code point is taken as that single 16-bit character, so that text with an unpaired
// surrogate survives a trip through an XML parser.
String decode(const char* text, std::size_t size);

// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string encode(const String& text);

inline bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace utf
} // namespace Pegasus

#endif
