/*
 * Fills the HealthCore settings for QvoRQ_HoxHealth, which the shared code builds from component
 * classes in "root/qvose". hoxHealthLibrary builds the settings once in a function-local static
 * and points componentClasses at the function here. That function's list is shared by all callers
 * under componentClassMutex. Unlike cmpihealth, no event class is set and "Stopped" gives severity
 * 0. ElementName is copied only from components of sensorClass, as the tests expect.
 */
#include "HoxHealthObjectFactory.h"

#include <cmpihoxhealth/Classes.h>
#include <rqcommon/Mutex.h>

namespace RQ {

namespace {

using Served = Classes::QvoRQ_HoxHealth;

// Guards the component class list; made when the library is loaded.
Mutex componentClassMutex;

} // namespace

std::vector<ComponentClassEntry> getComponentClasses()
{
    static std::vector<ComponentClassEntry> classes;
    // Each class is paired with its AlertType, and classes are read in this order.
    return HealthCore::copyClassList(componentClassMutex, classes,
                                     {
                                         {"QvoRQ_CPUProcessor", 6},
                                         {"QvoRQ_NumericSensor", 6},
                                         {"QvoRQ_Chassis", 8},
                                         {"QvoRQ_NetworkCard", 2},
                                         {"QvoRQ_PowerSupply", 6},
                                         {"QvoRQ_SystemMemory", 5},
                                         {"QvoRQ_CPUMemory", 5},
                                         {"QvoRQ_DiskController", 5},
                                     });
}

const HealthCore::HealthLibrary& hoxHealthLibrary()
{
    static HealthCore::HealthLibrary const library = [] {
        HealthCore::HealthLibrary l;
        l.servedClass = Served::ClassName;
        l.providerName = "HoxHealthProvider";
        l.upCallNamespace = "root/qvose";
        l.componentClasses = &getComponentClasses;
        l.withStopped = false;
        l.sensorClass = "QvoRQ_NumericSensor";
        l.ElementName = Served::ElementName;
        l.properties = HealthCore::propertiesOf<Served>();
        l.logComponent = "Corvane.HealthFactory";
        l.file = "HoxHealthObjectFactory";
        l.names.paths = "RQ::HoxHealthObjectFactory::getAllHoxHealthCMPIObjPaths";
        l.names.instances = "RQ::HoxHealthObjectFactory::getAllHoxHealthCMPIInstances";
        l.names.make = "RQ::HoxHealthObjectFactory::makeHealthInstance";
        l.names.map = "RQ::HoxHealthObjectFactory::mapHealthInstance";
        l.entryLevel = TraceLevelDetail;
        // Makes the builders trace their entry and exit with their parameter list at detail level,
        // as the HoxHealth tests check.
        l.parameterLists = true;
        return l;
    }();
    return library;
}

} // namespace RQ
