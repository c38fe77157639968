// Helpers shared by the agent's CMPI providers: the system name, object path comparison and
// trimming of texts.
#ifndef PROVCOMMON_PROVCOMMON_H
#define PROVCOMMON_PROVCOMMON_H

#include <cmpi/CmpiFunctions.h>
#include <qv/export.h>

#include <string>

#if defined(PROVCOMMON_BUILD)
#define PROVCOMMON_API QV_DLL_EXPORT
#else
#define PROVCOMMON_API QV_DLL_IMPORT
#endif

namespace RQ {

// The computer's DNS host name, put on the object paths the providers build; "localhost" when
// the name cannot be read.
PROVCOMMON_API std::string getSystemName();

// True when both paths name the same instance: equal class names and, where both paths carry
// one, equal namespaces (both without regard to case); the same set of key names (without regard
// to case) with equal values. Integer keys compare by value whatever their CMPI integer types;
// strings compare exactly. Host names are not compared. With referenceKeys true (association
// classes), reference keys compare as object paths by these rules; with false, by their text.
PROVCOMMON_API bool isObjPathsEqual(const CMPIObjectPath* a, const CMPIObjectPath* b, bool referenceKeys);

// The text without its leading and trailing spaces.
PROVCOMMON_API std::string stripSpaces(std::string text);

} // namespace RQ

#endif
