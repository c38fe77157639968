// The target classes of the service processor's associations, shared by the three association
// providers.
#ifndef SPCFG_HELPER_H
#define SPCFG_HELPER_H

#include <cmpi/CmpiFunctions.h>

namespace RQ {
namespace SPConfigComposite {

// True when the path is of the class named (compared without case); `status` receives the broker's
// status.
bool isClass(const CMPIObjectPath* path, const char* className, CMPIStatus* status);

// The class at the other end of an association of the class named, seen from the source path's
// class; "" when no pair of the two is known (nothing is traced then). A known pair sends its
// broker trace. The result class is not used.
const char* getAssociationTargetClass(const CMPIBroker* broker, const CMPIObjectPath* source,
                                      const char* associationClass, const char* resultClass, CMPIStatus* status);

// A path without keys of the target class, in the source path's namespace and on this system's
// host; null when there is no target class or the broker made no path.
CMPIObjectPath* makeTargetObjectPath(const CMPIBroker* broker, const CMPIObjectPath* source,
                                     const char* associationClass, const char* resultClass, CMPIStatus* status);

} // namespace SPConfigComposite
} // namespace RQ

#endif
