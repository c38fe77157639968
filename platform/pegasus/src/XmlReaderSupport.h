// The element readers of XmlReader.cpp, shared with the reader of CIM-XML messages.
#ifndef PEGASUS_SRC_XMLREADERSUPPORT_H
#define PEGASUS_SRC_XMLREADERSUPPORT_H

#include <Pegasus/Common/CIMValue.h>
#include <Pegasus/Common/Exception.h>

#include <pugixml.hpp>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace Pegasus {
namespace xmlread {

[[noreturn]] void fail(const std::string& what);
std::string where(const pugi::xml_node& node);
// A String of UTF-8 text.
String text(const char* utf8);
// The value of a required attribute; XmlException when it is missing.
const char* required(const pugi::xml_node& node, const char* name);
CIMType typeAttribute(const pugi::xml_node& node);
// The character data of an element that holds only text.
std::string content(const pugi::xml_node& node);
// One VALUE element's content as a value of the type (not a reference).
CIMValue::Element element(CIMType type, const pugi::xml_node& node);
CIMValue makeValue(CIMType type, Boolean isArray, std::vector<CIMValue::Element>&& elements);
// A VALUE.ARRAY element.
CIMValue readArray(CIMType type, const pugi::xml_node& node);
// The text that reference keys may make while one document is read. A reference key holds the
// path it names as text, escaped once more at each level of nesting, so its text can double at
// each level; a reader with a budget refuses a document whose references make more.
struct TextBudget {
    std::size_t left;
};

// A VALUE.REFERENCE element, and the path elements it may hold; the text of their reference
// keys is taken from budget when one is given.
CIMObjectPath readReference(const pugi::xml_node& node, int depth, TextBudget* budget = nullptr);
void readPath(const pugi::xml_node& node, CIMObjectPath& path, int depth, TextBudget* budget = nullptr);

// The element children of a node, whitespace between them skipped; other text is an error.
template <class F>
void forEachElement(const pugi::xml_node& node, F&& f)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element: f(child); break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            if (std::strspn(child.value(), " \t\r\n") != std::strlen(child.value())) {
                fail("unexpected text" + where(node));
            }
            break;
        default: break;
        }
    }
}

} // namespace xmlread
} // namespace Pegasus

#endif
