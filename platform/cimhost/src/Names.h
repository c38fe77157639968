// How CIM names compare: without regard to the case of ASCII letters (the host runs in the "C"
// locale, where std::tolower changes nothing else), without a locale look-up per character.
#ifndef CIMHOST_NAMES_H
#define CIMHOST_NAMES_H

namespace cimhost::detail {

inline unsigned char foldCase(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

} // namespace cimhost::detail

#endif
