/*
 * Reads CIM-XML text into CIM instances with pugixml. XmlParser::Impl holds the parsed document
 * and a cursor, next, over its top-level nodes. peek reports a parse failure only when an element
 * is first asked for, and skips nodes that are not elements. getInstanceElement reads the INSTANCE
 * element at the cursor and moves past it only once the whole element has been read. The xmlread
 * helpers each check one element kind strictly and throw XmlException through fail, with where
 * naming the element at fault. Reference values recurse through readReference, readPath and
 * readInstanceName, limited by maxDepth and optionally charged to a TextBudget.
 */
#include <Pegasus/Common/XmlReader.h>

#include "Utf.h"
#include "XmlReaderSupport.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Pegasus {

// Parser -------------------------------------------------------------------------------------

struct XmlParser::Impl {
    // Owns the parsed tree; next and every node handed to the readers point into it and are valid
    // only while it lives.
    pugi::xml_document document;
    // Kept from load_buffer so that peek can raise the error later, with its byte offset and
    // description.
    pugi::xml_parse_result result;
    // Cursor over top-level nodes; parse sets it to the first child and getInstanceElement moves
    // it past each INSTANCE element read.
    pugi::xml_node next;

    void parse(const char* data, std::size_t size)
    {
        // Whitespace-only text is kept so that a value of blanks survives; escapes and line
        // ends are handled as XML prescribes. No DTD is read and no entity is expanded.
        const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
        result = document.load_buffer(data, size, options, pugi::encoding_utf8);
        // Set even when parsing failed, because peek checks result before it uses the cursor.
        next = document.first_child();
    }

    // The next top-level element, or an empty node.
    pugi::xml_node peek()
    {
        // Every peek on a failed parse throws again, so no element of a broken document is ever
        // handed out.
        if (!result) {
            throw XmlException(String("not well-formed XML at byte ") + String(std::to_string(result.offset).c_str()) +
                               String(": ") + String(result.description()));
        }
        // Moves the cursor itself, so a node that is not an element is skipped once and never
        // looked at again.
        while (next && next.type() != pugi::node_element) {
            next = next.next_sibling();
        }
        return next;
    }
};

// The namespace and flag arguments are not used, and a null text is parsed as zero bytes.
XmlParser::XmlParser(char* text, XmlNamespace*, Boolean) : impl_(std::make_unique<Impl>())
{
    impl_->parse(text, text == nullptr ? 0 : std::strlen(text));
}

XmlParser::XmlParser(const char* data, std::size_t size) : impl_(std::make_unique<Impl>())
{
    impl_->parse(data, size);
}

XmlParser::~XmlParser() = default;

// Reader -------------------------------------------------------------------------------------

namespace xmlread {

// References nest inside references; deeper nesting than this is refused.
constexpr int maxDepth = 32;

// Declared [[noreturn]], which lets flag, element and the other readers end on a call to it
// without a return statement.
[[noreturn]] void fail(const std::string& what)
{
    throw XmlException(String(what.c_str()));
}

std::string where(const pugi::xml_node& node)
{
    return std::string(" in ") + node.name() + " element";
}

// The text must end in a NUL, which holds for every name and value pugixml returns.
String text(const char* utf8)
{
    return utf::decode(utf8, std::strlen(utf8));
}

const char* required(const pugi::xml_node& node, const char* name)
{
    pugi::xml_attribute const a = node.attribute(name);
    if (!a) {
        fail(std::string("missing ") + name + " attribute" + where(node));
    }
    // Points into the document's storage and stays valid as long as the document does.
    return a.value();
}

bool equalNoCase(const char* a, const char* b)
{
    return String::equalNoCase(String(a), String(b));
}

// A missing attribute gives byDefault. Any value other than true or false in some letter case,
// such as "1" or "yes", is refused.
Boolean flag(const pugi::xml_node& node, const char* name, Boolean byDefault)
{
    pugi::xml_attribute const a = node.attribute(name);
    if (!a) {
        return byDefault;
    }
    if (equalNoCase(a.value(), "true")) {
        return true;
    }
    if (equalNoCase(a.value(), "false")) {
        return false;
    }
    fail(std::string("attribute ") + name + " is neither true nor false" + where(node));
}

CIMType typeAttribute(const pugi::xml_node& node)
{
    CIMType type = CIMTYPE_STRING;
    const char* const name = required(node, "TYPE");
    if (!cimTypeFromString(name, type)) {
        fail(std::string("unknown TYPE \"") + name + "\"" + where(node));
    }
    return type;
}

// The character data of an element that holds only text.
std::string content(const pugi::xml_node& node)
{
    std::string out;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
        } else if (child.type() == pugi::node_element) {
            fail(std::string("unexpected ") + child.name() + " element" + where(node));
        }
    }
    return out;
}

// Strips only space, tab, CR and LF at both ends; a string made of nothing but these gives an
// empty string.
std::string trimmed(const std::string& s)
{
    std::size_t const first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

template <class T>
T integer(const std::string& raw, const pugi::xml_node& node)
{
    // Surrounding whitespace is allowed, so " 42 " reads as 42.
    std::string s = trimmed(raw);
    const char* begin = s.c_str();
    // std::from_chars refuses a leading plus sign, so one is skipped here to accept "+7".
    if (*begin == '+') {
        ++begin;
    }
    T value = 0;
    const char* const end = s.c_str() + s.size();
    std::from_chars_result const r = std::from_chars(begin, end, value);
    // Fails when no digits remain ("" or "+"), or when anything follows the number ("0x10" stops
    // after the 0). It also fails when the value does not fit T: "300" for Uint8 is out of range,
    // and "-1" for an unsigned type is invalid.
    if (r.ec != std::errc() || r.ptr != end || begin == end) {
        fail("\"" + s + "\" is not a value of the type" + where(node));
    }
    return value;
}

template <class T>
T real(const std::string& raw, const pugi::xml_node& node)
{
    std::string const s = trimmed(raw);
    // These special tokens are matched exactly, in these letter cases, and are the ones the
    // writer's appendNumber emits.
    if (s == "NaN") {
        return std::numeric_limits<T>::quiet_NaN();
    }
    if (s == "INF" || s == "+INF") {
        return std::numeric_limits<T>::infinity();
    }
    if (s == "-INF") {
        return -std::numeric_limits<T>::infinity();
    }
    const char* begin = s.c_str();
    if (*begin == '+') {
        ++begin;
    }
    const char* const end = s.c_str() + s.size();
    T value = 0;
    std::from_chars_result const r = std::from_chars(begin, end, value);
    // A number too large for T, such as "1e400" for Real64, makes from_chars report out of range
    // and is refused.
    if (r.ec != std::errc() || r.ptr != end || begin == end) {
        fail("\"" + s + "\" is not a real number" + where(node));
    }
    return value;
}

CIMValue::Element element(CIMType type, const pugi::xml_node& node)
{
    // The raw content is kept for strings, char16 and datetimes, so leading and trailing blanks in
    // a string value survive; only booleans and numbers are trimmed.
    std::string const s = content(node);
    switch (type) {
    case CIMTYPE_BOOLEAN: {
        // Booleans are trimmed and matched in any letter case, so " true " reads as true.
        std::string const t = trimmed(s);
        if (equalNoCase(t.c_str(), "TRUE")) {
            return CIMValue::Element(std::in_place_type<Boolean>, true);
        }
        if (equalNoCase(t.c_str(), "FALSE")) {
            return CIMValue::Element(std::in_place_type<Boolean>, false);
        }
        fail("\"" + t + "\" is not a boolean" + where(node));
    }
    case CIMTYPE_UINT8: return CIMValue::Element(std::in_place_type<Uint8>, integer<Uint8>(s, node));
    case CIMTYPE_SINT8: return CIMValue::Element(std::in_place_type<Sint8>, integer<Sint8>(s, node));
    case CIMTYPE_UINT16: return CIMValue::Element(std::in_place_type<Uint16>, integer<Uint16>(s, node));
    case CIMTYPE_SINT16: return CIMValue::Element(std::in_place_type<Sint16>, integer<Sint16>(s, node));
    case CIMTYPE_UINT32: return CIMValue::Element(std::in_place_type<Uint32>, integer<Uint32>(s, node));
    case CIMTYPE_SINT32: return CIMValue::Element(std::in_place_type<Sint32>, integer<Sint32>(s, node));
    case CIMTYPE_UINT64: return CIMValue::Element(std::in_place_type<Uint64>, integer<Uint64>(s, node));
    case CIMTYPE_SINT64: return CIMValue::Element(std::in_place_type<Sint64>, integer<Sint64>(s, node));
    case CIMTYPE_REAL32: return CIMValue::Element(std::in_place_type<Real32>, real<Real32>(s, node));
    case CIMTYPE_REAL64: return CIMValue::Element(std::in_place_type<Real64>, real<Real64>(s, node));
    case CIMTYPE_CHAR16: {
        const String t = utf::decode(s.data(), s.size());
        // Exactly one UTF-16 unit is required. An empty VALUE is refused, and so is a character
        // outside the Basic Multilingual Plane, which decodes to two units.
        if (t.size() != 1) {
            fail("a char16 value holds one 16-bit character" + where(node));
        }
        return CIMValue::Element(std::in_place_type<Char16>, t[0]);
    }
    case CIMTYPE_STRING: return CIMValue::Element(std::in_place_type<String>, utf::decode(s.data(), s.size()));
    case CIMTYPE_DATETIME:
        return CIMValue::Element(std::in_place_type<CIMDateTime>, CIMDateTime(utf::decode(s.data(), s.size())));
    // Reference values are read by readReference from VALUE.REFERENCE, never from VALUE. This
    // case, and any type outside the switch, falls to the failure below.
    case CIMTYPE_REFERENCE: break;
    }
    fail("a reference value is a VALUE.REFERENCE element" + where(node));
}

// Builds a value from elements read one by one, whatever the type.
CIMValue makeValue(CIMType type, Boolean isArray, std::vector<CIMValue::Element>&& elements)
{
    // With no elements a scalar stays the null value of its type.
    CIMValue value(type, isArray);
    if (!isArray && elements.empty()) {
        return value;
    }
    // The alternative held by the first element fixes T. In the calls shown every element comes
    // from element() with the same CIMType, so each one holds that alternative for std::get.
    return std::visit(
        [&](const auto& first) -> CIMValue {
            using T = std::decay_t<decltype(first)>;
            if (!isArray) {
                return CIMValue(first);
            }
            Array<T> items;
            items.reserveCapacity(static_cast<Uint32>(elements.size()));
            for (const CIMValue::Element& e : elements) {
                items.append(std::get<T>(e));
            }
            return CIMValue(items);
        },
        elements.empty() ? CIMValue::Element(std::in_place_index<0>, false) : elements.front());
}

CIMValue emptyArray(CIMType type)
{
    switch (type) {
    case CIMTYPE_BOOLEAN: return CIMValue(Array<Boolean>());
    case CIMTYPE_UINT8: return CIMValue(Array<Uint8>());
    case CIMTYPE_SINT8: return CIMValue(Array<Sint8>());
    case CIMTYPE_UINT16: return CIMValue(Array<Uint16>());
    case CIMTYPE_SINT16: return CIMValue(Array<Sint16>());
    case CIMTYPE_UINT32: return CIMValue(Array<Uint32>());
    case CIMTYPE_SINT32: return CIMValue(Array<Sint32>());
    case CIMTYPE_UINT64: return CIMValue(Array<Uint64>());
    case CIMTYPE_SINT64: return CIMValue(Array<Sint64>());
    case CIMTYPE_REAL32: return CIMValue(Array<Real32>());
    case CIMTYPE_REAL64: return CIMValue(Array<Real64>());
    case CIMTYPE_CHAR16: return CIMValue(Array<Char16>());
    case CIMTYPE_STRING: return CIMValue(Array<String>());
    case CIMTYPE_DATETIME: return CIMValue(Array<CIMDateTime>());
    case CIMTYPE_REFERENCE: return CIMValue(Array<CIMObjectPath>());
    }
    return CIMValue(type, true);
}

CIMValue readArray(CIMType type, const pugi::xml_node& node)
{
    std::vector<CIMValue::Element> elements;
    forEachElement(node, [&](const pugi::xml_node& child) {
        // Only VALUE children are taken. VALUE.NULL gets an added note, since array elements
        // cannot be null here.
        if (std::strcmp(child.name(), "VALUE") != 0) {
            fail(std::string("unexpected ") + child.name() + " element" + where(node) +
                 (std::strcmp(child.name(), "VALUE.NULL") == 0 ? " (arrays hold no null elements)" : ""));
        }
        elements.push_back(element(type, child));
    });
    if (elements.empty()) {
        return emptyArray(type);
    }
    return makeValue(type, true, std::move(elements));
}

// NAMESPACE names are joined with slashes: NAME="root" then NAME="cimv2" gives "root/cimv2", and
// no children give an empty string.
String namespacePath(const pugi::xml_node& node)
{
    String ns;
    forEachElement(node, [&](const pugi::xml_node& child) {
        if (std::strcmp(child.name(), "NAMESPACE") != 0) {
            fail(std::string("unexpected ") + child.name() + " element" + where(node));
        }
        if (ns.size() != 0) {
            ns.append(u'/');
        }
        ns.append(text(required(child, "NAME")));
    });
    return ns;
}

void readInstanceName(const pugi::xml_node& node, CIMObjectPath& path, int depth, TextBudget* budget)
{
    path.setClassName(CIMName(text(required(node, "CLASSNAME"))));
    Array<CIMKeyBinding> keys;
    forEachElement(node, [&](const pugi::xml_node& binding) {
        if (std::strcmp(binding.name(), "KEYBINDING") != 0) {
            fail(std::string("unexpected ") + binding.name() + " element" + where(node));
        }
        CIMName const name(text(required(binding, "NAME")));
        pugi::xml_node value;
        // Each KEYBINDING must hold exactly one element, either VALUE.REFERENCE or KEYVALUE.
        forEachElement(binding, [&](const pugi::xml_node& child) {
            if (value) {
                fail("more than one key value" + where(binding));
            }
            value = child;
        });
        if (!value) {
            fail("missing key value" + where(binding));
        }
        if (std::strcmp(value.name(), "VALUE.REFERENCE") == 0) {
            // A reference key is read one level deeper and stored as the text of its path, so
            // maxDepth bounds chains of keys as well.
            String const reference = readReference(value, depth + 1, budget).toString();
            if (budget != nullptr) {
                // The text is charged to the budget: with 100 left, a 30-unit path leaves 70 and a
                // 120-unit path fails. Inner references are charged before the outer one, so keys
                // whose text grows at each level use up the budget.
                if (reference.size() > budget->left) {
                    fail("reference keys make more text than the document allows" + where(binding));
                }
                budget->left -= reference.size();
            }
            keys.append(CIMKeyBinding(name, reference, CIMKeyBinding::REFERENCE));
        } else if (std::strcmp(value.name(), "KEYVALUE") == 0) {
            std::string const s = content(value);
            // VALUETYPE defaults to string and is matched in lower case only; the key text keeps
            // its whitespace.
            const char* const kind = value.attribute("VALUETYPE") ? value.attribute("VALUETYPE").value() : "string";
            CIMKeyBinding::Type type = CIMKeyBinding::STRING;
            if (std::strcmp(kind, "boolean") == 0) {
                type = CIMKeyBinding::BOOLEAN;
            } else if (std::strcmp(kind, "numeric") == 0) {
                type = CIMKeyBinding::NUMERIC;
            } else if (std::strcmp(kind, "string") != 0) {
                fail(std::string("unknown VALUETYPE \"") + kind + "\"" + where(value));
            }
            keys.append(CIMKeyBinding(name, utf::decode(s.data(), s.size()), type));
        } else {
            fail(std::string("unexpected ") + value.name() + " element" + where(binding));
        }
    });
    path.setKeyBindings(keys);
}

void readNamespacePath(const pugi::xml_node& node, CIMObjectPath& path)
{
    pugi::xml_node host;
    pugi::xml_node local;
    forEachElement(node, [&](const pugi::xml_node& child) {
        // HOST must come first and LOCALNAMESPACEPATH second, each once; any other order, a repeat
        // or another element fails.
        if (std::strcmp(child.name(), "HOST") == 0 && !host && !local) {
            host = child;
        } else if (std::strcmp(child.name(), "LOCALNAMESPACEPATH") == 0 && host && !local) {
            local = child;
        } else {
            fail(std::string("unexpected ") + child.name() + " element" + where(node));
        }
    });
    if (!host || !local) {
        fail("NAMESPACEPATH needs HOST and LOCALNAMESPACEPATH");
    }
    std::string const h = content(host);
    const String hostName = utf::decode(h.data(), h.size());
    // The host text is not trimmed, so only a HOST with no characters at all is refused.
    if (hostName.size() == 0) {
        fail("empty HOST element");
    }
    path.setHost(hostName);
    path.setNameSpace(CIMNamespaceName(namespacePath(local)));
}

// A path element and its parts: INSTANCEPATH, LOCALINSTANCEPATH, INSTANCENAME, CLASSPATH,
// LOCALCLASSPATH or CLASSNAME.
void readPath(const pugi::xml_node& node, CIMObjectPath& path, int depth, TextBudget* budget)
{
    std::string const name = node.name();
    if (name == "INSTANCENAME") {
        readInstanceName(node, path, depth, budget);
    } else if (name == "CLASSNAME") {
        path.setClassName(CIMName(text(required(node, "NAME"))));
        forEachElement(node, [&](const pugi::xml_node& child) {
            fail(std::string("unexpected ") + child.name() + " element" + where(node));
        });
    } else if (name == "INSTANCEPATH" || name == "CLASSPATH" || name == "LOCALINSTANCEPATH" ||
               name == "LOCALCLASSPATH") {
        // The element name sets what is expected: LOCALINSTANCEPATH wants LOCALNAMESPACEPATH then
        // INSTANCENAME, and CLASSPATH wants NAMESPACEPATH then CLASSNAME.
        const bool local = name.rfind("LOCAL", 0) == 0;
        const char* const prefix = local ? "LOCALNAMESPACEPATH" : "NAMESPACEPATH";
        const char* const last = name.find("INSTANCE") != std::string::npos ? "INSTANCENAME" : "CLASSNAME";
        // seen counts element children. The first must be the namespace part and the second the
        // name part; a third matches neither branch and fails, so exactly two are accepted.
        int seen = 0;
        forEachElement(node, [&](const pugi::xml_node& child) {
            if (seen == 0 && std::strcmp(child.name(), prefix) == 0) {
                if (local) {
                    path.setNameSpace(CIMNamespaceName(namespacePath(child)));
                } else {
                    readNamespacePath(child, path);
                }
            } else if (seen == 1 && std::strcmp(child.name(), last) == 0) {
                // The name part is read at the same depth, because depth rises only across
                // VALUE.REFERENCE elements.
                readPath(child, path, depth, budget);
            } else {
                fail(std::string("unexpected ") + child.name() + " element" + where(node));
            }
            ++seen;
        });
        if (seen != 2) {
            fail("incomplete" + where(node));
        }
    } else {
        fail("unexpected " + name + " element in VALUE.REFERENCE element");
    }
}

CIMObjectPath readReference(const pugi::xml_node& node, int depth, TextBudget* budget)
{
    // From readProperty's depth of 0, depths 0 to 32 are read, so a 34th nested reference fails.
    if (depth > maxDepth) {
        fail("references nested too deeply");
    }
    pugi::xml_node inner;
    forEachElement(node, [&](const pugi::xml_node& child) {
        if (inner) {
            fail("more than one path" + where(node));
        }
        inner = child;
    });
    if (!inner) {
        fail("empty VALUE.REFERENCE element");
    }
    CIMObjectPath path;
    readPath(inner, path, depth, budget);
    return path;
}

CIMQualifier readQualifier(const pugi::xml_node& node)
{
    const CIMName name(text(required(node, "NAME")));
    const CIMType type = typeAttribute(node);
    // ISARRAY is optional and false when absent. The value starts null, which is what a QUALIFIER
    // without a child keeps.
    Boolean isArray = flag(node, "ISARRAY", false);
    CIMValue value(type, isArray);
    bool seen = false;
    forEachElement(node, [&](const pugi::xml_node& child) {
        if (seen) {
            fail("more than one value" + where(node));
        }
        seen = true;
        if (std::strcmp(child.name(), "VALUE") == 0 && !isArray) {
            std::vector<CIMValue::Element> one{element(type, child)};
            value = makeValue(type, false, std::move(one));
        } else if (std::strcmp(child.name(), "VALUE.ARRAY") == 0) {
            value = readArray(type, child);
        } else {
            fail(std::string("unexpected ") + child.name() + " element" + where(node));
        }
    });
    // OVERRIDABLE and TOSUBCLASS default to true and the others to false, the same defaults
    // appendQualifier leaves unwritten.
    Uint32 flavor = CIMFlavor::NONE;
    flavor |= flag(node, "OVERRIDABLE", true) ? CIMFlavor::OVERRIDABLE : 0;
    flavor |= flag(node, "TOSUBCLASS", true) ? CIMFlavor::TOSUBCLASS : 0;
    flavor |= flag(node, "TOINSTANCE", false) ? CIMFlavor::TOINSTANCE : 0;
    flavor |= flag(node, "TRANSLATABLE", false) ? CIMFlavor::TRANSLATABLE : 0;
    return CIMQualifier(name, value, flavor, flag(node, "PROPAGATED", false));
}

CIMProperty readProperty(const pugi::xml_node& node)
{
    std::string const kind = node.name();
    const CIMName name(text(required(node, "NAME")));
    // The element name alone decides reference or array. PROPERTY.REFERENCE needs no TYPE
    // attribute, and TYPE="reference" on any other property element is refused.
    const bool isReference = kind == "PROPERTY.REFERENCE";
    const bool isArray = kind == "PROPERTY.ARRAY";
    const CIMType type = isReference ? CIMTYPE_REFERENCE : typeAttribute(node);
    if (type == CIMTYPE_REFERENCE && !isReference) {
        fail("a reference property is a PROPERTY.REFERENCE element");
    }
    Uint32 arraySize = 0;
    if (isArray && node.attribute("ARRAYSIZE")) {
        // ARRAYSIZE is read like any Uint32 value. It is 0 when the attribute is absent or the
        // element is not PROPERTY.ARRAY.
        arraySize = integer<Uint32>(node.attribute("ARRAYSIZE").value(), node);
    }
    CIMName referenceClass;
    if (isReference && node.attribute("REFERENCECLASS")) {
        referenceClass = CIMName(text(node.attribute("REFERENCECLASS").value()));
    }
    CIMName classOrigin;
    if (node.attribute("CLASSORIGIN")) {
        classOrigin = CIMName(text(node.attribute("CLASSORIGIN").value()));
    }
    const char* const valueElement = isReference ? "VALUE.REFERENCE" : (isArray ? "VALUE.ARRAY" : "VALUE");
    std::vector<CIMQualifier> qualifiers;
    CIMValue value(type, isArray);
    bool seenValue = false;
    // Qualifiers may appear only before the value, and at most one value element is taken;
    // anything after it fails.
    forEachElement(node, [&](const pugi::xml_node& child) {
        if (std::strcmp(child.name(), "QUALIFIER") == 0 && !seenValue) {
            qualifiers.push_back(readQualifier(child));
        } else if (std::strcmp(child.name(), valueElement) == 0 && !seenValue) {
            seenValue = true;
            if (isReference) {
                // Property references are read from depth 0 with no text budget.
                value = CIMValue(readReference(child, 0));
            } else if (isArray) {
                value = readArray(type, child);
            } else {
                std::vector<CIMValue::Element> one{element(type, child)};
                value = makeValue(type, false, std::move(one));
            }
        } else {
            fail(std::string("unexpected ") + child.name() + " element" + where(node));
        }
    });
    // Qualifiers are added after the property is built, because the constructor needs the value,
    // which comes after them in the text.
    CIMProperty property(name, value, arraySize, referenceClass, classOrigin, flag(node, "PROPAGATED", false));
    for (const CIMQualifier& q : qualifiers) {
        property.addQualifier(q);
    }
    return property;
}

} // namespace xmlread

using namespace xmlread;

Boolean XmlReader::getInstanceElement(XmlParser& parser, CIMInstance& instance)
{
    pugi::xml_node const node = parser.impl().peek();
    // An element other than INSTANCE, or the end of the document, gives false and leaves the
    // cursor where it is.
    if (!node || std::strcmp(node.name(), "INSTANCE") != 0) {
        return false;
    }
    CIMInstance result{CIMName(text(required(node, "CLASSNAME")))};
    forEachElement(node, [&](const pugi::xml_node& child) {
        std::string const name = child.name();
        if (name == "QUALIFIER") {
            result.addQualifier(readQualifier(child));
        } else if (name == "PROPERTY" || name == "PROPERTY.ARRAY" || name == "PROPERTY.REFERENCE") {
            result.addProperty(readProperty(child));
        } else {
            fail("unexpected " + name + " element in INSTANCE element");
        }
    });
    // The cursor and instance change only after the whole element has been read, so an exception
    // leaves both as they were.
    parser.impl().next = node.next_sibling();
    instance = result;
    return true;
}

} // namespace Pegasus
