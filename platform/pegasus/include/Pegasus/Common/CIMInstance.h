// A CIM instance: class name, object path, qualifiers and properties in order. Copies share
// one representation (a handle); clone makes an independent deep copy.
#ifndef PEGASUS_COMMON_CIMINSTANCE_H
#define PEGASUS_COMMON_CIMINSTANCE_H

#include <Pegasus/Common/CIMProperty.h>

namespace Pegasus {

class PEGASUS_COMMON_API CIMInstance {
public:
    // An uninitialized handle; any use other than assignment throws UninitializedObjectException.
    CIMInstance() = default;
    explicit CIMInstance(const CIMName& className);

    Boolean isUninitialized() const { return rep_ == nullptr; }
    CIMInstance clone() const;

    const CIMName& getClassName() const;
    const CIMObjectPath& getPath() const;
    void setPath(const CIMObjectPath& path);

    CIMInstance& addQualifier(const CIMQualifier& qualifier);
    Uint32 findQualifier(const CIMName& name) const;
    const CIMQualifier& getQualifier(Uint32 index) const;
    void removeQualifier(Uint32 index);
    Uint32 getQualifierCount() const;

    // Throws AlreadyExistsException for a second property of the same name.
    CIMInstance& addProperty(const CIMProperty& property);
    Uint32 findProperty(const CIMName& name) const;
    // The property itself (a handle sharing the instance's property).
    CIMProperty getProperty(Uint32 index) const;
    void removeProperty(Uint32 index);
    Uint32 getPropertyCount() const;

    // Same class, path, qualifiers and properties, in the same order.
    Boolean identical(const CIMInstance& other) const;

private:
    struct Rep;
    Rep& rep() const;
    std::shared_ptr<Rep> rep_;
};

} // namespace Pegasus

#endif
