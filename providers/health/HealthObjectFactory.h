// The health objects of cmpihealth: QvoLMR_ComponentHealth from the component classes of
// "root/qvorq".
#ifndef HEALTH_HEALTHOBJECTFACTORY_H
#define HEALTH_HEALTHOBJECTFACTORY_H

#include "HealthCore.h"

#include <cmpi/CmpiFunctions.h>

#include <cstdint>
#include <string>
#include <vector>

namespace RQ {
namespace HealthComposite {

// The library's settings for the shared health code.
const HealthCore::HealthLibrary& healthLibrary();

// The component class list, filled on first use; every call returns its own copy.
std::vector<ComponentClassEntry> getComponentClasses();

// The event class of a component class (compared without regard to case) and severity; false,
// with `eventClass` untouched, when there is none.
bool getIndicationClassName(const std::string& className, std::uint16_t severity, std::string& eventClass);

// Made on the stack of each interface call; the operations of the shared health code with this
// library's settings.
class HealthFactory {
public:
    // False when path building stopped on an exception (why, in `failure`).
    bool getAllHealthCMPIObjPaths(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* ref,
                                  std::vector<CMPIObjectPath*>& objectPaths, CMPIStatus* status,
                                  std::string& failure) const
    {
        return HealthCore::buildHealthPaths(healthLibrary(), broker, context, ref, objectPaths, status, failure);
    }
    bool getAllHealthCMPIInstances(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* ref,
                                   const char** properties, bool isObjPath, std::vector<CMPIInstance*>& instances,
                                   CMPIStatus* status, std::string& failure) const
    {
        return HealthCore::buildHealthInstances(healthLibrary(), broker, context, ref, properties, isObjPath, instances,
                                                status, failure);
    }
};

} // namespace HealthComposite
} // namespace RQ

#endif
