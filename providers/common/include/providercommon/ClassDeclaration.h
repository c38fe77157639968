// What a class header generated from a class's MOF declaration is made of (cmake/QvProvider.cmake):
//     namespace RQ::Classes { struct QvoLMR_RawSMBIOSTable {
//         static constexpr char const* ClassName = "QvoLMR_RawSMBIOSTable";
//         static constexpr Property<CMPI_uint16> Handle{"Handle", true};
//         ...
//         static constexpr char const* PropertyNames[] = {..., "Handle", ...};
//     }; }
// A property carries its CIM type in its C++ type, so its setter picks the CMPI type code.
#ifndef PROVIDERCOMMON_CLASSDECLARATION_H
#define PROVIDERCOMMON_CLASSDECLARATION_H

#include <cmpi/CmpiTypes.h>

namespace RQ {

template <CMPIType Type>
struct Property {
    static constexpr CMPIType type = Type;
    const char* name;
    bool key;
};

} // namespace RQ

#endif
