// Basic types and the export macro of the CIM object model library.
#ifndef PEGASUS_COMMON_CONFIG_H
#define PEGASUS_COMMON_CONFIG_H

#include <qv/export.h>

#if defined(PEGASUS_COMMON_BUILD)
#define PEGASUS_COMMON_API QV_DLL_EXPORT
#elif defined(PEGASUS_STATIC)
// Linked into a standalone program (pegasus_static): nothing to export or import.
#define PEGASUS_COMMON_API
#else
#define PEGASUS_COMMON_API QV_DLL_IMPORT
#endif

namespace Pegasus {

typedef bool Boolean;
typedef unsigned char Uint8;
typedef signed char Sint8;
typedef unsigned short Uint16;
typedef short Sint16;
typedef unsigned int Uint32;
typedef int Sint32;
typedef unsigned long long Uint64;
typedef long long Sint64;
typedef float Real32;
typedef double Real64;
typedef char16_t Char16;

static_assert(sizeof(Uint32) == 4 && sizeof(Uint64) == 8, "CIM integer widths");

// The index that find operations return when nothing matches.
constexpr Uint32 PEG_NOT_FOUND = Uint32(-1);

} // namespace Pegasus

#endif
