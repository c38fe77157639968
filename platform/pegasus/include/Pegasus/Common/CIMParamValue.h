// A named parameter of an extrinsic method call, in or out.
#ifndef PEGASUS_COMMON_CIMPARAMVALUE_H
#define PEGASUS_COMMON_CIMPARAMVALUE_H

#include <Pegasus/Common/CIMValue.h>

namespace Pegasus {

class PEGASUS_COMMON_API CIMParamValue {
public:
    CIMParamValue() = default;
    // isTyped: the value's type goes with it in the message (PARAMTYPE).
    CIMParamValue(const String& parameterName, const CIMValue& value, Boolean isTyped = true)
        : name_(parameterName), value_(value), isTyped_(isTyped)
    {
    }

    const String& getParameterName() const { return name_; }
    const CIMValue& getValue() const { return value_; }
    Boolean isTyped() const { return isTyped_; }

private:
    String name_;
    CIMValue value_;
    Boolean isTyped_ = true;
};

} // namespace Pegasus

#endif
