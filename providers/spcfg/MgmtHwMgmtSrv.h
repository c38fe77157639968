// The service processor's management service (Qvox_MgmtHwManagementService): one constant
// instance, made without reading the tree. Its builders are also used by the association
// providers with their own broker.
#ifndef SPCFG_MGMTHWMGMTSRV_H
#define SPCFG_MGMTHWMGMTSRV_H

#include "SpConfig.h"

namespace RQ {
namespace SPConfigComposite {

// Appends the one path, in the reference path's namespace; 0, or 1 when the broker made none
// (with the failure in the status, when given).
int MgmtHwMgmtServiceCMPIObjectPaths(const CMPIBroker* broker, const CMPIContext* context,
                                     const CMPIObjectPath* reference, CMPIStatus* status, ObjectPathList& paths);

// Appends the one instance with the requested properties; results as above.
int MgmtHwMgmtServiceCMPIInstances(const CMPIBroker* broker, const CMPIContext* context,
                                   const CMPIObjectPath* reference, const char** properties, CMPIStatus* status,
                                   InstanceList& instances);

// The instance when the name is its Name; null otherwise, or when the broker made none.
CMPIInstance* MgmtHwMgmtServiceGetCMPIInstance(const CMPIBroker* broker, const CMPIContext* context,
                                               const CMPIObjectPath* reference, const char** properties,
                                               CMPIStatus* status, const CMPIString* name);

} // namespace SPConfigComposite
} // namespace RQ

#endif
