/*
 * Parses, validates, prints and compares CIM object paths of the form
 * //host/namespace:Class.key=value,... together with their key bindings. set walks the text once
 * into a fresh path and assigns it only at the end, so a throw leaves the target unchanged. Each
 * key binding is checked by the CIMKeyBinding constructor, which for a reference key parses its
 * value as a nested path; a thread-local counter bounds that recursion. toString writes the same
 * syntax back, and identical compares paths with their key bindings in any order.
 */
#include <Pegasus/Common/CIMObjectPath.h>
#include <Pegasus/Common/Exception.h>

#include <vector>

namespace Pegasus {

namespace {

const char16_t referenceMark[] = u"(reference)";
// Length without the terminating null: 11 code units.
constexpr std::size_t referenceMarkLength = sizeof(referenceMark) / sizeof(referenceMark[0]) - 1;

// Reference keys nest paths inside paths; deeper nesting than this is refused.
constexpr int maxNesting = 32;
// Per thread, so parses on different threads count separately; set reenters itself through
// CIMKeyBinding's reference check and equal, and each level adds one here.
thread_local int nesting = 0;

// Counts one nesting level for its lifetime; the destructor undoes it even when parsing throws. A
// throwing constructor gets no destructor call, so it undoes its own increment first. Copies are
// deleted to keep the count balanced.
struct NestingGuard {
    NestingGuard()
    {
        if (++nesting > maxNesting) {
            --nesting;
            throw MalformedObjectNameException("object path nested too deeply");
        }
    }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

bool isDigit(Char16 c)
{
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(Char16 c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Length of the run of units from i that satisfy pred; 0 when i is at or past the end.
std::size_t digits(const std::u16string& s, std::size_t i, bool (*pred)(Char16))
{
    std::size_t n = 0;
    while (i + n < s.size() && pred(s[i + n])) {
        ++n;
    }
    return n;
}

// [+-] then digits, 0x hex digits, or a decimal real with an optional exponent.
bool legalNumber(const std::u16string& s)
{
    // Examples: "-0x1F", "5", ".5" and "1.5e-3" pass; "0x", "5.", ".", "+", "1e" and "" fail,
    // since the dot needs a following digit and a number needs a digit before or after it.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        ++i;
    }
    // Hex form: at least one hex digit after "0x" and nothing after them.
    if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        std::size_t const n = digits(s, i + 2, isHexDigit);
        return n > 0 && i + 2 + n == s.size();
    }
    std::size_t const whole = digits(s, i, isDigit);
    i += whole;
    std::size_t fraction = 0;
    if (i < s.size() && s[i] == u'.') {
        fraction = digits(s, i + 1, isDigit);
        if (fraction == 0) {
            return false;
        }
        i += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            ++i;
        }
        std::size_t const n = digits(s, i, isDigit);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return i == s.size();
}

bool legalBoolean(const String& value)
{
    // Case-insensitive, so "true" and "False" both pass.
    return String::equalNoCase(value, "TRUE") || String::equalNoCase(value, "FALSE");
}

// Escapes only '"' and '\\'; set reverses this by taking the unit after any backslash literally.
void appendQuoted(std::u16string& out, const std::u16string& value)
{
    out += u'"';
    for (Char16 c : value) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
        }
        out += c;
    }
    out += u'"';
}

[[noreturn]] void malformed(const String& text, const char* why)
{
    throw MalformedObjectNameException(String("malformed object path \"") + text + String("\": ") + String(why));
}

} // namespace

// Key bindings ---------------------------------------------------------------------------------

CIMKeyBinding::CIMKeyBinding(const CIMName& name, const String& value, Type type)
    : name_(name), value_(value), type_(type)
{
    // Each value is checked against its type at construction; STRING accepts any text.
    switch (type) {
    case BOOLEAN:
        if (!legalBoolean(value)) {
            throw TypeMismatchException(String("not a boolean key value: ") + value);
        }
        break;
    case NUMERIC:
        if (!legalNumber(value.u16())) {
            throw TypeMismatchException(String("not a numeric key value: ") + value);
        }
        break;
    // Parses the value into a throwaway path; this parse also counts toward the nesting limit, so
    // a too-deep reference becomes a TypeMismatchException here.
    case REFERENCE: try { CIMObjectPath check(value);
        } catch (const MalformedObjectNameException& e) {
            throw TypeMismatchException(String("not a reference key value: ") + e.getMessage());
        }
        break;
    case STRING: break;
    default: throw TypeMismatchException("unknown key binding type");
    }
}

Boolean CIMKeyBinding::equal(const CIMKeyBinding& other) const
{
    if (!name_.equal(other.name_) || type_ != other.type_) {
        return false;
    }
    switch (type_) {
    // Booleans compare case-insensitively; references are parsed and compared with identical, so
    // nested key order does not matter; numeric and string text must match exactly, so numeric
    // "010" differs from "10".
    case BOOLEAN: return String::equalNoCase(value_, other.value_);
    case REFERENCE: return CIMObjectPath(value_).identical(CIMObjectPath(other.value_));
    default: return value_ == other.value_;
    }
}

Boolean operator==(const CIMKeyBinding& a, const CIMKeyBinding& b)
{
    return a.equal(b);
}

// Object paths ---------------------------------------------------------------------------------

CIMObjectPath::CIMObjectPath(const String& text)
{
    set(text);
}

CIMObjectPath::CIMObjectPath(const String& host, const CIMNamespaceName& nameSpace, const CIMName& className,
                             const Array<CIMKeyBinding>& keyBindings)
    : nameSpace_(nameSpace), className_(className), keyBindings_(keyBindings)
{
    setHost(host);
}

void CIMObjectPath::clear()
{
    *this = CIMObjectPath();
}

void CIMObjectPath::setHost(const String& host)
{
    // A host cannot contain "/", because in text form the first "/" after "//" ends the host.
    if (host.find(u'/') != PEG_NOT_FOUND) {
        throw MalformedObjectNameException(String("host name with \"/\": ") + host);
    }
    host_ = host;
}

void CIMObjectPath::set(const String& text)
{
    // Counts this level before parsing, so key values parsed through CIMKeyBinding nest under it.
    NestingGuard guard;
    const std::u16string& s = text.u16();
    // Built separately and assigned only at the end, so a malformed text leaves *this unchanged.
    CIMObjectPath path;
    std::size_t i = 0;

    // With a leading "//" the host runs to the next "/"; "//host" without that slash or an empty
    // host as in "///x" is rejected.
    if (s.compare(0, 2, u"//") == 0) {
        std::size_t const slash = s.find(u'/', 2);
        if (slash == std::u16string::npos || slash == 2) {
            malformed(text, "host without a following \"/\"");
        }
        path.host_ = String(s.data() + 2, static_cast<Uint32>(slash - 2));
        i = slash + 1;
    }

    // Namespace names and class names hold neither "." nor ":" nor quotes, so the first "."
    // ends the class name and a ":" before it ends the namespace.
    std::size_t const dot = s.find(u'.', i);
    std::size_t const nameEnd = dot == std::u16string::npos ? s.size() : dot;
    // Only a ':' before the first '.' ends the namespace; a ':' inside a key value comes after the
    // dot and is ignored here.
    std::size_t const colon = s.find(u':', i);
    try {
        if (colon != std::u16string::npos && colon < nameEnd) {
            path.nameSpace_ = CIMNamespaceName(String(s.data() + i, static_cast<Uint32>(colon - i)));
            // Text such as ":Class" gives an empty namespace, which the constructor leaves null,
            // so it is refused explicitly.
            if (path.nameSpace_.isNull()) {
                malformed(text, "empty namespace before \":\"");
            }
            i = colon + 1;
        }
        path.className_ = CIMName(String(s.data() + i, static_cast<Uint32>(nameEnd - i)));
    } catch (const InvalidNameException& e) {
        malformed(text, e.what());
    } catch (const InvalidNamespaceNameException& e) {
        malformed(text, e.what());
    }

    if (dot != std::u16string::npos) {
        i = dot + 1;
        while (true) {
            // The key name runs to the next '='; a missing '=' or an empty or illegal name makes
            // the whole path malformed.
            std::size_t const equals = s.find(u'=', i);
            if (equals == std::u16string::npos) {
                malformed(text, "key binding without \"=\"");
            }
            CIMName name;
            try {
                name = CIMName(String(s.data() + i, static_cast<Uint32>(equals - i)));
            } catch (const InvalidNameException& e) {
                malformed(text, e.what());
            }
            if (name.isNull()) {
                malformed(text, "key binding without a name");
            }
            i = equals + 1;
            CIMKeyBinding::Type type = CIMKeyBinding::STRING;
            std::u16string value;
            // A "(reference)" prefix must be followed directly by a quoted value.
            if (s.compare(i, referenceMarkLength, referenceMark) == 0) {
                type = CIMKeyBinding::REFERENCE;
                i += referenceMarkLength;
                if (i >= s.size() || s[i] != u'"') {
                    malformed(text, "reference key value without quotes");
                }
            }
            // Inside quotes a backslash takes the next unit literally; a backslash as the last
            // unit leaves closed false, so the value counts as unterminated.
            if (i < s.size() && s[i] == u'"') {
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    Char16 c = s[i++];
                    if (c == u'"') {
                        closed = true;
                        break;
                    }
                    if (c == u'\\') {
                        if (i >= s.size()) {
                            break;
                        }
                        c = s[i++];
                    }
                    value += c;
                }
                if (!closed) {
                    malformed(text, "unterminated quoted key value");
                }
            } else {
                // An unquoted value runs to the next ',' or the end; TRUE or FALSE in any case
                // makes it BOOLEAN, and anything else is NUMERIC and must pass legalNumber, so
                // "k=abc" is malformed.
                std::size_t const comma = s.find(u',', i);
                std::size_t const end = comma == std::u16string::npos ? s.size() : comma;
                value = s.substr(i, end - i);
                i = end;
                const String v(value.data(), static_cast<Uint32>(value.size()));
                type = legalBoolean(v) ? CIMKeyBinding::BOOLEAN : CIMKeyBinding::NUMERIC;
            }
            try {
                path.keyBindings_.append(
                    CIMKeyBinding(name, String(value.data(), static_cast<Uint32>(value.size())), type));
            } catch (const TypeMismatchException& e) {
                malformed(text, e.what());
            }
            // After a value the text must end or continue with ','; "k=\"a\"x" is rejected.
            if (i == s.size()) {
                break;
            }
            if (s[i] != u',') {
                malformed(text, "key bindings not separated by \",\"");
            }
            ++i;
        }
    }
    *this = path;
}

String CIMObjectPath::toString() const
{
    std::u16string out;
    // The host is written only when non-empty and the namespace only when not null, matching what
    // set reads back.
    if (host_.size() != 0) {
        out += u"//";
        out += host_.u16();
        out += u'/';
    }
    if (!nameSpace_.isNull()) {
        out += nameSpace_.getString().u16();
        out += u':';
    }
    out += className_.getString().u16();
    for (Uint32 k = 0; k < keyBindings_.size(); ++k) {
        const CIMKeyBinding& key = keyBindings_[k];
        out += k == 0 ? u'.' : u',';
        out += key.getName().getString().u16();
        out += u'=';
        switch (key.getType()) {
        case CIMKeyBinding::STRING: appendQuoted(out, key.getValue().u16()); break;
        case CIMKeyBinding::REFERENCE:
            out += referenceMark;
            appendQuoted(out, key.getValue().u16());
            break;
        // Boolean and numeric values are written bare, as set expects for unquoted values.
        default: out += key.getValue().u16(); break;
        }
    }
    return String(out.data(), static_cast<Uint32>(out.size()));
}

Boolean CIMObjectPath::identical(const CIMObjectPath& other) const
{
    // Hosts compare case-insensitively; with equal counts, the loop below pairs each key binding
    // with a distinct unused match, so "A.x=1,y=2" and "A.y=2,x=1" are identical.
    if (!String::equalNoCase(host_, other.host_) || !nameSpace_.equal(other.nameSpace_) ||
        !className_.equal(other.className_) || keyBindings_.size() != other.keyBindings_.size()) {
        return false;
    }
    // Marks matched bindings of other so a duplicate key in this path cannot reuse one match.
    std::vector<bool> used(other.keyBindings_.size(), false);
    for (const CIMKeyBinding& key : keyBindings_.items()) {
        bool found = false;
        for (std::size_t j = 0; j < used.size() && !found; ++j) {
            if (!used[j] && key.equal(other.keyBindings_.items()[j])) {
                used[j] = true;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

Boolean operator==(const CIMObjectPath& a, const CIMObjectPath& b)
{
    return a.identical(b);
}
Boolean operator!=(const CIMObjectPath& a, const CIMObjectPath& b)
{
    return !a.identical(b);
}

} // namespace Pegasus
