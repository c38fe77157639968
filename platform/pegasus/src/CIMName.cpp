/*
 * Checks the text forms of CIM names, namespace names and date-times when they are constructed,
 * and gives each type its equality operators, which defer to equal. A name starts with a letter,
 * an underscore or any code unit from 0x80 up, and goes on with those or digits. A namespace name
 * is such names joined by "/", and a date-time is 25 fixed-position characters. Empty names skip
 * the check and stay null, while any other illegal text throws the type's exception.
 */
#include <Pegasus/Common/CIMDateTime.h>
#include <Pegasus/Common/CIMName.h>
#include <Pegasus/Common/Exception.h>

namespace Pegasus {

namespace {

bool isNameStart(Char16 c)
{
    // Any UTF-16 code unit at or above 0x80 passes, so non-ASCII text is accepted without further
    // checks.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c >= 0x80;
}

bool isNameChar(Char16 c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// Checks the half-open range s[from, to); an empty range is illegal, which is what rejects
// "root//cimv2" or a trailing "/" in namespace names.
bool legalName(const std::u16string& s, std::size_t from, std::size_t to)
{
    if (from >= to || !isNameStart(s[from])) {
        return false;
    }
    for (std::size_t i = from + 1; i < to; ++i) {
        if (!isNameChar(s[i])) {
            return false;
        }
    }
    return true;
}

String quoted(const String& text)
{
    return String("\"") + text + String("\"");
}

} // namespace

Boolean CIMName::legal(const String& name)
{
    return legalName(name.u16(), 0, name.size());
}

CIMName::CIMName(const String& name) : name_(name)
{
    // An empty name is stored unchecked as the null name; only non-empty text must be legal.
    if (name.size() != 0 && !legal(name)) {
        throw InvalidNameException(String("illegal CIM name ") + quoted(name));
    }
}

CIMName::CIMName(const char* name) : CIMName(String(name)) {}

Boolean operator==(const CIMName& a, const CIMName& b)
{
    return a.equal(b);
}
Boolean operator!=(const CIMName& a, const CIMName& b)
{
    return !a.equal(b);
}

Boolean CIMNamespaceName::legal(const String& name)
{
    // Checks each "/"-separated segment in turn; for "root/cimv2" it checks "root", moves past the
    // slash, checks "cimv2" and returns true when no slash is left.
    const std::u16string& s = name.u16();
    std::size_t from = 0;
    while (true) {
        std::size_t const slash = s.find(u'/', from);
        std::size_t const to = slash == std::u16string::npos ? s.size() : slash;
        if (!legalName(s, from, to)) {
            return false;
        }
        if (slash == std::u16string::npos) {
            return true;
        }
        from = slash + 1;
    }
}

CIMNamespaceName::CIMNamespaceName(const String& name) : name_(name)
{
    if (name.size() != 0 && !legal(name)) {
        throw InvalidNamespaceNameException(String("illegal CIM namespace name ") + quoted(name));
    }
}

CIMNamespaceName::CIMNamespaceName(const char* name) : CIMNamespaceName(String(name)) {}

Boolean operator==(const CIMNamespaceName& a, const CIMNamespaceName& b)
{
    return a.equal(b);
}
Boolean operator!=(const CIMNamespaceName& a, const CIMNamespaceName& b)
{
    return !a.equal(b);
}

// Date-time -----------------------------------------------------------------------------------

namespace {

bool isDigit(Char16 c)
{
    return c >= u'0' && c <= u'9';
}

// Layout: units 0–13 digits, 14 '.', 15–20 digits, 21 '+', '-' or ':', 22–24 digits; '*' is
// allowed only before unit 21, and with ':' the last three units must be "000".
bool legalDateTime(const String& text)
{
    if (text.size() != 25) {
        return false;
    }
    const std::u16string& s = text.u16();
    if (s[14] != u'.' || (s[21] != u'+' && s[21] != u'-' && s[21] != u':')) {
        return false;
    }
    for (std::size_t i = 0; i < 25; ++i) {
        if (i == 14 || i == 21) {
            continue;
        }
        const bool wildcardAllowed = i < 21;
        if (!isDigit(s[i]) && !(wildcardAllowed && s[i] == u'*')) {
            return false;
        }
    }
    return s[21] != u':' || s.compare(22, 3, u"000") == 0;
}

} // namespace

// The zero value in the ':' form, which legalDateTime accepts.
CIMDateTime::CIMDateTime() : text_("00000000000000.000000:000") {}

CIMDateTime::CIMDateTime(const String& text) : text_(text)
{
    if (!legalDateTime(text)) {
        throw InvalidDateTimeFormatException(String("illegal CIM date-time ") + quoted(text));
    }
}

CIMDateTime::CIMDateTime(const char* text) : CIMDateTime(String(text)) {}

Boolean operator==(const CIMDateTime& a, const CIMDateTime& b)
{
    return a.equal(b);
}
Boolean operator!=(const CIMDateTime& a, const CIMDateTime& b)
{
    return !a.equal(b);
}

} // namespace Pegasus
