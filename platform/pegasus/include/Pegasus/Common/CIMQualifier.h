// A qualifier of an instance, class or property: name, value and flavor.
#ifndef PEGASUS_COMMON_CIMQUALIFIER_H
#define PEGASUS_COMMON_CIMQUALIFIER_H

#include <Pegasus/Common/CIMValue.h>

namespace Pegasus {

// Flavor values are bits combined with |. DEFAULTS is 1 | 2 = 3.
struct CIMFlavor {
    static constexpr Uint32 NONE = 0;
    static constexpr Uint32 OVERRIDABLE = 1;
    static constexpr Uint32 TOSUBCLASS = 2;
    static constexpr Uint32 TOINSTANCE = 4;
    static constexpr Uint32 TRANSLATABLE = 8;
    static constexpr Uint32 DEFAULTS = OVERRIDABLE | TOSUBCLASS;
};

class PEGASUS_COMMON_API CIMQualifier {
public:
    // The name is left null and the flavor is DEFAULTS.
    CIMQualifier() = default;
    // Throws TypeMismatchException for a reference value (qualifiers hold no references).
    CIMQualifier(const CIMName& name, const CIMValue& value, Uint32 flavor = CIMFlavor::DEFAULTS,
                 Boolean propagated = false);

    const CIMName& getName() const { return name_; }
    const CIMValue& getValue() const { return value_; }
    // Type and arrayness are read from the held value, so a setValue with a value of another type
    // changes what these return.
    CIMType getType() const { return value_.getType(); }
    Boolean isArray() const { return value_.isArray(); }
    Uint32 getFlavor() const { return flavor_; }
    Boolean getPropagated() const { return propagated_; }
    void setValue(const CIMValue& value);

    Boolean identical(const CIMQualifier& other) const;

private:
    CIMName name_;
    CIMValue value_;
    // Matches the constructor's default flavor, so default-built and value-built qualifiers start
    // with the same flags.
    Uint32 flavor_ = CIMFlavor::DEFAULTS;
    Boolean propagated_ = false;
};

} // namespace Pegasus

#endif
