#include <cimhost/Format.h>

#include <cstdio>

namespace cimhost {

namespace {

std::string xmlType(CMPIType type)
{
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
    if (!path.host.empty() || !path.nameSpace.empty()) {
        out += "<INSTANCEPATH><NAMESPACEPATH><HOST>" + xmlEscape(path.host) + "</HOST>" +
               nameSpacePathXml(path) + "</NAMESPACEPATH>" + instanceNameXml(path) + "</INSTANCEPATH>";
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
    std::string kind = "numeric";
    if (v.type == CMPI_string || v.type == CMPI_dateTime || v.type == CMPI_char16) {
        kind = "string";
    } else if (v.type == CMPI_boolean) {
        kind = "boolean";
    }
    return "<KEYVALUE VALUETYPE=\"" + kind + "\" TYPE=\"" + xmlType(v.type) + "\">" + scalarXmlText(v) +
           "</KEYVALUE>";
}

std::string propertyXml(const NamedValue& p)
{
    const Value& v = p.value;
    const std::string name = xmlEscape(p.name);
    if (v.type == CMPI_ref) {
        std::string out = "<PROPERTY.REFERENCE NAME=\"" + name + "\"";
        if (!v.isNull && v.ref) {
            out += " REFERENCECLASS=\"" + xmlEscape(v.ref->className) + "\">" + referenceXml(*v.ref);
        } else {
            out += ">";
        }
        return out + "</PROPERTY.REFERENCE>";
    }
    if (v.isArray()) {
        std::string out = "<PROPERTY.ARRAY NAME=\"" + name + "\" TYPE=\"" + xmlType(v.type) + "\">";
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

}  // namespace

std::string xmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c == '\t' || c == '\n' || c == '\r') {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buffer;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                // Not allowed in XML 1.0, not even as a reference: the replacement character.
                out += "\xEF\xBF\xBD";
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

std::string instanceText(const InstanceData& instance)
{
    std::string out = "instance of " + instance.path.className + "\n";
    out += "  path: " + instance.path.toString() + "\n";
    for (const NamedValue& p : instance.properties) {
        const Value& v = p.value;
        const bool quote = !v.isNull && !v.isArray() && (v.type == CMPI_string || v.type == CMPI_dateTime);
        out += "  " + p.name + " = " + (quote ? "\"" + valueText(v) + "\"" : valueText(v)) + "\n";
    }
    return out;
}

}  // namespace cimhost
