// The service processor's user accounts (Qvox_MgmtHwAccount): object path and instance builders,
// also used by the association providers with their own broker, and the RequestStateChange worker
// with its argument reader.
#ifndef SPCFG_USERCONFIG_H
#define SPCFG_USERCONFIG_H

#include "SpConfig.h"

namespace RQ {
namespace SPConfigComposite {

// The description of an account node (kind 71).
extern const char* const BmcUserDescription;
// The start of the failure text of a walk over the account nodes that threw; the reason follows.
extern const char* const UserWalkFailedText;

// Appends one path per account node, in the reference path's namespace; 0 when every path was
// made, else 1 with the failure in the status (when given) and the paths made before kept.
int MgmtHwAccountCMPIObjectPaths(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* reference,
                                 CMPIStatus* status, ObjectPathList& paths);

// Appends one instance per account node with the requested properties (null: all); results as above.
int MgmtHwAccountCMPIInstances(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* reference,
                               const char** properties, CMPIStatus* status, InstanceList& instances);

// The instance of the account with the name; null when there is none or the broker made none.
CMPIInstance* MgmtHwAccountGetCMPIInstance(const CMPIBroker* broker, const CMPIContext* context,
                                           const CMPIObjectPath* reference, const char** properties, CMPIStatus* status,
                                           const CMPIString* name);

// Enables (RequestedState 2) or disables (3) every account named so under the service processor;
// 0 done, 1 failed (no account of that name, another state, a refused write or a failed walk).
int RequestStateChangeMethod(const std::string& name, const char* methodName, const CMPIArgs* in, CMPIArgs* out);

// True when an argument "RequestedState" holds an integer within 0..4294967295 (the last such
// argument wins); value is written only then.
bool getRequestedState(const CMPIArgs* in, std::uint32_t& value);

} // namespace SPConfigComposite
} // namespace RQ

#endif
