// Copies one property of an instance, read from an up-call's result, onto another instance.
#ifndef RQCOMMON_MAPPROPERTY_H
#define RQCOMMON_MAPPROPERTY_H

#include <rqcommon/Api.h>

#include <cmpi/CmpiFunctions.h>

namespace RQ {

// The CIM types a property is copied as.
enum DataType {
    DataTypeUint16 = 1,
    DataTypeBoolean = 7,
    DataTypeString = 8,
    DataTypeDateTime = 9,
    DataTypeReference = 10,
};

// data holds an instance (as an enumeration element does); its property `name` is set on target
// as `type`. False, with status (when given) telling why, when data holds no instance, the
// instance has no such property or a null value, its value does not fit the type, or the target
// refuses it.
RQCOMMON_API bool mapProperty(CMPIData data, CMPIInstance* target, const char* name, DataType type, CMPIStatus* status);

} // namespace RQ

#endif
