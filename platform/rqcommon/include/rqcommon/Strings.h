// Text helpers: narrow strings are UTF-8; wide strings are UTF-16 where wchar_t has 16 bits
// (Windows) and UTF-32 elsewhere. Conversions take whole strings, embedded NULs included;
// an ill-formed sequence becomes U+FFFD.
#ifndef RQCOMMON_STRINGS_H
#define RQCOMMON_STRINGS_H

#include <rqcommon/Api.h>

#include <cstddef>
#include <string>

namespace RQ {

RQCOMMON_API std::string make_string(const std::wstring& text);
// The text up to its terminating NUL; a null pointer gives the empty string.
RQCOMMON_API std::string make_string(const char* text);
RQCOMMON_API std::wstring make_wstring(const std::string& text);
// How many wide characters of the string a conversion takes: all of them.
RQCOMMON_API std::size_t length(const std::wstring& text);
// True when both texts are equal, character for character (null equals only null).
RQCOMMON_API bool textEqual(const char* a, const char* b);

} // namespace RQ

#endif
