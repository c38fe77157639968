// Text helpers: narrow strings are UTF-8; wide strings are UTF-16 where wchar_t has 16 bits
// (Windows) and UTF-32 elsewhere. Conversions take whole strings, embedded NULs included;
// an ill-formed sequence becomes U+FFFD.
#ifndef RQCOMMON_STRINGS_H
#define RQCOMMON_STRINGS_H

#include <rqcommon/Api.h>

#include <cstddef>
#include <string>

namespace RQ {

RQCOMMON_API std::string make_string(std::wstring const& text);
// The text up to its terminating NUL; a null pointer gives the empty string.
RQCOMMON_API std::string make_string(char const* text);
RQCOMMON_API std::wstring make_wstring(std::string const& text);
// How many wide characters of the string a conversion takes: all of them.
RQCOMMON_API std::size_t length(std::wstring const& text);
// True when both texts are equal, character for character (null equals only null).
RQCOMMON_API bool textEqual(char const* a, char const* b);

} // namespace RQ

#endif
