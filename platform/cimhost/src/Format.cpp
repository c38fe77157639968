/*
 * Renders host values as CIM-XML fragments and as text fit for a terminal. The XML is built from
 * the bottom up: key values and properties feed instanceNameXml and instanceXml, and a reference
 * nests a namespace path inside an instance name. Every piece of text in the XML passes through
 * xmlEscape. instanceText writes an instance line by line, passing each name and value through
 * terminalText. Both escapers use readUtf8, which checks one UTF-8 sequence at a time, so
 * ill-formed bytes are replaced or escaped rather than copied.
 */
#include <cimhost/Format.h>

#include <cstdio>

namespace cimhost {

namespace {

std::string xmlType(CMPIType type)
{
    // Clears the array bit, so an array property's TYPE names its element type.
    return typeName(static_cast<CMPIType>(type & ~CMPI_ARRAY));
}

std::string scalarXmlText(const Value& v)
{
    return xmlEscape(valueText(v));
}

std::string nameSpacePathXml(const ObjectPathData& path)
{
    std::string out = "<LOCALNAMESPACEPATH>";
    std::string ns = path.nameSpace;
    size_t start = 0;
    // Splits at '/' and skips empty parts. For example, "root//cimv2/" gives NAMESPACE root, then
    // cimv2. An empty namespace gives an empty LOCALNAMESPACEPATH.
    while (start <= ns.size() && !ns.empty()) {
        const size_t slash = ns.find('/', start);
        const std::string part = ns.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            out += "<NAMESPACE NAME=\"" + xmlEscape(part) + "\"/>";
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return out + "</LOCALNAMESPACEPATH>";
}

std::string referenceXml(const ObjectPathData& path)
{
    std::string out = "<VALUE.REFERENCE>";
    // A full INSTANCEPATH is written when either host or namespace is set, even if the HOST
    // element is then empty. Otherwise only the bare INSTANCENAME is written.
    if (!path.host.empty() || !path.nameSpace.empty()) {
        out += "<INSTANCEPATH><NAMESPACEPATH><HOST>" + xmlEscape(path.host) + "</HOST>" + nameSpacePathXml(path) +
               "</NAMESPACEPATH>" + instanceNameXml(path) + "</INSTANCEPATH>";
    } else {
        out += instanceNameXml(path);
    }
    return out + "</VALUE.REFERENCE>";
}

std::string keyValueXml(const Value& v)
{
    if (v.type == CMPI_ref && v.ref) {
        return referenceXml(*v.ref);
    }
    // VALUETYPE is "string" for strings, datetimes and char16, and "boolean" for booleans. Every
    // other type counts as numeric.
    std::string kind = "numeric";
    if (v.type == CMPI_string || v.type == CMPI_dateTime || v.type == CMPI_char16) {
        kind = "string";
    } else if (v.type == CMPI_boolean) {
        kind = "boolean";
    }
    return "<KEYVALUE VALUETYPE=\"" + kind + "\" TYPE=\"" + xmlType(v.type) + "\">" + scalarXmlText(v) + "</KEYVALUE>";
}

std::string propertyXml(const NamedValue& p)
{
    const Value& v = p.value;
    const std::string name = xmlEscape(p.name);
    if (v.type == CMPI_ref) {
        std::string out = "<PROPERTY.REFERENCE NAME=\"" + name + "\"";
        // REFERENCECLASS and the value are written only for a non-null reference that has a path.
        // Otherwise the element stays empty.
        if (!v.isNull && v.ref) {
            out += " REFERENCECLASS=\"" + xmlEscape(v.ref->className) + "\">" + referenceXml(*v.ref);
        } else {
            out += ">";
        }
        return out + "</PROPERTY.REFERENCE>";
    }
    if (v.isArray()) {
        std::string out = "<PROPERTY.ARRAY NAME=\"" + name + "\" TYPE=\"" + xmlType(v.type) + "\">";
        // A null array has no VALUE.ARRAY at all. A null element inside an array is written as
        // VALUE.NULL.
        if (!v.isNull) {
            out += "<VALUE.ARRAY>";
            for (const Value& e : v.elements) {
                out += e.isNull ? "<VALUE.NULL/>" : "<VALUE>" + scalarXmlText(e) + "</VALUE>";
            }
            out += "</VALUE.ARRAY>";
        }
        return out + "</PROPERTY.ARRAY>";
    }
    std::string out = "<PROPERTY NAME=\"" + name + "\" TYPE=\"" + xmlType(v.type) + "\">";
    if (!v.isNull) {
        out += "<VALUE>" + scalarXmlText(v) + "</VALUE>";
    }
    return out + "</PROPERTY>";
}

// One UTF-8 sequence read at a position: the ranges of the Unicode standard, so no overlong forms,
// surrogates or values past U+10FFFF. An ill-formed sequence spans its maximal ill-formed part (the
// lead byte and the continuation bytes that could still have followed it), at least one byte.
struct Utf8Sequence {
    // The number of bytes consumed, always at least one, so the caller always advances.
    size_t length = 1;
    bool wellFormed = false;
    // Meaningful only when wellFormed is set.
    unsigned codePoint = 0;
};

Utf8Sequence readUtf8(const std::string& text, size_t at)
{
    Utf8Sequence seq;
    const unsigned lead = static_cast<unsigned char>(text[at]);
    size_t expected = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    // C0, C1, F5 to FF and bare continuation bytes fall to the last branch: one ill-formed byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
        seq.codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
        seq.codePoint = lead & 0x0F;
        // E0 needs A0 or more next, which rules out overlong forms. ED allows at most 9F, which
        // rules out surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
        seq.codePoint = lead & 0x07;
        // F0 needs 90 or more next, which rules out overlong forms. F4 allows at most 8F, which
        // caps values at U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return seq;
    }
    // Stops at the end of the text, so a truncated sequence is ill-formed and spans the bytes
    // present. For example, E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    while (seq.length < expected && at + seq.length < text.size()) {
        const unsigned next = static_cast<unsigned char>(text[at + seq.length]);
        if (next < low || next > high) {
            // The unfitting byte is left out of the span, so the caller reads it next as a new
            // start.
            return seq;
        }
        seq.codePoint = (seq.codePoint << 6) | (next & 0x3F);
        ++seq.length;
        // Only the byte after the lead has a narrowed range.
        low = 0x80;
        high = 0xBF;
    }
    seq.wellFormed = seq.length == expected;
    return seq;
}

} // namespace

std::string xmlEscape(const std::string& text)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // CIM strings are UTF-8: a well-formed sequence is copied, anything else (such as a
            // Latin-1 byte) becomes the replacement character, one for each maximal ill-formed part.
            // U+FFFE and U+FFFF are not characters XML 1.0 can carry either.
            const Utf8Sequence seq = readUtf8(text, i);
            if (seq.wellFormed && seq.codePoint != 0xFFFE && seq.codePoint != 0xFFFF) {
                out.append(text, i, seq.length);
            } else {
                out += kReplacement;
            }
            // Example: a Latin-1 0xE9 followed by 'a' expects three bytes, but 'a' is out of
            // range. The result is one replacement character, then 'a'.
            i += seq.length;
            continue;
        }
        ++i;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // These are written as character references (a tab becomes &#x9;), which XML attribute
            // normalization keeps, unlike the literal characters.
            if (c == '\t' || c == '\n' || c == '\r') {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(byte));
                out += buffer;
            } else if (byte < 0x20) {
                // Not allowed in XML 1.0, not even as a reference: the replacement character.
                out += kReplacement;
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string instanceNameXml(const ObjectPathData& path)
{
    std::string out = "<INSTANCENAME CLASSNAME=\"" + xmlEscape(path.className) + "\">";
    // Key bindings are written in the order the path holds them.
    for (const NamedValue& k : path.keys) {
        out += "<KEYBINDING NAME=\"" + xmlEscape(k.name) + "\">" + keyValueXml(k.value) + "</KEYBINDING>";
    }
    return out + "</INSTANCENAME>";
}

std::string instanceXml(const InstanceData& instance)
{
    std::string out = "<VALUE.NAMEDINSTANCE>\n" + instanceNameXml(instance.path) + "\n<INSTANCE CLASSNAME=\"" +
                      xmlEscape(instance.path.className) + "\">\n";
    for (const NamedValue& p : instance.properties) {
        out += propertyXml(p) + "\n";
    }
    return out + "</INSTANCE>\n</VALUE.NAMEDINSTANCE>\n";
}

std::string terminalText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    char buffer[16];
    for (size_t i = 0; i < text.size();) {
        const unsigned byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            // C1 controls (U+0080 to U+009F) and bytes of no well-formed sequence, which some
            // terminals take as C1 controls, are written as escapes too.
            const Utf8Sequence seq = readUtf8(text, i);
            if (seq.wellFormed && seq.codePoint >= 0xA0) {
                out.append(text, i, seq.length);
            } else if (seq.wellFormed) {
                std::snprintf(buffer, sizeof buffer, "\\u%04X", seq.codePoint);
                out += buffer;
            } else {
                for (size_t k = 0; k < seq.length; ++k) {
                    std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned char>(text[i + k]));
                    out += buffer;
                }
            }
            i += seq.length;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
            out += buffer;
        } else {
            out += text[i];
        }
        ++i;
    }
    return out;
}

std::string instanceText(const InstanceData& instance)
{
    std::string out = "instance of " + terminalText(instance.path.className) + "\n";
    out += "  path: " + terminalText(instance.path.toString()) + "\n";
    for (const NamedValue& p : instance.properties) {
        const Value& v = p.value;
        // Only non-null scalar strings and datetimes are quoted. Arrays, nulls and other types are
        // written as valueText gives them.
        const bool quote = !v.isNull && !v.isArray() && (v.type == CMPI_string || v.type == CMPI_dateTime);
        // A quoted text escapes '"' and '\\' as a key value of a path does.
        const std::string value = quote ? "\"" + quotedPathText(valueText(v)) + "\"" : valueText(v);
        // terminalText runs after quoting, so the escapes from quotedPathText stay in place and
        // any control bytes in the value are still escaped.
        out += "  " + terminalText(p.name) + " = " + terminalText(value) + "\n";
    }
    return out;
}

} // namespace cimhost
