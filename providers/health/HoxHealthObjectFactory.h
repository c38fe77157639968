// The health objects of cmpihoxhealth: QvoRQ_HoxHealth from the component classes of "root/qvose".
#ifndef HEALTH_HOXHEALTHOBJECTFACTORY_H
#define HEALTH_HOXHEALTHOBJECTFACTORY_H

#include "HealthCore.h"

#include <cmpi/CmpiFunctions.h>

#include <string>
#include <vector>

namespace RQ {

// The library's settings for the shared health code.
const HealthCore::HealthLibrary& hoxHealthLibrary();

// The component class list, filled on first use; every call returns its own copy.
std::vector<ComponentClassEntry> getComponentClasses();

// Made on the stack of each interface call; the operations of the shared health code with this
// library's settings.
class HoxHealthObjectFactory {
public:
    // False when path building stopped on an exception (why, in `failure`).
    bool getAllHoxHealthCMPIObjPaths(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* ref,
                                     std::vector<CMPIObjectPath*>& objectPaths, CMPIStatus* status,
                                     std::string& failure) const
    {
        return HealthCore::buildHealthPaths(hoxHealthLibrary(), broker, context, ref, objectPaths, status, failure);
    }
    bool getAllHoxHealthCMPIInstances(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* ref,
                                      const char** properties, bool isObjPath, std::vector<CMPIInstance*>& instances,
                                      CMPIStatus* status, std::string& failure) const
    {
        return HealthCore::buildHealthInstances(hoxHealthLibrary(), broker, context, ref, properties, isObjPath,
                                                instances, status, failure);
    }
};

} // namespace RQ

#endif
