/*
 * Serves the identification light class by joining upstream QvoRQ_BlueLight instances from
 * root/qvose with the lights found in the instrumentation tree. The constructor walks the tree
 * once into lights_ when the class name matches. getAllCompositeBlueLightCMPIInstances enumerates
 * the upstream class through the broker. For each upstream instance, joined keeps it only if its
 * DeviceID is in lights_, builds it with makeBlueLightInstance and copies the listed properties.
 * executeMethod walks the tree anew to set one light's alarm state, and setAlarmStateFailureText
 * turns its result codes into text.
 */
#include "BlueLightObjectFactory.h"

#include <cmpibluelight/Classes.h>
#include <instrenvelope/Instrumentation.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/ClassName.h>
#include <providercommon/Road.h>
#include <rqcommon/MapProperty.h>
#include <rqcommon/Strings.h>

#include <cstdint>
#include <exception>

namespace RQ {
namespace BlueLightComposite {

const char* const BlueLightClassName = Classes::Qvox_MgmtHwSystemIdentificationLight::ClassName;

namespace {

using Served = Classes::Qvox_MgmtHwSystemIdentificationLight;
using Upstream = Classes::QvoRQ_BlueLight;

constexpr char kFile[] = "BlueLightObjectFactory";
constexpr char kUpstreamNamespace[] = "root/qvose";
constexpr char kSystemCreationClassName[] = "QvoLMR_ComputerSystem";
constexpr std::uint16_t kUrgency = 3;
constexpr char kRequestedAlarmState[] = "RequestedAlarmState";
constexpr char kNoEnumerationText[] = "The up-call for QvoRQ_BlueLight returned no enumeration";
constexpr char kNoUpstreamPathText[] = "The path of QvoRQ_BlueLight could not be made";

// The fixed log lines of the factory's functions (RQ::TraceLines).
constexpr TraceLines kConstructorLines{53, 63};
// Adds the two MESSAGE lines logged before and after the up-call to the entry and exit lines.
struct AllInstancesLines : TraceLines {
    int beforeUpCall;
    int upCallSucceeded;
};
constexpr AllInstancesLines kAllInstancesLines{{118, 204}, 131, 146};
constexpr TraceLines kInstanceLines{237, 365};
struct ExecuteLines : TraceLines {
    int methodName;
    int exception;
};
constexpr ExecuteLines kExecuteLines{{375, 442}, 380, 437};

// A copied property of the upstream instance and the type it is copied as.
struct Copied {
    const char* name;
    DataType type;
};
// The served class's property name is used on both the upstream source and the new instance, with
// the type the copy is made as.
constexpr Copied kCopied[] = {
    {Served::Caption.name, DataTypeString},       {Served::Description.name, DataTypeString},
    {Served::Name.name, DataTypeString},          {Served::SystemName.name, DataTypeString},
    {Served::AudibleAlarm.name, DataTypeBoolean}, {Served::VisibleAlarm.name, DataTypeBoolean},
    {Served::MotionAlarm.name, DataTypeBoolean},  {Served::AlarmState.name, DataTypeUint16},
};

// The served instance of one upstream instance, or null when it names no light or the broker made
// no instance (that light is left out; the request goes on).
CMPIInstance* joined(const CMPIBroker* broker, const CMPIObjectPath* requestPath, const BlueLights& lights,
                     const CMPIData& upstream, const char** properties)
{
    // An entry that is not an instance, or is unusable, yields null, so the caller skips it and
    // the enumeration goes on.
    if (upstream.type != CMPI_instance || !isUsable(upstream.value.inst)) {
        return nullptr;
    }
    const CMPIInstance* source = upstream.value.inst;
    std::string deviceID;
    // An upstream instance whose DeviceID cannot be read as text is left out.
    if (!readText(source->ft->getProperty(source, Upstream::DeviceID.name, nullptr), deviceID)) {
        return nullptr;
    }
    // Only lights that the tree walk also found are served: an upstream DeviceID absent from
    // lights_ drops that instance.
    const auto light = lights.find(deviceID);
    if (light == lights.end()) {
        return nullptr;
    }
    // The status in made is never examined; only the returned pointer decides.
    CMPIStatus made{CMPI_RC_OK, nullptr};
    CMPIInstance* instance = makeBlueLightInstance(broker, requestPath, light->second, properties, &made);
    if (!isUsable(instance)) {
        return nullptr;
    }
    // The two key properties are set here because makeBlueLightInstance sets only
    // SystemCreationClassName and Urgency.
    setProperty(instance, Served::DeviceID, deviceID);
    setProperty(instance, Served::CreationClassName, Served::ClassName);
    // A property the upstream instance lacks (or holds as another type) is left unset.
    for (const Copied& property : kCopied) {
        // Each copy's status is ignored, so one failed copy never stops the others.
        CMPIStatus copied{CMPI_RC_OK, nullptr};
        mapProperty(upstream, instance, property.name, property.type, &copied);
    }
    return instance;
}

} // namespace

BlueLightObjectFactory::BlueLightObjectFactory(const char* className)
{
    InnerTrace trace(BlueLightLogComponent, kFile,
                     "RQ::BlueLightComposite::BlueLightObjectFactory::BlueLightObjectFactory", kConstructorLines);
    // lights_ is filled only for the served class. lightCount_ is set only when the walk returned
    // 0, meaning at least one light was read without an exception. A walk that failed part way
    // still leaves its partial entries in lights_ for joining.
    if (sameClassName(className, Served::ClassName) && getBlueLightInstances(lights_) == 0) {
        lightCount_ = static_cast<unsigned>(lights_.size());
    }
}

int BlueLightObjectFactory::getAllCompositeBlueLightCMPIInstances(const CMPIBroker* broker, const CMPIContext* context,
                                                                  const CMPIObjectPath* requestPath,
                                                                  const char* className, const char** properties,
                                                                  std::vector<CMPIInstance*>& instances,
                                                                  CMPIStatus* status) const
{
    InnerTrace trace(BlueLightLogComponent, kFile,
                     "RQ::BlueLightComposite::BlueLightObjectFactory::getAllCompositeBlueLightCMPIInstances",
                     kAllInstancesLines);
    // Another class gets return code 1 and no instances, with a broker warning.
    if (!sameClassName(className, Served::ClassName)) {
        brokerTrace(broker, CMPI_LEV_WARNING, BlueLightTraceComponent, "***No instance found***");
        trace.leaveUntraced();
        return 1;
    }
    trace.message(kAllInstancesLines.beforeUpCall, "Before CB call to CLASS_QVORQ_BlueLight");
    // The up-call path uses the upstream namespace, not the request's, and status receives the
    // broker's outcome.
    CMPIObjectPath* upstreamPath = broker->eft->newObjectPath(broker, kUpstreamNamespace, Upstream::ClassName, status);
    if (!isUsable(upstreamPath)) {
        // No path and no reason from the broker is still a failure, not an empty answer.
        if (statusIsOk(status)) {
            *status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, kNoUpstreamPathText);
        }
        // Every failure returns 0; the caller learns of it through status, not through the return
        // code.
        return 0;
    }
    CMPIEnumeration* upstream = broker->bft->enumerateInstances(broker, context, upstreamPath, nullptr, status);
    // An error from enumerateInstances is passed on unchanged in status.
    if (!statusIsOk(status)) {
        return 0;
    }
    if (!isUsable(upstream)) {
        // A broker that reports success without an enumeration: a failure, not an empty answer.
        *status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, kNoEnumerationText);
        return 0;
    }
    trace.message(kAllInstancesLines.upCallSucceeded, "CB call to CLASS_QVORQ_BlueLight Success");
    // Entries that do not join are skipped silently, so the answer can be empty while status stays
    // OK.
    while (upstream->ft->hasNext(upstream, nullptr)) {
        CMPIInstance* instance =
            joined(broker, requestPath, lights_, upstream->ft->getNext(upstream, nullptr), properties);
        if (instance != nullptr) {
            instances.push_back(instance);
            brokerTrace(broker, CMPI_LEV_INFO, BlueLightTraceComponent, "***Returning One BlueLight instance***");
        }
    }
    return 0;
}

CMPIInstance* makeBlueLightInstance(const CMPIBroker* broker, const CMPIObjectPath* requestPath, const BlueLightInfo&,
                                    const char** properties, CMPIStatus* status)
{
    InnerTrace trace(BlueLightLogComponent, kFile, "RQ::BlueLightComposite::makeBlueLightInstance", kInstanceLines);
    // The instance's path uses the request's namespace, which is set again after the path is made,
    // and the system name as its host.
    std::string const nameSpace = textOf(requestPath->ft->getNameSpace(requestPath, nullptr));
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, nameSpace.c_str(), Served::ClassName, status);
    if (!isUsable(path)) {
        return nullptr;
    }
    path->ft->setNameSpace(path, nameSpace.c_str());
    path->ft->setHostname(path, getSystemName().c_str());
    CMPIInstance* instance = broker->eft->newInstance(broker, path, status);
    if (!isUsable(instance)) {
        // The unusable instance is returned as it is, with the broker's status, and the isUsable
        // check in joined drops it.
        return instance;
    }
    // Without a property list every property is served; a server may take a null list badly.
    if (properties != nullptr) {
        // The null-terminated key list keeps these four key properties whatever the filter names.
        const char* keys[] = {Served::SystemCreationClassName.name, Served::SystemName.name,
                              Served::CreationClassName.name, Served::DeviceID.name, nullptr};
        instance->ft->setPropertyFilter(instance, properties, keys);
    }
    setProperty(instance, Served::SystemCreationClassName, kSystemCreationClassName);
    setProperty(instance, Served::Urgency, kUrgency);
    return instance;
}

int executeMethod(std::string deviceID, const char* methodName, const CMPIArgs* in, CMPIArgs*)
{
    InnerTrace trace(BlueLightLogComponent, kFile, "RQ::BlueLightComposite::executeMethod", kExecuteLines);
    // A null methodName is logged as empty text.
    traceVariable(trace.component(), trace.function(), trace.file(), kExecuteLines.methodName, "methodName",
                  methodName != nullptr ? methodName : "");
    try {
        // The requested state is the first argument, RequestedAlarmState as a uint16; without it
        // nothing is written.
        if (in == nullptr || in->ft->getArgCount(in, nullptr) == 0) {
            trace.leaveUntraced();
            return NoRequestedState;
        }
        CMPIString* name = nullptr;
        const CMPIData first = in->ft->getArgAt(in, 0, &name, nullptr);
        // Only argument 0 is checked; any further arguments are ignored.
        if (!textEqual(textOf(name).c_str(), kRequestedAlarmState)) {
            trace.leaveUntraced();
            return NotRequestedAlarmState;
        }
        // A uint16 flagged as null or bad counts as missing.
        if (first.type != CMPI_uint16 || (first.state & (CMPI_nullValue | CMPI_badValue)) != 0) {
            trace.leaveUntraced();
            return NoRequestedState;
        }
        const unsigned requested = first.value.uint16;
        Instrumentation cursor;
        cursor.selectNode(NodeLexicon::BlueLight);
        // An empty walk gives NoLightRead, which differs from NoLightWithDeviceID: there, lights
        // exist but none matches.
        if (!cursor) {
            return NoLightRead;
        }
        for (; cursor; ++cursor) {
            // The tree is walked again on every call instead of using a stored map, and the first
            // light whose deviceIdOf text equals deviceID is the one written.
            if (textEqual(deviceIdOf(cursor).c_str(), deviceID.c_str())) {
                // The boolean from setProperty chooses between AlarmStateWritten and
                // AlarmStateRefused.
                return cursor.setProperty(NodeLexicon::AlarmState, requested) ? AlarmStateWritten : AlarmStateRefused;
            }
        }
        return NoLightWithDeviceID;
    } catch (const std::exception& e) {
        trace.message(kExecuteLines.exception, e.what(), TraceLevelFailure);
        trace.leaveUntraced();
        return NoLightRead;
    }
}

const char* setAlarmStateFailureText(int result)
{
    // Maps executeMethod's failure codes to text; any other value, AlarmStateWritten included,
    // gets the generic text.
    switch (result) {
    case NoLightRead: return "No identification light could be read";
    case NoLightWithDeviceID: return "No identification light has this DeviceID";
    case AlarmStateRefused: return "The identification light did not take the alarm state";
    case NotRequestedAlarmState: return "The argument is not RequestedAlarmState";
    case NoRequestedState: return "RequestedAlarmState is missing or not a uint16";
    default: return "SetAlarmState failed";
    }
}

} // namespace BlueLightComposite
} // namespace RQ
