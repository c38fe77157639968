// The service processor's out-of-band alert service (Qvox_MgmtHwOOBAlertService), one for each
// alert configuration node: object path and instance builders, also used by the association
// providers with their own broker.
#ifndef SPCFG_ALERTCONFIG_H
#define SPCFG_ALERTCONFIG_H

#include "SpConfig.h"

namespace RQ {
namespace SPConfigComposite {

// The description of the service processor's alert configuration nodes (kind 52).
extern const char* const AlertConfigDescription;
// The Name of every alert service.
extern const char* const AlertServiceName;
// The start of the failure text of a walk over the alert nodes that threw; the reason follows.
extern const char* const AlertWalkFailedText;

// Appends one path per alert configuration node. 0 when at least one node of kind 52 exists and
// every path was made (an empty list when none is the service processor's); 1 when there is no
// node of kind 52 at all (status untouched), when the broker made no path, or when the walk threw
// (both with the failure in the status, when given).
int MgmtHwOOBAlertServiceCMPIObjectPaths(const CMPIBroker* broker, const CMPIContext* context,
                                         const CMPIObjectPath* reference, CMPIStatus* status, ObjectPathList& paths);

// Appends one instance per alert configuration node with the requested properties; results as above.
int MgmtHwOOBAlertServiceCMPIInstances(const CMPIBroker* broker, const CMPIContext* context,
                                       const CMPIObjectPath* reference, const char** properties, CMPIStatus* status,
                                       InstanceList& instances);

// The alert service of that name with the values of the first alert configuration node; null when
// no path has the name or the broker made no instance.
CMPIInstance* MgmtHwOOBAlertServiceGetCMPIInstance(const CMPIBroker* broker, const CMPIContext* context,
                                                   const CMPIObjectPath* reference, const char** properties,
                                                   CMPIStatus* status, const CMPIString* name);

} // namespace SPConfigComposite
} // namespace RQ

#endif
