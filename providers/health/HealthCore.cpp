/*
 * Builds the health object paths and health instances that the health libraries serve, starting
 * from component instances read through broker up-calls and driven by each library's HealthLibrary
 * settings. For each row of the library's class list, readClass enumerates the class.
 * buildHealthPaths then turns each component into a path via makeHealthPath, and
 * buildHealthInstances turns it into an instance via makeHealthInstance, filled by
 * mapHealthInstance. The serve functions hand these to the CMPI result. serveInstance keeps only
 * the first instance whose own path or name path equals the request path. An exception thrown
 * while building becomes a failure text that buildFailure turns into a CMPI_RC_ERR_FAILED status.
 * BuilderTrace wraps each builder with its ENTERING and EXITING traces.
 */
#include "HealthCore.h"

#include <provcommon/ProvCommon.h>
#include <rqcommon/Strings.h>
#include <rqproduct/Product.h>

#include <exception>
#include <optional>
#include <sstream>

namespace RQ {
namespace HealthCore {

namespace {

// The fixed log lines of the builders, the same in both libraries.
constexpr PathLines kPathLines{{118, 214}, 126, 139, 142, 188, 207};
// Aggregate order: the inner pair is the TraceLines entry and default exit lines, then
// upCallFailed, stoppedExit and failedExit. For example, a loop stopped by a bad status exits at
// 271.
constexpr InstanceLines kInstanceLines{{236, 310}, 249, 271, 303};
constexpr MakeLines kMakeLines{{330, 392}, 349, 360};
constexpr MapLines kMapLines{{410, 478}, 447};

constexpr char kStatusProperty[] = "Status";
constexpr char kElementNameProperty[] = "ElementName";
// Used as the SystemCreationClassName key of the paths made by makeHealthPath.
constexpr char kSystemCreationClassNameKey[] = "QvoLMR_ComputerSystem";
// Used as the SystemCreationClassName property of instances. Because it differs from the path key
// above, serveBuiltInstances compares the request path against both kinds of path.
constexpr char kSystemCreationClassNameValue[] = "CIM_System";
constexpr char kUpCallSucceededText[] = "CB call success";
constexpr char kPathSentText[] = "ObjectPath sent";
constexpr char kBuildFailedText[] = "Building the health objects failed: ";

// Status text to PerceivedSeverity, compared in this order.
struct SeverityRow {
    const char* status;
    std::uint16_t severity;
    bool withStoppedOnly;
};
// Each status text appears once, so at most one row matches. "Stopped" is skipped unless the
// caller passes withStopped, and it then yields 0 like any unknown text.
constexpr SeverityRow kSeverities[] = {
    {"Error", 6, false},     {"NonRecover", 6, false}, {"Degraded", 3, false},
    {"Lost Comm", 3, false}, {"Pred Fail", 3, false},  {"Stopped", 3, true},
    {"Stressed", 1, false},  {"No Contact", 1, false}, {"OK", 2, false},
};

// A builder's parameter list: each label followed by its value, addresses as a stream prints them
// and flags as 0 or 1.
class Parameters {
public:
    // Appends the label and the pointer as an ostream prints a void*. The call returns *this so
    // entries chain, as in p(" ref=", ref)(" status=", status).
    Parameters& operator()(const char* label, const void* address)
    {
        out_ << label << address;
        return *this;
    }
    Parameters& flag(const char* label, bool value)
    {
        out_ << label << (value ? 1 : 0);
        return *this;
    }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// The ENTERING and EXITING traces of a builder, with its parameter list where the library traces
// them (the list is made only then).
class BuilderTrace {
public:
    // Exactly one of the two optionals is engaged after construction. The parameter-building
    // callback runs only when the library traces parameter lists, so other libraries pay no
    // formatting cost.
    template <class MakeParameters>
    BuilderTrace(const HealthLibrary& library, const char* function, TraceLines lines, const MakeParameters& make)
    {
        if (library.parameterLists) {
            Parameters parameters;
            make(parameters);
            detailed_.emplace(library.logComponent, library.file, function, lines, library.entryLevel,
                              parameters.str());
        } else {
            plain_.emplace(library.logComponent, library.file, function, lines);
        }
    }

    // Returns whichever trace was engaged in the constructor, so builders can log MESSAGE lines
    // and set the exit line without knowing which kind it is.
    TraceScope& scope() { return plain_ ? static_cast<TraceScope&>(*plain_) : *detailed_; }
    bool detailed() const { return detailed_.has_value(); }
    // Has no effect for a plain trace, which carries no parameter list.
    void exitParameters(std::string parameters)
    {
        if (detailed_) {
            detailed_->exitParameters(std::move(parameters));
        }
    }

private:
    std::optional<InnerTrace> plain_;
    std::optional<ParameterTrace> detailed_;
};

// The broker writes into `status`, so a failure here reaches the caller's status record.
std::string nameSpaceOf(const CMPIObjectPath* path, CMPIStatus* status)
{
    return textOf(path->ft->getNameSpace(path, status));
}

// The component instances of one listed class, read by up-call with a status record of their own:
// a class the broker cannot enumerate (no provider installed, say) is traced and skipped and
// leaves the request's status alone. Null for such a class.
CMPIEnumeration* readClass(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                           const ComponentClassEntry& row, const TraceScope& trace, int failedLine)
{
    // The up-call's own status record, which keeps a class that cannot be read from turning the
    // whole request into a failure.
    CMPIStatus upCall{CMPI_RC_OK, nullptr};
    CMPIEnumeration* components = nullptr;
    CMPIObjectPath* classPath =
        broker->eft->newObjectPath(broker, library.upCallNamespace, row.className.c_str(), &upCall);
    // Enumerates only if the class path was made. Otherwise `components` stays null and the
    // failure branch below runs even when the status is OK.
    if (isUsable(classPath)) {
        components = broker->bft->enumerateInstances(broker, context, classPath, nullptr, &upCall);
    }
    if (!statusIsOk(&upCall) || !isUsable(components)) {
        // The failure trace names the class and the broker's message text, if any.
        trace.message(failedLine, "Class " + row.className + " could not be read (" + textOf(upCall.msg) + ")",
                      TraceLevelFailure);
        return nullptr;
    }
    return components;
}

// The text of a component instance's object path; false when it was not obtained.
bool pathTextOf(const CMPIInstance* component, CMPIStatus* status, std::string& text)
{
    const CMPIObjectPath* path = component->ft->getObjectPath(component, status);
    if (!statusIsOk(status) || !isUsable(path)) {
        return false;
    }
    const CMPIString* pathText = path->ft->toString(path, status);
    // A broker may give no text (or none it can read): then there is none to carry.
    const char* chars =
        statusIsOk(status) && isUsable(pathText) ? pathText->ft->getCharPtr(pathText, nullptr) : nullptr;
    if (chars == nullptr) {
        return false;
    }
    text = chars;
    return true;
}

// A string property of a component; false when it is missing, null or not a text.
bool readText(const CMPIInstance* component, const char* name, std::string& text, bool& readable)
{
    // The property lookup's own status record, so a missing property never alters the caller's
    // status.
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIData data = component->ft->getProperty(component, name, &status);
    if (!statusIsOk(&status) || (data.state & CMPI_nullValue) != 0) {
        return false;
    }
    // `readable` is reset only once the property is found and not null. On a false return it keeps
    // the caller's value.
    readable = false;
    if (data.type == CMPI_string && isUsable(data.value.string)) {
        CMPIStatus textStatus{CMPI_RC_OK, nullptr};
        const char* chars = data.value.string->ft->getCharPtr(data.value.string, &textStatus);
        if (statusIsOk(&textStatus) && chars != nullptr) {
            text = chars;
            readable = true;
        }
    } else if (data.type == CMPI_chars && data.value.chars != nullptr) {
        text = data.value.chars;
        readable = true;
    }
    return true;
}

// The health path that enumerate instance names hands for a component; null when the broker made
// none. A component whose path has no text (the broker gave none) still gets its health path,
// with the EventID "@".
CMPIObjectPath* makeHealthPath(const HealthLibrary& library, const CMPIBroker* broker, const CMPIObjectPath* ref,
                               const CMPIInstance* component, const std::string& systemName, CMPIStatus* status)
{
    // The namespace is read from `ref` with the caller's status, so a broker error there is
    // reported to the request even though the path may still be made.
    std::string const ns = nameSpaceOf(ref, status);
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, ns.c_str(), library.servedClass, status);
    if (!isUsable(path)) {
        return nullptr;
    }
    std::string text;
    CMPIStatus textStatus{CMPI_RC_OK, nullptr};
    // The result is ignored: on failure `text` stays empty and the EventID becomes just "@".
    pathTextOf(component, &textStatus, text);
    const HealthProperties& served = library.properties;
    // The namespace is set again from `ref`, and the host name from the system name read once by
    // the caller.
    path->ft->setNameSpace(path, nameSpaceOf(ref, status).c_str());
    path->ft->setHostname(path, systemName.c_str());
    addKey(path, served.ProviderName, library.providerName);
    addKey(path, served.EventID, "@" + text);
    addKey(path, served.SystemCreationClassName, kSystemCreationClassNameKey);
    addKey(path, served.SystemName, systemName);
    return path;
}

// For example, an exception whose what() is "x" yields a failed status with the message "Building
// the health objects failed: x".
CMPIStatus buildFailure(const CMPIBroker* broker, const std::string& reason)
{
    std::string const text = kBuildFailedText + reason;
    return statusWithMessage(broker, CMPI_RC_ERR_FAILED, text.c_str());
}

} // namespace

// The list is filled only while empty, so `rows` is ignored on later calls. If `rows` is empty,
// the list stays empty and the assignment repeats on each call. The copy is made inside the lock,
// before the lock is released.
std::vector<ComponentClassEntry> copyClassList(Mutex& mutex, std::vector<ComponentClassEntry>& list,
                                               std::initializer_list<ComponentClassEntry> rows)
{
    MutexLock lock(mutex);
    if (list.empty()) {
        list.assign(rows.begin(), rows.end());
    }
    return list;
}

// Linear search of kSeverities: "Degraded" gives 3, "Stopped" gives 3 only with `withStopped`, and
// an unknown or empty text gives 0.
std::uint16_t severityOf(const std::string& status, bool withStopped)
{
    for (const SeverityRow& row : kSeverities) {
        if ((withStopped || !row.withStoppedOnly) && status == row.status) {
            return row.severity;
        }
    }
    return 0;
}

bool buildHealthPaths(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                      const CMPIObjectPath* ref, std::vector<CMPIObjectPath*>& paths, CMPIStatus* status,
                      std::string& failure)
{
    // The trace is made before the try block, so its EXITING trace is also emitted when an
    // exception ends the build. The lambda runs only inside the constructor, so capturing by
    // reference is enough.
    BuilderTrace trace(library, library.names.paths, kPathLines, [&](Parameters& p) {
        p(" broker=", broker)(" context=", context)(" ref=", ref)(" objectPaths=", &paths)(" status=", status);
    });
    TraceScope& scope = trace.scope();
    try {
        const std::vector<ComponentClassEntry> classes = library.componentClasses();
        // Logs the number of listed classes at the library's fixed size line.
        traceVariable(library.logComponent, library.names.paths, library.file, kPathLines.size, "size",
                      static_cast<int>(classes.size()));
        // The system name is read once and used as host name and SystemName of every path.
        std::string const systemName = getSystemName();
        for (const ComponentClassEntry& row : classes) {
            // An unreadable class has already been traced by readClass and is skipped. The other
            // classes are still read.
            CMPIEnumeration* components = readClass(library, broker, context, row, scope, kPathLines.upCallFailed);
            if (components == nullptr) {
                continue;
            }
            scope.message(kPathLines.upCallSucceeded, kUpCallSucceededText);
            while (components->ft->hasNext(components, nullptr)) {
                // Elements that do not hold a usable instance are skipped.
                const CMPIInstance* component = upCallInstance(components->ft->getNext(components, nullptr));
                if (component == nullptr) {
                    continue;
                }
                // A component whose path the broker could not make is skipped. Any error the
                // broker reported stays in the request's status.
                CMPIObjectPath* path = makeHealthPath(library, broker, ref, component, systemName, status);
                if (path == nullptr) {
                    continue;
                }
                paths.push_back(path);
                scope.message(kPathLines.pathSent, kPathSentText);
            }
        }
    } catch (const std::exception& e) {
        // The reason goes to the request's status and log, never to the console.
        failure = e.what();
        // Paths appended before the exception remain in `paths`. The exit trace moves to the
        // failure line.
        scope.exitAt(kPathLines.failedExit);
        return false;
    }
    return true;
}

// Fills only the fields every health instance shares; mapHealthInstance adds the component's own
// properties later.
CMPIInstance* makeHealthInstance(const HealthLibrary& library, const CMPIBroker* broker, const CMPIObjectPath* ref,
                                 const char** properties, bool isObjPath, CMPIStatus* status)
{
    BuilderTrace trace(library, library.names.make, kMakeLines, [&](Parameters& p) {
        p(" broker=", broker)(" ref=", ref)(" properties=", properties)
            .flag(" isObjPath=", isObjPath)(" status=", status);
    });
    TraceScope& scope = trace.scope();
    // With no property list, UniqueSystemId is set unless only a path was requested. With a list,
    // it is set only when the list names it.
    const bool uidRequested =
        properties == nullptr ? !isObjPath : propertyRequested(properties, library.properties.UniqueSystemId.name);
    // The path's own status is ignored, but nameSpaceOf writes to the request's status. A failure
    // there is what makes buildHealthInstances stop.
    CMPIObjectPath* path =
        broker->eft->newObjectPath(broker, nameSpaceOf(ref, status).c_str(), library.servedClass, nullptr);
    if (!isUsable(path)) {
        scope.exitAt(kMakeLines.noPathExit);
        return nullptr;
    }
    std::string const systemName = getSystemName();
    path->ft->setNameSpace(path, nameSpaceOf(ref, status).c_str());
    path->ft->setHostname(path, systemName.c_str());
    CMPIInstance* instance = broker->eft->newInstance(broker, path, nullptr);
    if (!isUsable(instance)) {
        scope.exitAt(kMakeLines.noInstanceExit);
        return nullptr;
    }
    const HealthProperties& served = library.properties;
    setProperty(instance, served.ProviderName, library.providerName);
    setProperty(instance, served.SystemCreationClassName, kSystemCreationClassNameValue);
    setProperty(instance, served.SystemName, systemName);
    // The date is made with the request's status. If that fails, EventTime is left unset and the
    // non-OK status makes buildHealthInstances stop after this call.
    CMPIDateTime* now = broker->eft->newDateTime(broker, status);
    if (statusIsOk(status) && isUsable(now)) {
        setProperty(instance, served.EventTime, now);
    }
    if (uidRequested) {
        setProperty(instance, served.UniqueSystemId, make_string(Product::getUid()));
    }
    return instance;
}

// Every return path returns true. Components it cannot read, or properties they lack, only leave
// health properties unset.
bool mapHealthInstance(const HealthLibrary& library, CMPIData data, CMPIInstance* in, CMPIStatus* status, bool isSensor)
{
    BuilderTrace trace(library, library.names.map, kMapLines, [&](Parameters& p) {
        p(" data=", &data)(" in=", in)(" status=", status).flag(" isSensor=", isSensor);
    });
    // A data value that holds no instance leaves `in` untouched.
    const CMPIInstance* component = upCallInstance(data);
    if (component == nullptr) {
        return true;
    }
    const HealthProperties& served = library.properties;
    // The component's own properties are read with records of their own: what a component does not
    // offer leaves its health property unset and is no failure of the request.
    std::string pathText;
    CMPIStatus pathStatus{CMPI_RC_OK, nullptr};
    // AlertingManagedElement and EventID ("@" plus the path text, as in makeHealthPath) are set
    // only when the component's path text was obtained.
    if (pathTextOf(component, &pathStatus, pathText)) {
        setProperty(in, served.AlertingManagedElement, pathText);
        setProperty(in, served.EventID, "@" + pathText);
    }
    if (isSensor) {
        std::string elementName;
        bool readable = false;
        // ElementName is set only for sensor components whose ElementName is a readable text.
        if (readText(component, kElementNameProperty, elementName, readable) && readable) {
            setProperty(in, library.ElementName, elementName);
        }
    }
    std::string statusText;
    bool readable = false;
    // A missing or null Status leaves severity, Description, Status and the indication class
    // unset.
    if (!readText(component, kStatusProperty, statusText, readable)) {
        return true;
    }
    if (library.traceStatusText) {
        traceVariable(library.logComponent, library.names.map, library.file, kMapLines.statusText, "propertyVar",
                      statusText);
    }
    // A Status that exists but is not readable text gets severity 0, the "no status" description,
    // and an empty Status.
    std::uint16_t const severity = readable ? severityOf(statusText, library.withStopped) : 0;
    setProperty(in, served.PerceivedSeverity, severity);
    setProperty(in, served.Description,
                readable ? "Component reports " + statusText : std::string("Component reports no status"));
    setProperty(in, served.Status, statusText);
    // The library's callback decides from the component's class name and the severity whether to
    // set an IndicationClassName, and which one.
    if (library.indicationClassName != nullptr) {
        const CMPIObjectPath* path = component->ft->getObjectPath(component, nullptr);
        CMPIStatus classStatus{CMPI_RC_OK, nullptr};
        const CMPIString* className = isUsable(path) ? path->ft->getClassName(path, &classStatus) : nullptr;
        std::string eventClass;
        if (statusIsOk(&classStatus) && isUsable(className) &&
            library.indicationClassName(textOf(className), severity, eventClass)) {
            setProperty(in, library.IndicationClassName, eventClass);
        }
    }
    return true;
}

bool buildHealthInstances(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                          const CMPIObjectPath* ref, const char** properties, bool isObjPath,
                          std::vector<CMPIInstance*>& instances, CMPIStatus* status, std::string& failure,
                          std::vector<CMPIObjectPath*>* names)
{
    // Makes the parameter-list callback for a given flag label. The inner lambda copies only the
    // label; the other values are referenced and stay valid while this function runs.
    const auto parameters = [&](const char* flagLabel) {
        return [&, flagLabel](Parameters& p) {
            p(" broker=", broker)(" context=", context)(" ref=", ref)(" properties=", properties)
                .flag(flagLabel, isObjPath)(" instances=", &instances)(" status=", status);
        };
    };
    BuilderTrace trace(library, library.names.instances, kInstanceLines, parameters(" isObjPath="));
    TraceScope& scope = trace.scope();
    try {
        // The system name is only needed for the optional name paths.
        std::string const systemName = names != nullptr ? getSystemName() : std::string();
        for (const ComponentClassEntry& row : library.componentClasses()) {
            CMPIEnumeration* components = readClass(library, broker, context, row, scope, kInstanceLines.upCallFailed);
            if (components == nullptr) {
                continue;
            }
            // Substring match on the listed class name: any row whose name contains `sensorClass`
            // is treated as a sensor.
            const bool isSensor =
                library.sensorClass != nullptr && row.className.find(library.sensorClass) != std::string::npos;
            while (components->ft->hasNext(components, nullptr)) {
                const CMPIData element = components->ft->getNext(components, nullptr);
                const CMPIInstance* component = upCallInstance(element);
                if (component == nullptr) {
                    continue;
                }
                CMPIInstance* instance = makeHealthInstance(library, broker, ref, properties, isObjPath, status);
                // A non-OK status from makeHealthInstance ends the whole build with true. The
                // instance just made is not appended, and those collected earlier are kept.
                if (!statusIsOk(status)) {
                    // The broker could not make what every instance needs: no use going on.
                    scope.exitAt(kInstanceLines.stoppedExit);
                    return true;
                }
                if (!isUsable(instance)) {
                    continue;
                }
                // The return value is ignored; the three properties below are set on every
                // appended instance.
                mapHealthInstance(library, element, instance, status, isSensor);
                // AlertType comes from the class list row; ProbableCause and Trending are fixed at
                // 1.
                setProperty(instance, library.properties.AlertType, row.alertType);
                setProperty(instance, library.properties.ProbableCause, 1);
                setProperty(instance, library.properties.Trending, 1);
                instances.push_back(instance);
                if (names != nullptr) {
                    // Made with a status record of its own: the request's stays the instances'.
                    CMPIStatus nameStatus{CMPI_RC_OK, nullptr};
                    // A null path is appended as well, so `names[i]` always belongs to
                    // `instances[i]`. serveBuiltInstances depends on that pairing.
                    names->push_back(makeHealthPath(library, broker, ref, component, systemName, &nameStatus));
                }
            }
        }
    } catch (const std::exception& e) {
        // The reason goes to the request's status and log, never to the console.
        failure = e.what();
        // On a detailed trace, the exit parameter list is rebuilt with the label " isobjPath=", so
        // the exit text differs from the entry text in that label's case.
        if (trace.detailed()) {
            Parameters p;
            parameters(" isobjPath=")(p);
            trace.exitParameters(p.str());
        }
        scope.exitAt(kInstanceLines.failedExit);
        return false;
    }
    return true;
}

// The request's status starts OK. Errors the broker reports while paths are made remain in the
// returned status even when the paths are returned.
CMPIStatus serveInstanceNames(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                              const CMPIResult* result, const CMPIObjectPath* ref, bool renameSpace,
                              const NamesTrace* trace)
{
    CMPIStatus status{CMPI_RC_OK, nullptr};
    std::vector<CMPIObjectPath*> paths;
    std::string reason;
    if (!buildHealthPaths(library, broker, context, ref, paths, &status, reason)) {
        if (trace != nullptr) {
            // The caller's failure message and exit line are logged before the failed status is
            // returned; no paths are handed over in that case.
            trace->scope.message(trace->failedLine, trace->failedText, TraceLevelFailure);
            trace->scope.exitAt(trace->failedExit);
        }
        return buildFailure(broker, reason);
    }
    if (trace != nullptr) {
        // The path count is logged under the caller's scope, not the builder's.
        traceVariable(trace->scope.component(), trace->scope.function(), trace->scope.file(), trace->sizeLine,
                      "sizeObjePaths", static_cast<int>(paths.size()));
    }
    for (CMPIObjectPath* path : paths) {
        if (renameSpace) {
            // The namespace is read from `ref` again for each path.
            path->ft->setNameSpace(path, nameSpaceOf(ref, &status).c_str());
        }
        result->ft->returnObjectPath(result, path);
    }
    // returnDone follows the paths, including when there are none.
    result->ft->returnDone(result);
    return status;
}

namespace {

// Every health instance, or (with `matchRef`) the first that the request path names: by the
// instance's own path or by the path enumerate instance names hands for it (the two differ in
// SystemCreationClassName), handed to the result.
CMPIStatus serveBuiltInstances(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                               const CMPIResult* result, const CMPIObjectPath* ref, const char** properties,
                               bool matchRef)
{
    // Instances are always built as full instances (isObjPath false). The name paths are collected
    // only for the single-instance request.
    CMPIStatus status{CMPI_RC_OK, nullptr};
    std::vector<CMPIInstance*> instances;
    std::vector<CMPIObjectPath*> names;
    std::string reason;
    if (!buildHealthInstances(library, broker, context, ref, properties, false, instances, &status, reason,
                              matchRef ? &names : nullptr)) {
        return buildFailure(broker, reason);
    }
    for (size_t i = 0; i < instances.size(); ++i) {
        CMPIInstance* instance = instances[i];
        if (!matchRef) {
            result->ft->returnInstance(result, instance);
            continue;
        }
        // Each instance's own path carries SystemCreationClassName "CIM_System", while `names[i]`
        // carries the key used for enumerated names. A request path of either kind can therefore
        // match.
        const CMPIObjectPath* path = isUsable(instance) ? instance->ft->getObjectPath(instance, &status) : nullptr;
        const CMPIObjectPath* name = names[i];
        if ((isUsable(path) && isObjPathsEqual(ref, path, false)) ||
            (isUsable(name) && isObjPathsEqual(ref, name, false))) {
            result->ft->returnInstance(result, instance);
            // Only the first match is returned. With no match, only returnDone follows and the
            // status is returned unchanged.
            break;
        }
    }
    result->ft->returnDone(result);
    return status;
}

} // namespace

// Every built instance goes to the result, in build order.
CMPIStatus serveInstances(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                          const CMPIResult* result, const CMPIObjectPath* ref, const char** properties)
{
    return serveBuiltInstances(library, broker, context, result, ref, properties, false);
}

// Returns only the first built instance that the request path names, or none.
CMPIStatus serveInstance(const HealthLibrary& library, const CMPIBroker* broker, const CMPIContext* context,
                         const CMPIResult* result, const CMPIObjectPath* ref, const char** properties)
{
    return serveBuiltInstances(library, broker, context, result, ref, properties, true);
}

} // namespace HealthCore
} // namespace RQ
