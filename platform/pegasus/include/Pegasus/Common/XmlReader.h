// CIM-XML (DSP0201) input, over a real XML parser.
#ifndef PEGASUS_COMMON_XMLREADER_H
#define PEGASUS_COMMON_XMLREADER_H

#include <Pegasus/Common/CIMInstance.h>

#include <cstddef>
#include <memory>

namespace Pegasus {

// Namespace prefixes known to a parser; CIM-XML uses none.
struct XmlNamespace;

// A parsed XML text whose top-level elements are read in order. Text that is not well-formed
// XML makes the first read throw XmlException.
class PEGASUS_COMMON_API XmlParser {
public:
    // The text up to its NUL. Empty elements are always kept as elements.
    explicit XmlParser(char* text, XmlNamespace* namespaces = nullptr, Boolean hideEmptyTags = false);
    XmlParser(const char* data, std::size_t size);
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class PEGASUS_COMMON_API XmlReader {
public:
    // Reads the next top-level element into a new instance when it is an INSTANCE element and
    // returns true; returns false (reading nothing) when the next element is another one or
    // there is none. Throws XmlException for broken XML or CIM-XML, and the object model's
    // exceptions for names, types and values it rejects.
    static Boolean getInstanceElement(XmlParser& parser, CIMInstance& instance);
};

} // namespace Pegasus

#endif
