// Names of classes, properties and qualifiers, and namespace names (DSP0004 syntax).
#ifndef PEGASUS_COMMON_CIMNAME_H
#define PEGASUS_COMMON_CIMNAME_H

#include <Pegasus/Common/String.h>

namespace Pegasus {

// A CIM name, or the null name (empty). Comparison ignores the case of ASCII letters.
class PEGASUS_COMMON_API CIMName {
public:
    CIMName() = default;
    // Throws InvalidNameException for a non-empty text that is not a legal name.
    CIMName(const String& name);
    CIMName(const char* name);

    const String& getString() const { return name_; }
    Boolean isNull() const { return name_.size() == 0; }
    Boolean equal(const CIMName& other) const { return String::equalNoCase(name_, other.name_); }

    // A letter, "_" or a character above U+007F first, then also digits.
    static Boolean legal(const String& name);

private:
    String name_;
};

PEGASUS_COMMON_API Boolean operator==(const CIMName& a, const CIMName& b);
PEGASUS_COMMON_API Boolean operator!=(const CIMName& a, const CIMName& b);

// Legal names joined by "/" ("root/qvorq"), or the null namespace (empty).
class PEGASUS_COMMON_API CIMNamespaceName {
public:
    CIMNamespaceName() = default;
    // Throws InvalidNamespaceNameException for a non-empty text that is not legal.
    CIMNamespaceName(const String& name);
    CIMNamespaceName(const char* name);

    const String& getString() const { return name_; }
    Boolean isNull() const { return name_.size() == 0; }
    Boolean equal(const CIMNamespaceName& other) const { return String::equalNoCase(name_, other.name_); }

    static Boolean legal(const String& name);

private:
    String name_;
};

PEGASUS_COMMON_API Boolean operator==(const CIMNamespaceName& a, const CIMNamespaceName& b);
PEGASUS_COMMON_API Boolean operator!=(const CIMNamespaceName& a, const CIMNamespaceName& b);

} // namespace Pegasus

#endif
