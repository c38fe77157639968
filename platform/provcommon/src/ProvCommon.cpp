/*
 * Implements the provider helpers. isObjPathsEqual walks each key of the first path and finds the
 * key of the same name in the second by a case-blind linear search. It compares the two values in
 * valuesEqual, which calls back into pathsEqual for reference keys and passes a depth counter
 * down. Integer keys become a sign and a magnitude, so a uint16 5 and a sint64 5 match.
 * getSystemName asks Windows for the DNS host name, and stripSpaces trims only the space
 * character.
 */
#include <provcommon/ProvCommon.h>

#include <qv/win32.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace RQ {
namespace {

// Two nulls are equal and one null is not. The last test checks that both strings ended together,
// so "Name" and "Names" differ.
bool equalNoCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        // The cast to unsigned char keeps bytes above 127 out of tolower's undefined negative
        // range.
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

// Returns null when either the string or its handle is missing, so callers test only one pointer.
const char* chars(const CMPIString* s)
{
    return s != nullptr && s->hdl != nullptr ? s->ft->getCharPtr(s, nullptr) : nullptr;
}

// Returns the text of a value in any of the three CMPI text forms, and null for every other type.
const char* text(const CMPIData& d)
{
    if (d.type == CMPI_string) {
        return chars(d.value.string);
    }
    if (d.type == CMPI_chars || d.type == CMPI_charsptr) {
        return d.value.chars;
    }
    return nullptr;
}

bool isInteger(CMPIType type)
{
    switch (type) {
    case CMPI_uint8:
    case CMPI_uint16:
    case CMPI_uint32:
    case CMPI_uint64:
    case CMPI_sint8:
    case CMPI_sint16:
    case CMPI_sint32:
    case CMPI_sint64: return true;
    default: return false;
    }
}

// An integer key as a sign and a magnitude.
struct Integer {
    bool negative;
    std::uint64_t magnitude;
};

// Callers must pass an integer type, because the default branch reads sint64. For example, sint8
// -5 gives {true, 5} and sint32 7 gives {false, 7}.
Integer integer(const CMPIData& d)
{
    std::int64_t s = 0;
    switch (d.type) {
    case CMPI_uint8: return {false, d.value.uint8};
    case CMPI_uint16: return {false, d.value.uint16};
    case CMPI_uint32: return {false, d.value.uint32};
    case CMPI_uint64: return {false, d.value.uint64};
    case CMPI_sint8: s = d.value.sint8; break;
    case CMPI_sint16: s = d.value.sint16; break;
    case CMPI_sint32: s = d.value.sint32; break;
    default: s = d.value.sint64; break;
    }
    // Negating s + 1 stays in range even for INT64_MIN. -(INT64_MIN + 1) is INT64_MAX, and the
    // unsigned + 1 then gives 2^63.
    return s < 0 ? Integer{true, static_cast<std::uint64_t>(-(s + 1)) + 1}
                 : Integer{false, static_cast<std::uint64_t>(s)};
}

bool pathsEqual(const CMPIObjectPath* a, const CMPIObjectPath* b, bool referenceKeys, int depth);

bool valuesEqual(const CMPIData& x, const CMPIData& y, bool referenceKeys, int depth)
{
    const bool xNull = (x.state & CMPI_nullValue) != 0 || x.type == CMPI_null;
    const bool yNull = (y.state & CMPI_nullValue) != 0 || y.type == CMPI_null;
    if (xNull || yNull) {
        return xNull && yNull;
    }
    // The signs are compared apart from the magnitudes, so sint64 -5 never matches a uint64 that
    // has the same bits.
    if (isInteger(x.type) && isInteger(y.type)) {
        const Integer i = integer(x);
        const Integer j = integer(y);
        return i.negative == j.negative && i.magnitude == j.magnitude;
    }
    const char* const xs = text(x);
    const char* const ys = text(y);
    // A text value matches only another text value, and case is kept. The text "5" never matches
    // integer 5, because the integer branch needs both sides to be integers.
    if (xs != nullptr || ys != nullptr) {
        return xs != nullptr && ys != nullptr && std::strcmp(xs, ys) == 0;
    }
    if (x.type == CMPI_boolean && y.type == CMPI_boolean) {
        return (x.value.boolean != 0) == (y.value.boolean != 0);
    }
    if (x.type == CMPI_ref && y.type == CMPI_ref) {
        if (referenceKeys) {
            return pathsEqual(x.value.ref, y.value.ref, referenceKeys, depth + 1);
        }
        if (x.value.ref == nullptr || y.value.ref == nullptr) {
            return x.value.ref == y.value.ref;
        }
        const char* const xt = chars(x.value.ref->ft->toString(x.value.ref, nullptr));
        const char* const yt = chars(y.value.ref->ft->toString(y.value.ref, nullptr));
        return xt != nullptr && yt != nullptr && std::strcmp(xt, yt) == 0;
    }
    // Every other pairing is unequal, for example boolean against reference, or two values of a
    // type not handled above.
    return false;
}

bool pathsEqual(const CMPIObjectPath* a, const CMPIObjectPath* b, bool referenceKeys, int depth)
{
    // References of references nest only a few levels deep; a deeper chain is no instance name.
    constexpr int deepest = 8;
    // depth starts at 0 and grows by one for each reference followed, so at most nine levels of
    // paths are compared.
    if (a == nullptr || b == nullptr || a->hdl == nullptr || b->hdl == nullptr || depth > deepest) {
        return false;
    }
    if (!equalNoCase(chars(a->ft->getClassName(a, nullptr)), chars(b->ft->getClassName(b, nullptr)))) {
        return false;
    }
    const char* const nsA = chars(a->ft->getNameSpace(a, nullptr));
    const char* const nsB = chars(b->ft->getNameSpace(b, nullptr));
    // An empty or missing namespace on either side matches any namespace.
    if (nsA != nullptr && nsB != nullptr && *nsA != '\0' && *nsB != '\0' && !equalNoCase(nsA, nsB)) {
        return false;
    }
    const CMPICount count = a->ft->getKeyCount(a, nullptr);
    // The counts must match, and every key of a must find a match in b. Together these make the
    // key sets the same when the key names are distinct.
    if (count != b->ft->getKeyCount(b, nullptr)) {
        return false;
    }
    for (CMPICount i = 0; i < count; ++i) {
        CMPIString* name = nullptr;
        CMPIStatus st = {CMPI_RC_OK, nullptr};
        const CMPIData x = a->ft->getKeyAt(a, i, &name, &st);
        if (st.rc != CMPI_RC_OK || chars(name) == nullptr) {
            return false;
        }
        // Key names are not case-sensitive: find the other path's key by walking its keys.
        bool matched = false;
        // The search stops at the first key whose name matches without regard to case. That key's
        // value decides, and no later key of the same name is tried.
        for (CMPICount j = 0; j < count && !matched; ++j) {
            CMPIString* other = nullptr;
            CMPIStatus st2 = {CMPI_RC_OK, nullptr};
            const CMPIData y = b->ft->getKeyAt(b, j, &other, &st2);
            if (st2.rc == CMPI_RC_OK && equalNoCase(chars(name), chars(other))) {
                if (!valuesEqual(x, y, referenceKeys, depth)) {
                    return false;
                }
                matched = true;
            }
        }
        if (!matched) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string getSystemName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    // The call also fails when the name does not fit in 256 bytes, which gives "localhost".
    if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size) || name[0] == '\0') {
        return "localhost";
    }
    // On success, size counts the characters copied without the terminating null, so the string
    // carries no trailing null.
    return std::string(name, size);
}

bool isObjPathsEqual(const CMPIObjectPath* a, const CMPIObjectPath* b, bool referenceKeys)
{
    return pathsEqual(a, b, referenceKeys, 0);
}

std::string stripSpaces(std::string text)
{
    // Only ' ' is trimmed: tabs and other whitespace stay, so "\tTab " becomes "\tTab".
    std::string::size_type const first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    std::string::size_type const last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace RQ
