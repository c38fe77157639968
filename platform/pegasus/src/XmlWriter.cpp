/*
 * Writes CIM instances, instance names, namespace paths and values as CIM-XML text, in the element
 * forms the readers in XmlReader.cpp take. Each public XmlWriter method builds its text in a local
 * string and appends it to the Buffer only at the end. An XmlException, such as the one for
 * U+0000, therefore leaves the buffer unchanged. Values go through ValueText, which for references
 * calls appendReference and from there appendInstanceName, recursing through reference keys.
 * Attributes whose value is the reader's default are left out.
 */
#include <Pegasus/Common/XmlWriter.h>

#include "Utf.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Pegasus {

namespace {

// Text for an attribute value or element content: markup characters as entities, characters
// that XML would change or refuse (controls, unpaired surrogates) as character references.
void appendEscaped(std::string& out, const String& text)
{
    // Escapes the same way in attributes and in content, and all five markup characters become
    // entities.
    const std::u16string& s = text.u16();
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        switch (c) {
        case u'<': out += "&lt;"; continue;
        case u'>': out += "&gt;"; continue;
        case u'&': out += "&amp;"; continue;
        case u'"': out += "&quot;"; continue;
        case u'\'': out += "&apos;"; continue;
        default: break;
        }
        if (c == 0) {
            // XML cannot hold U+0000, not even as a character reference, so the write is refused.
            throw XmlException("CIM-XML cannot hold the character U+0000");
        }
        // A high unit followed by a low unit is written as one UTF-8 character: 0xD83D, 0xDE00
        // become U+1F600.
        if (utf::isHighSurrogate(c) && i + 1 < s.size() && utf::isLowSurrogate(s[i + 1])) {
            qv::appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
            continue;
        }
        // Controls, including tab, CR and LF, become decimal references so that the reader's
        // line-end and attribute normalization cannot change them. A carriage return becomes
        // &#13;, and a lone 0xD800 becomes &#55296;.
        if (c < 0x20 || utf::isHighSurrogate(c) || utf::isLowSurrogate(c)) {
            out += "&#";
            out += std::to_string(static_cast<unsigned long>(c));
            out += ';';
            continue;
        }
        qv::appendUtf8(out, c);
    }
}

void appendAttribute(std::string& out, const char* name, const String& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, value);
    out += '"';
}

// Writes value unescaped; its callers here pass only fixed words, type names from cimTypeToString
// and decimal numbers.
void appendAttribute(std::string& out, const char* name, const char* value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

template <class T>
void appendNumber(std::string& out, T value)
{
    // NaN and the infinities get the exact tokens that the reader's real() matches.
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value)) {
            out += "NaN";
            return;
        }
        if (std::isinf(value)) {
            out += value < 0 ? "-INF" : "INF";
            return;
        }
    }
    char text[64];
    // Without a format argument, to_chars writes the shortest text that reads back to the same
    // floating-point value. 64 bytes hold any such number or any integer.
    std::to_chars_result const r = std::to_chars(text, text + sizeof(text), value);
    out.append(text, r.ptr);
}

void appendReference(std::string& out, const CIMObjectPath& path);

struct ValueText {
    std::string& out;
    // Booleans are written in capitals; the reader matches them in any letter case.
    void operator()(Boolean v) const { out += v ? "TRUE" : "FALSE"; }
    void operator()(Uint8 v) const { appendNumber(out, static_cast<unsigned>(v)); }
    void operator()(Sint8 v) const { appendNumber(out, static_cast<int>(v)); }
    // A Char16 goes through the string escaping, so a lone surrogate or control still becomes a
    // character reference.
    void operator()(Char16 v) const { appendEscaped(out, String(&v, 1)); }
    void operator()(const String& v) const { appendEscaped(out, v); }
    void operator()(const CIMDateTime& v) const { appendEscaped(out, v.toString()); }
    void operator()(const CIMObjectPath& v) const { appendReference(out, v); }
    // Any alternative without an overload above is written as a number.
    template <class T>
    void operator()(T v) const
    {
        appendNumber(out, v);
    }
};

const char* keyValueType(CIMKeyBinding::Type type)
{
    switch (type) {
    case CIMKeyBinding::BOOLEAN: return "boolean";
    case CIMKeyBinding::NUMERIC: return "numeric";
    // Any type other than BOOLEAN or NUMERIC is written as string, the reader's default for
    // VALUETYPE. REFERENCE keys never reach here.
    default: return "string";
    }
}

void appendInstanceName(std::string& out, const CIMObjectPath& path)
{
    out += "<INSTANCENAME";
    appendAttribute(out, "CLASSNAME", path.getClassName().getString());
    out += '>';
    for (const CIMKeyBinding& key : path.getKeyBindings().items()) {
        out += "<KEYBINDING";
        appendAttribute(out, "NAME", key.getName().getString());
        out += '>';
        // A reference key holds its path as text, the form readInstanceName stores, and is written
        // back as a nested VALUE.REFERENCE.
        if (key.getType() == CIMKeyBinding::REFERENCE) {
            appendReference(out, CIMObjectPath(key.getValue()));
        } else {
            out += "<KEYVALUE";
            appendAttribute(out, "VALUETYPE", keyValueType(key.getType()));
            out += '>';
            appendEscaped(out, key.getValue());
            out += "</KEYVALUE>";
        }
        out += "</KEYBINDING>";
    }
    out += "</INSTANCENAME>";
}

void appendLocalNamespacePath(std::string& out, const CIMNamespaceName& nameSpace)
{
    out += "<LOCALNAMESPACEPATH>";
    const String& ns = nameSpace.getString();
    Uint32 from = 0;
    // Splits at slashes: "root/cimv2" gives NAMESPACE root and NAMESPACE cimv2, and an empty
    // namespace gives an empty LOCALNAMESPACEPATH.
    while (from < ns.size()) {
        Uint32 slash = ns.find(u'/', from);
        if (slash == PEG_NOT_FOUND) {
            slash = ns.size();
        }
        out += "<NAMESPACE";
        appendAttribute(out, "NAME", ns.subString(from, slash - from));
        out += "/>";
        // Steps past the slash. For the last segment slash equals size, so from passes the end and
        // the loop stops.
        from = slash + 1;
    }
    out += "</LOCALNAMESPACEPATH>";
}

// VALUE.REFERENCE: INSTANCEPATH with a host, LOCALINSTANCEPATH with only a namespace, else
// INSTANCENAME.
void appendReference(std::string& out, const CIMObjectPath& path)
{
    out += "<VALUE.REFERENCE>";
    // A non-empty host selects the full INSTANCEPATH, and the reader's readNamespacePath requires
    // a non-empty HOST there.
    if (path.getHost().size() != 0) {
        out += "<INSTANCEPATH><NAMESPACEPATH><HOST>";
        appendEscaped(out, path.getHost());
        out += "</HOST>";
        appendLocalNamespacePath(out, path.getNameSpace());
        out += "</NAMESPACEPATH>";
        appendInstanceName(out, path);
        out += "</INSTANCEPATH>";
    } else if (!path.getNameSpace().isNull()) {
        out += "<LOCALINSTANCEPATH>";
        appendLocalNamespacePath(out, path.getNameSpace());
        appendInstanceName(out, path);
        out += "</LOCALINSTANCEPATH>";
    } else {
        appendInstanceName(out, path);
    }
    out += "</VALUE.REFERENCE>";
}

// VALUE or VALUE.ARRAY (nothing for a null value).
void appendValue(std::string& out, const CIMValue& value)
{
    // A null value writes nothing, and the reader leaves a value with no child element as null.
    if (value.isNull()) {
        return;
    }
    // A scalar reference is written as a bare VALUE.REFERENCE, the form readProperty expects
    // inside PROPERTY.REFERENCE.
    if (value.getType() == CIMTYPE_REFERENCE && !value.isArray()) {
        std::visit(ValueText{out}, value.elements().front());
        return;
    }
    // A non-null empty array still writes <VALUE.ARRAY></VALUE.ARRAY>, which the reader turns into
    // an empty array of the declared type.
    if (value.isArray()) {
        out += "<VALUE.ARRAY>";
    }
    for (const CIMValue::Element& e : value.elements()) {
        out += "<VALUE>";
        std::visit(ValueText{out}, e);
        out += "</VALUE>";
    }
    if (value.isArray()) {
        out += "</VALUE.ARRAY>";
    }
}

void appendQualifier(std::string& out, const CIMQualifier& q)
{
    out += "<QUALIFIER";
    appendAttribute(out, "NAME", q.getName().getString());
    appendAttribute(out, "TYPE", cimTypeToString(q.getType()));
    if (q.isArray()) {
        appendAttribute(out, "ISARRAY", "true");
    }
    if (q.getPropagated()) {
        appendAttribute(out, "PROPAGATED", "true");
    }
    // Flavors are written only where they differ from the reader's defaults: OVERRIDABLE and
    // TOSUBCLASS default to true, TOINSTANCE and TRANSLATABLE to false.
    const Uint32 flavor = q.getFlavor();
    if (!(flavor & CIMFlavor::OVERRIDABLE)) {
        appendAttribute(out, "OVERRIDABLE", "false");
    }
    if (!(flavor & CIMFlavor::TOSUBCLASS)) {
        appendAttribute(out, "TOSUBCLASS", "false");
    }
    if (flavor & CIMFlavor::TOINSTANCE) {
        appendAttribute(out, "TOINSTANCE", "true");
    }
    if (flavor & CIMFlavor::TRANSLATABLE) {
        appendAttribute(out, "TRANSLATABLE", "true");
    }
    out += '>';
    appendValue(out, q.getValue());
    out += "</QUALIFIER>";
}

void appendProperty(std::string& out, const CIMProperty& p, Boolean includeQualifiers, Boolean includeClassOrigin)
{
    const char* element = "PROPERTY";
    // Reference is checked first, so a reference property is always PROPERTY.REFERENCE. TYPE is
    // left out for it because the reader takes the type from the element name.
    if (p.getType() == CIMTYPE_REFERENCE) {
        element = "PROPERTY.REFERENCE";
    } else if (p.isArray()) {
        element = "PROPERTY.ARRAY";
    }
    out += '<';
    out += element;
    appendAttribute(out, "NAME", p.getName().getString());
    if (p.getType() == CIMTYPE_REFERENCE) {
        if (!p.getReferenceClassName().isNull()) {
            appendAttribute(out, "REFERENCECLASS", p.getReferenceClassName().getString());
        }
    } else {
        appendAttribute(out, "TYPE", cimTypeToString(p.getType()));
        // An ARRAYSIZE of 0 is left out, matching the value the reader uses when the attribute is
        // absent.
        if (p.isArray() && p.getArraySize() != 0) {
            appendAttribute(out, "ARRAYSIZE", std::to_string(p.getArraySize()).c_str());
        }
    }
    if (includeClassOrigin && !p.getClassOrigin().isNull()) {
        appendAttribute(out, "CLASSORIGIN", p.getClassOrigin().getString());
    }
    if (p.getPropagated()) {
        appendAttribute(out, "PROPAGATED", "true");
    }
    out += '>';
    // Qualifiers are written before the value, the only order readProperty accepts.
    if (includeQualifiers) {
        for (Uint32 i = 0; i < p.getQualifierCount(); ++i) {
            appendQualifier(out, p.getQualifier(i));
        }
    }
    appendValue(out, p.getValue());
    out += "</";
    out += element;
    out += '>';
}

} // namespace

void XmlWriter::appendInstanceElement(Buffer& out, const CIMInstance& instance, Boolean includeQualifiers,
                                      Boolean includeClassOrigin, const CIMPropertyList& propertyList)
{
    // Built aside so that a failure leaves the buffer as it was.
    std::string text = "<INSTANCE";
    appendAttribute(text, "CLASSNAME", instance.getClassName().getString());
    text += '>';
    if (includeQualifiers) {
        for (Uint32 i = 0; i < instance.getQualifierCount(); ++i) {
            appendQualifier(text, instance.getQualifier(i));
        }
    }
    for (Uint32 i = 0; i < instance.getPropertyCount(); ++i) {
        const CIMProperty p = instance.getProperty(i);
        if (propertyList.contains(p.getName())) {
            appendProperty(text, p, includeQualifiers, includeClassOrigin);
        }
    }
    text += "</INSTANCE>";
    out.str() += text;
}

void XmlWriter::appendLocalNamespacePathElement(Buffer& out, const CIMNamespaceName& nameSpace)
{
    // Like appendInstanceElement, builds the text first and appends it only once it is complete.
    std::string text;
    appendLocalNamespacePath(text, nameSpace);
    out.str() += text;
}

void XmlWriter::appendInstanceNameElement(Buffer& out, const CIMObjectPath& path)
{
    std::string text;
    appendInstanceName(text, path);
    out.str() += text;
}

void XmlWriter::appendValueElement(Buffer& out, const CIMValue& value)
{
    std::string text;
    appendValue(text, value);
    out.str() += text;
}

} // namespace Pegasus
