// The CIM data types (DSP0004).
#ifndef PEGASUS_COMMON_CIMTYPE_H
#define PEGASUS_COMMON_CIMTYPE_H

#include <Pegasus/Common/Config.h>

namespace Pegasus {

enum CIMType {
    CIMTYPE_BOOLEAN,
    CIMTYPE_UINT8,
    CIMTYPE_SINT8,
    CIMTYPE_UINT16,
    CIMTYPE_SINT16,
    CIMTYPE_UINT32,
    CIMTYPE_SINT32,
    CIMTYPE_UINT64,
    CIMTYPE_SINT64,
    CIMTYPE_REAL32,
    CIMTYPE_REAL64,
    CIMTYPE_CHAR16,
    CIMTYPE_STRING,
    CIMTYPE_DATETIME,
    CIMTYPE_REFERENCE
};

constexpr int CIMTYPE_COUNT = CIMTYPE_REFERENCE + 1;

// The DSP0201 name of a type ("uint16", "datetime", "reference").
PEGASUS_COMMON_API const char* cimTypeToString(CIMType type);
// The type of a DSP0201 name; false for an unknown name.
PEGASUS_COMMON_API Boolean cimTypeFromString(const char* name, CIMType& type);

} // namespace Pegasus

#endif
