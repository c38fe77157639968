// Object paths: host, namespace, class name and key bindings, with their text form
//   //host/namespace:Class.key1="text",key2=42,key3=TRUE,key4=(reference)"ns:Other.k=\"v\""
// Host and namespace are left out when empty; string and reference values are quoted with
// '"' and '\' escaped by a '\'. Parsing is the exact inverse of toString.
#ifndef PEGASUS_COMMON_CIMOBJECTPATH_H
#define PEGASUS_COMMON_CIMOBJECTPATH_H

#include <Pegasus/Common/Array.h>
#include <Pegasus/Common/CIMName.h>

namespace Pegasus {

class PEGASUS_COMMON_API CIMKeyBinding {
public:
    enum Type { BOOLEAN, STRING, NUMERIC, REFERENCE };

    CIMKeyBinding() = default;
    // Throws TypeMismatchException when the value does not suit the type: BOOLEAN takes TRUE
    // or FALSE (any case), NUMERIC a decimal or 0x-hexadecimal integer or a decimal real,
    // REFERENCE the text of an object path.
    CIMKeyBinding(const CIMName& name, const String& value, Type type);

    const CIMName& getName() const { return name_; }
    void setName(const CIMName& name) { name_ = name; }
    const String& getValue() const { return value_; }
    Type getType() const { return type_; }

    // Same name (any case), same type and the same value: booleans in any case, references as
    // equal object paths, numbers and strings by their exact text.
    Boolean equal(const CIMKeyBinding& other) const;

private:
    CIMName name_;
    String value_;
    Type type_ = STRING;
};

PEGASUS_COMMON_API Boolean operator==(const CIMKeyBinding& a, const CIMKeyBinding& b);

class PEGASUS_COMMON_API CIMObjectPath {
public:
    CIMObjectPath() = default;
    // Parses the text form; throws MalformedObjectNameException.
    CIMObjectPath(const String& text);
    CIMObjectPath(const String& host, const CIMNamespaceName& nameSpace, const CIMName& className,
                  const Array<CIMKeyBinding>& keyBindings = Array<CIMKeyBinding>());

    void set(const String& text);
    void clear();

    const String& getHost() const { return host_; }
    // Throws MalformedObjectNameException for a host that holds "/".
    void setHost(const String& host);
    const CIMNamespaceName& getNameSpace() const { return nameSpace_; }
    void setNameSpace(const CIMNamespaceName& nameSpace) { nameSpace_ = nameSpace; }
    const CIMName& getClassName() const { return className_; }
    void setClassName(const CIMName& className) { className_ = className; }
    const Array<CIMKeyBinding>& getKeyBindings() const { return keyBindings_; }
    void setKeyBindings(const Array<CIMKeyBinding>& keyBindings) { keyBindings_ = keyBindings; }

    String toString() const;

    // Host, namespace, class and key names compared without case; keys in any order.
    Boolean identical(const CIMObjectPath& other) const;

private:
    String host_;
    CIMNamespaceName nameSpace_;
    CIMName className_;
    Array<CIMKeyBinding> keyBindings_;
};

PEGASUS_COMMON_API Boolean operator==(const CIMObjectPath& a, const CIMObjectPath& b);
PEGASUS_COMMON_API Boolean operator!=(const CIMObjectPath& a, const CIMObjectPath& b);

} // namespace Pegasus

#endif
