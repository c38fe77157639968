// What the two component health libraries share: the health paths and instances made from the
// component instances that up-calls read, and the three requests served from them. Each library
// hands in its settings (HealthLibrary): its classes, namespace, texts and traces.
#ifndef HEALTH_HEALTHCORE_H
#define HEALTH_HEALTHCORE_H

#include <cmpi/CmpiFunctions.h>
#include <providercommon/Road.h>
#include <rqcommon/Mutex.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace RQ {

// One row of a library's component class list: the class read by up-call and the AlertType of
// its health instances.
struct ComponentClassEntry {
    std::string className;
    std::uint16_t alertType;
};

namespace HealthCore {

// The list of a library, filled with `rows` on first use; every call returns its own copy. The
// whole test, fill and copy runs under `mutex` (waited on without limit), so that first calls on
// several threads fill it once.
std::vector<ComponentClassEntry> copyClassList(Mutex& mutex, std::vector<ComponentClassEntry>& list,
                                               std::initializer_list<ComponentClassEntry> rows);

// The PerceivedSeverity of a component's Status text (exact, case-sensitive; 0 when no row has
// it). "Stopped" is a row only where `withStopped`.
std::uint16_t severityOf(const std::string& status, bool withStopped);

// The properties of a served health class, taken by name from its declaration.
struct HealthProperties {
    Property<CMPI_string> ProviderName;
    Property<CMPI_string> SystemCreationClassName;
    Property<CMPI_string> SystemName;
    Property<CMPI_dateTime> EventTime;
    Property<CMPI_string> UniqueSystemId;
    Property<CMPI_string> AlertingManagedElement;
    Property<CMPI_string> EventID;
    Property<CMPI_uint16> PerceivedSeverity;
    Property<CMPI_string> Description;
    Property<CMPI_string> Status;
    Property<CMPI_uint16> AlertType;
    Property<CMPI_uint16> ProbableCause;
    Property<CMPI_uint16> Trending;
};

template <class Served>
HealthProperties propertiesOf()
{
    HealthProperties p{};
    p.ProviderName = Served::ProviderName;
    p.SystemCreationClassName = Served::SystemCreationClassName;
    p.SystemName = Served::SystemName;
    p.EventTime = Served::EventTime;
    p.UniqueSystemId = Served::UniqueSystemId;
    p.AlertingManagedElement = Served::AlertingManagedElement;
    p.EventID = Served::EventID;
    p.PerceivedSeverity = Served::PerceivedSeverity;
    p.Description = Served::Description;
    p.Status = Served::Status;
    p.AlertType = Served::AlertType;
    p.ProbableCause = Served::ProbableCause;
    p.Trending = Served::Trending;
    return p;
}

// The fixed log lines of the builders (RQ::TraceLines and their own MESSAGE and VARIABLE lines).
struct PathLines : TraceLines {
    int size;
    int upCallFailed;
    int upCallSucceeded;
    int pathSent;
    int failedExit;
};
struct InstanceLines : TraceLines {
    int upCallFailed;
    int stoppedExit;
    int failedExit;
};
struct MakeLines : TraceLines {
    int noPathExit;
    int noInstanceExit;
};
struct MapLines : TraceLines {
    int statusText;
};

// The qualified names the builders' traces carry.
struct BuilderNames {
    const char* paths;
    const char* instances;
    const char* make;
    const char* map;
};

// One library's settings, each filled by its name.
struct HealthLibrary {
    const char* servedClass = nullptr;
    // The ProviderName value and the component of the library's broker traces.
    const char* providerName = nullptr;
    // Where the component classes are read.
    const char* upCallNamespace = nullptr;
    std::vector<ComponentClassEntry> (*componentClasses)() = nullptr;
    // Whether "Stopped" is a row of the severity table.
    bool withStopped = false;
    // The IndicationClassName of a component class and severity; null where never set.
    bool (*indicationClassName)(const std::string& className, std::uint16_t severity,
                                std::string& eventClass) = nullptr;
    Property<CMPI_string> IndicationClassName{};
    // Components whose list row names this class also give the health instance their ElementName;
    // null for none.
    const char* sensorClass = nullptr;
    Property<CMPI_string> ElementName{};
    HealthProperties properties{};
    // Logger component and file of the builders' traces, and their qualified names.
    std::string logComponent;
    const char* file = nullptr;
    BuilderNames names{};
    // Level of the builders' ENTERING and EXITING traces; with parameterLists they name the
    // builders' parameters.
    int entryLevel = TraceLevelFlow;
    bool parameterLists = false;
    // The VARIABLE "propertyVar" of each Status text.
    bool traceStatusText = false;
};

// One health object path per component instance, appended to `paths`. True after the whole list;
// false when it stopped on an exception (its what() text in `failure`).
bool buildHealthPaths(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                      const CMPIObjectPath* ref, std::vector<CMPIObjectPath*>& paths, CMPIStatus* status,
                      std::string& failure);

// One health instance per component instance, appended to `instances`; what is collected stays
// usable when it stops early. False when it stopped on an exception (its what() text in
// `failure`). With `names`, the health path that enumerate instance names hands for each
// instance's component is appended there, one for each instance (null where the broker made none).
bool buildHealthInstances(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                          const CMPIObjectPath* ref, const char** properties, bool isObjPath,
                          std::vector<CMPIInstance*>& instances, CMPIStatus* status, std::string& failure,
                          std::vector<CMPIObjectPath*>* names = nullptr);

// A new health instance with its first five properties; null when the broker made no path or
// instance.
CMPIInstance* makeHealthInstance(const HealthLibrary& library, const CMPIBroker* broker, const CMPIObjectPath* ref,
                                 const char** properties, bool isObjPath, CMPIStatus* status);

// Copies what the component (the value of `data`) offers into the health instance `in`.
bool mapHealthInstance(const HealthLibrary& library, CMPIData data, CMPIInstance* in, CMPIStatus* status,
                       bool isSensor);

// The interface function's own traces around enumerate instance names (null: none): the number
// of paths as VARIABLE "sizeObjePaths", and the failure MESSAGE of a path build that stopped.
struct NamesTrace {
    TraceScope& scope;
    int sizeLine;
    int failedLine;
    const char* failedText;
    int failedExit;
};

// The three requests. With `renameSpace` each path gets the request's namespace again before it
// is handed over.
CMPIStatus serveInstanceNames(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                              const CMPIResult* result, const CMPIObjectPath* ref, bool renameSpace,
                              const NamesTrace* trace);
CMPIStatus serveInstances(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                          const CMPIResult* result, const CMPIObjectPath* ref, const char** properties);
// With a request path that has keys (the caller's key guard comes first).
CMPIStatus serveInstance(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                         const CMPIResult* result, const CMPIObjectPath* ref, const char** properties);

} // namespace HealthCore
} // namespace RQ

#endif
