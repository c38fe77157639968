/*
 * Fills the settings that the shared HealthCore code reads to serve QvoLMR_ComponentHealth. It
 * lists the component classes read from "root/qvorq", each paired with the AlertType its health
 * instances carry. A table picks an event class for IndicationClassName from a component class and
 * its severity. healthLibrary builds the settings once and hands out a reference to them. Its
 * componentClasses and indicationClassName fields point back at the two functions here, so
 * HealthCore calls them while it builds paths and instances. The class list is a function-local
 * vector shared by every caller and guarded by componentClassMutex.
 */
#include "HealthObjectFactory.h"

#include <cmpihealth/Classes.h>
#include <providercommon/ClassName.h>
#include <rqcommon/Mutex.h>

#include <string>

namespace RQ {
namespace HealthComposite {

namespace {

using Served = Classes::QvoLMR_ComponentHealth;

// Guards the component class list; made when the library is loaded.
Mutex componentClassMutex;

// Component class, severity (0: any) and event class, in the order compared.
struct EventClassRow {
    const char* componentClass;
    std::uint16_t severity;
    const char* eventClass;
};
constexpr std::uint16_t kAnySeverity = 0;
// Rows are tried in order and the first match wins, so a row for a single severity placed after a
// kAnySeverity row of the same class would never be reached. For the network adapter, severity 2
// (Status "OK" in the tests) gives the online event and 3 (such as "Degraded" or "Stopped") gives
// the offline one; any other severity gives no event class.
constexpr EventClassRow kEventClasses[] = {
    {"QvoLMR_TemperatureSensor", kAnySeverity, "QvoLMR_TemperatureEvent"},
    {"QvoLMR_VoltageSensor", kAnySeverity, "QvoLMR_VoltageEvent"},
    {"QvoLMR_Tachometer", kAnySeverity, "QvoLMR_FanEvent"},
    {"QvoLMR_PowerSupply", kAnySeverity, "QvoLMR_PowerSupplyEvent"},
    {"QvoLMR_Processor", kAnySeverity, "QvoLMR_ProcessorPFEvent"},
    {"QvoLMR_PhysicalMemory", kAnySeverity, "QvoLMR_MemoryPFEvent"},
    {"QvoLMR_PhysicalNetworkAdapter", 2, "QvoLMR_NetworkAdapterOnlineEvent"},
    {"QvoLMR_PhysicalNetworkAdapter", 3, "QvoLMR_NetworkAdapterOfflineEvent"},
};

} // namespace

std::vector<ComponentClassEntry> getComponentClasses()
{
    static std::vector<ComponentClassEntry> classes;
    // The number beside each class is the AlertType of its health instances; the tests expect
    // classes to be read, and instances served, in this order.
    return HealthCore::copyClassList(componentClassMutex, classes,
                                     {
                                         {"QvoLMR_TemperatureSensor", 6},
                                         {"QvoLMR_VoltageSensor", 6},
                                         {"QvoLMR_Chassis", 8},
                                         {"QvoLMR_Tachometer", 6},
                                         {"QvoLMR_DiskDrive", 5},
                                         {"QvoLMR_PhysicalNetworkAdapter", 2},
                                         {"QvoLMR_PowerSupply", 6},
                                         {"QvoLMR_Processor", 5},
                                         {"QvoLMR_PhysicalMemory", 5},
                                         {"QvoLMR_CacheMemory", 5},
                                     });
}

bool getIndicationClassName(const std::string& className, std::uint16_t severity, std::string& eventClass)
{
    for (const EventClassRow& row : kEventClasses) {
        // Example: "qvolmr_processor" with severity 0 matches the processor row whatever the
        // severity, while a network adapter with severity 6 passes neither adapter row, so the
        // function returns false.
        if (sameClassName(className, row.componentClass) &&
            (row.severity == kAnySeverity || row.severity == severity)) {
            eventClass = row.eventClass;
            return true;
        }
    }
    return false;
}

const HealthCore::HealthLibrary& healthLibrary()
{
    // A function-local static, so C++ initialises it exactly once even when the first calls arrive
    // on several threads together.
    static HealthCore::HealthLibrary const library = [] {
        HealthCore::HealthLibrary l;
        l.servedClass = Served::ClassName;
        l.providerName = "HealthProvider";
        l.upCallNamespace = "root/qvorq";
        l.componentClasses = &getComponentClasses;
        // The tests expect Status "Stopped" to give PerceivedSeverity 3 here, and 0 in the Hox
        // library, which leaves this false.
        l.withStopped = true;
        l.indicationClassName = &getIndicationClassName;
        l.IndicationClassName = Served::IndicationClassName;
        l.properties = HealthCore::propertiesOf<Served>();
        l.logComponent = "Corvane.HealthFactory";
        l.file = "HealthObjectFactory";
        l.names.paths = "RQ::HealthComposite::HealthFactory::getAllHealthCMPIObjPaths";
        l.names.instances = "RQ::HealthComposite::HealthFactory::getAllHealthCMPIInstances";
        l.names.make = "RQ::HealthComposite::HealthFactory::makeHealthInstance";
        l.names.map = "RQ::HealthComposite::HealthFactory::mapHealthInstance";
        l.entryLevel = TraceLevelFlow;
        l.traceStatusText = true;
        return l;
    }();
    return library;
}

} // namespace HealthComposite
} // namespace RQ
