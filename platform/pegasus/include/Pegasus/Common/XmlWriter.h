// CIM-XML (DSP0201) output.
#ifndef PEGASUS_COMMON_XMLWRITER_H
#define PEGASUS_COMMON_XMLWRITER_H

#include <Pegasus/Common/CIMClass.h>
#include <Pegasus/Common/CIMInstance.h>

#include <string>

namespace Pegasus {

// A growing byte buffer.
class PEGASUS_COMMON_API Buffer {
public:
    void append(char c) { data_.push_back(c); }
    void append(const char* data, Uint32 size) { data_.append(data, size); }
    const char* getData() const { return data_.c_str(); }
    Uint32 size() const { return static_cast<Uint32>(data_.size()); }
    void clear() { data_.clear(); }
    std::string& str() { return data_; }

private:
    std::string data_;
};

class PEGASUS_COMMON_API XmlWriter {
public:
    // Appends one INSTANCE element, UTF-8, without an XML declaration or line ends. A character
    // that XML cannot carry literally is written as a character reference; U+0000, which XML
    // cannot carry at all, makes it throw XmlException.
    static void appendInstanceElement(Buffer& out, const CIMInstance& instance, Boolean includeQualifiers = true,
                                      Boolean includeClassOrigin = true,
                                      const CIMPropertyList& propertyList = CIMPropertyList());

    // The pieces of a CIM-XML message: LOCALNAMESPACEPATH, INSTANCENAME (class and keys of a
    // path), and the VALUE, VALUE.ARRAY or VALUE.REFERENCE of a value (nothing for null).
    static void appendLocalNamespacePathElement(Buffer& out, const CIMNamespaceName& nameSpace);
    static void appendInstanceNameElement(Buffer& out, const CIMObjectPath& path);
    static void appendValueElement(Buffer& out, const CIMValue& value);
};

} // namespace Pegasus

#endif
