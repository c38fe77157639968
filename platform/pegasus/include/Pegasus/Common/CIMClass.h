// A CIM class as the CIM server hands it out: name, superclass, qualifiers and properties.
#ifndef PEGASUS_COMMON_CIMCLASS_H
#define PEGASUS_COMMON_CIMCLASS_H

#include <Pegasus/Common/CIMProperty.h>

#include <vector>

namespace Pegasus {

class PEGASUS_COMMON_API CIMClass {
public:
    CIMClass() = default;
    explicit CIMClass(const CIMName& className, const CIMName& superClassName = CIMName());

    Boolean isUninitialized() const { return rep_ == nullptr; }
    const CIMName& getClassName() const;
    const CIMName& getSuperClassName() const;

    CIMClass& addQualifier(const CIMQualifier& qualifier);
    Uint32 getQualifierCount() const;
    const CIMQualifier& getQualifier(Uint32 index) const;

    // Throws AlreadyExistsException for a second property of the same name.
    CIMClass& addProperty(const CIMProperty& property);
    Uint32 findProperty(const CIMName& name) const;
    CIMProperty getProperty(Uint32 index) const;
    Uint32 getPropertyCount() const;

private:
    struct Rep;
    Rep& rep() const;
    std::shared_ptr<Rep> rep_;
};

// A list of property names; a null list stands for all properties.
class PEGASUS_COMMON_API CIMPropertyList {
public:
    CIMPropertyList() = default;
    explicit CIMPropertyList(const Array<CIMName>& names) : isNull_(false), names_(names) {}

    Boolean isNull() const { return isNull_; }
    const Array<CIMName>& getNames() const { return names_; }
    // True for a null list, else when the name is on the list (any case).
    Boolean contains(const CIMName& name) const;

private:
    Boolean isNull_ = true;
    Array<CIMName> names_;
};

} // namespace Pegasus

#endif
