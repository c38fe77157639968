// A property of an instance or class. Copies share one representation (a handle); clone makes
// an independent copy.
#ifndef PEGASUS_COMMON_CIMPROPERTY_H
#define PEGASUS_COMMON_CIMPROPERTY_H

#include <Pegasus/Common/CIMQualifier.h>

#include <memory>

namespace Pegasus {

class PEGASUS_COMMON_API CIMProperty {
public:
    // An uninitialized handle; any use other than assignment throws UninitializedObjectException.
    CIMProperty() = default;
    // Throws TypeMismatchException for an array of references (reference properties are scalar).
    CIMProperty(const CIMName& name, const CIMValue& value, Uint32 arraySize = 0,
                const CIMName& referenceClassName = CIMName(), const CIMName& classOrigin = CIMName(),
                Boolean propagated = false);

    Boolean isUninitialized() const { return rep_ == nullptr; }
    CIMProperty clone() const;

    const CIMName& getName() const;
    void setName(const CIMName& name);
    const CIMValue& getValue() const;
    // Throws TypeMismatchException unless the value has the property's type and arrayness.
    void setValue(const CIMValue& value);
    CIMType getType() const;
    Boolean isArray() const;
    Uint32 getArraySize() const;
    const CIMName& getReferenceClassName() const;
    const CIMName& getClassOrigin() const;
    void setClassOrigin(const CIMName& classOrigin);
    Boolean getPropagated() const;
    void setPropagated(Boolean propagated);

    // Throws AlreadyExistsException for a second qualifier of the same name.
    CIMProperty& addQualifier(const CIMQualifier& qualifier);
    Uint32 findQualifier(const CIMName& name) const;
    const CIMQualifier& getQualifier(Uint32 index) const;
    void removeQualifier(Uint32 index);
    Uint32 getQualifierCount() const;

    Boolean identical(const CIMProperty& other) const;

private:
    struct Rep;
    Rep& rep() const;
    std::shared_ptr<Rep> rep_;
};

} // namespace Pegasus

#endif
