// The instance and method interfaces of CompositeBlueLightProvider: enumerate instances, enumerate
// instance names and get instance of Qvox_MgmtHwSystemIdentificationLight, and its method
// SetAlarmState.
#include "BlueLightObjectFactory.h"

#include <cmpibluelight/Classes.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/ClassName.h>
#include <providercommon/Road.h>
#include <providercommon/Trace.h>

#include <string>
#include <vector>

// The provider name given here is the one broker() reads back through ProviderBroker, the one both
// interface tables at the end of the file are registered under, and the one the tests and
// bluelight_run load the library by.
RQ_DEFINE_PROVIDER(CompositeBlueLightProvider)

namespace RQ {
namespace BlueLightComposite {

namespace {

using Served = Classes::Qvox_MgmtHwSystemIdentificationLight;

// The file name every InterfaceTrace of this file logs with; the tests expect "BlueLightProvider"
// in each entry, variable and exit event.
constexpr char kFile[] = "BlueLightProvider";
// Status texts go back to the client verbatim, and the tests compare them exactly, so they differ
// on purpose from the trace texts logged beside them.
constexpr char kMethodNotFoundText[] = "MethodName is not present";
constexpr char kDeviceIdMissingText[] = "DeviceID key is not present";

// The fixed log lines of an instance interface function (RQ::TraceLines) and its VARIABLE of the
// class name.
struct ClassNameLines : TraceLines {
    // The log line given to the VARIABLE event that tracedClassName writes; for EnumInstances it
    // is 79, which the log test expects together with "classname".
    int className;
};
// Each pair is the entry and exit line of the log format, not a source position: the log test
// expects EnumInstances to log entry at 71 and exit at 113, so changing a number changes the
// logged format.
constexpr ClassNameLines kEnumInstancesLines{{71, 113}, 79};
constexpr ClassNameLines kEnumInstanceNamesLines{{136, 186}, 144};
constexpr ClassNameLines kGetInstanceLines{{208, 271}, 218};
// Besides entry and exit, the method interface logs its two failures at fixed lines of their own.
struct InvokeLines : TraceLines {
    int methodNotFound;
    int deviceIdMissing;
};
constexpr InvokeLines kInvokeLines{{402, 439}, 413, 432};

// The method's return value when the request names no light by its DeviceID key.
constexpr CMPIUint32 kDeviceIdMissingResult = 6;

// Fetched on each use rather than stored, so every call sees whatever broker ProviderBroker holds
// for this provider at that moment.
const CMPIBroker* broker()
{
    return ProviderBroker::CompositeBlueLightProvider().get();
}

// Every instance of a request; false for a class this provider does not serve, which returns at
// once, without completion and exit trace.
bool buildAll(InterfaceTrace& trace, const ClassNameLines& lines, const CMPIContext* context,
              const CMPIObjectPath* path, const char** properties, std::vector<CMPIInstance*>& instances,
              CMPIStatus& status)
{
    // Logs the class name first; the factory then walks the tree only when this name is the served
    // class, so a foreign class costs no walk.
    std::string const className = tracedClassName(trace, lines.className, path);
    const BlueLightObjectFactory factory(className.c_str());
    // Only a capacity hint: lightCount() is 0 after a walk ended by an exception, yet the tests
    // show such a walk still serves the lights read before it.
    instances.reserve(factory.lightCount());
    // A result of 0 means the up-call was handled, failed or not, so the caller still completes
    // and returns the status; only 1, a class not served, ends here without returnDone or an exit
    // trace, which the tests see as success with nothing and no completion.
    if (factory.getAllCompositeBlueLightCMPIInstances(broker(), context, path, className.c_str(), properties, instances,
                                                      &status) != 0) {
        trace.leaveUntraced();
        return false;
    }
    return true;
}

} // namespace

// Instances come back in the order the up-call enumerated the upstream instances, followed by a
// single returnDone.
CMPIStatus CompositeBlueLight_EnumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                            const CMPIObjectPath* path, const char** properties)
{
    InterfaceTrace trace(BlueLightLogComponent, kFile, "RQ::BlueLightComposite::CompositeBlueLight_EnumInstances",
                         kEnumInstancesLines);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    std::vector<CMPIInstance*> instances;
    // An unserved class returns the status exactly as initialized above, CMPI_RC_OK.
    if (!buildAll(trace, kEnumInstancesLines, context, path, properties, instances, status)) {
        return status;
    }
    for (CMPIInstance* instance : instances) {
        result->ft->returnInstance(result, instance);
    }
    // Reached even when the up-call failed, so a failed request is still completed once and
    // carries the up-call's error in status.
    result->ft->returnDone(result);
    return status;
}

// Full instances are built without a property filter so that each one keeps its four keys; their
// paths then become the names.
CMPIStatus CompositeBlueLight_EnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                                const CMPIObjectPath* path)
{
    InterfaceTrace trace(BlueLightLogComponent, kFile, "RQ::BlueLightComposite::CompositeBlueLight_EnumInstanceNames",
                         kEnumInstanceNamesLines);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    std::vector<CMPIInstance*> instances;
    if (!buildAll(trace, kEnumInstanceNamesLines, context, path, nullptr, instances, status)) {
        return status;
    }
    // returnInstanceNames reports into a status of its own, so the status returned is still the
    // one of the up-call.
    CMPIStatus named{CMPI_RC_OK, nullptr};
    // Names take the namespace of the request path and getSystemName() as host; the test checks
    // both on each name.
    returnInstanceNames(result, instances, textOf(path->ft->getNameSpace(path, nullptr)), getSystemName(), &named);
    result->ft->returnDone(result);
    return status;
}

// Builds every instance of the request and returns only the one whose path equals the request
// path.
CMPIStatus CompositeBlueLight_GetInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                          const CMPIObjectPath* path, const char** properties)
{
    InterfaceTrace trace(BlueLightLogComponent, kFile, "RQ::BlueLightComposite::CompositeBlueLight_GetInstance",
                         kGetInstanceLines);
    // A path without keys is refused before any walk or up-call; the test expects
    // CMPI_RC_ERR_FAILED, "At least one key should be passed" and a single completion.
    if (!requestHasKeys(path)) {
        return rejectKeylessRequest(broker(), BlueLightTraceComponent, CMPI_LEV_INFO, result);
    }
    CMPIStatus status{CMPI_RC_OK, nullptr};
    std::vector<CMPIInstance*> instances;
    // The property list is applied here, and the tests show it always keeps the four keys, so the
    // path comparison below still works when the list is empty.
    if (!buildAll(trace, kGetInstanceLines, context, path, properties, instances, status)) {
        return status;
    }
    // The instance named by the request's keys, whatever its property list leaves out.
    for (CMPIInstance* instance : instances) {
        const CMPIObjectPath* name = instance->ft->getObjectPath(instance, nullptr);
        // The first match is returned and the loop stops; with no match, only returnDone is sent
        // with an OK status, as for an upstream instance without a node or a node path that
        // differs.
        if (isUsable(name) && isObjPathsEqual(path, name, false)) {
            result->ft->returnInstance(result, instance);
            break;
        }
    }
    result->ft->returnDone(result);
    return status;
}

CMPIStatus CompositeBlueLight_InvokeMethod(CMPIMethodMI*, const CMPIContext*, const CMPIResult* result,
                                           const CMPIObjectPath* path, const char* method, const CMPIArgs* in,
                                           CMPIArgs* out)
{
    InterfaceTrace trace(BlueLightLogComponent, kFile, "RQ::BlueLightComposite::CompositeBlueLight_InvokeMethod",
                         kInvokeLines);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    // Read before the method check but used only once the method is known.
    std::string const className = classNameOf(path);
    // An exact, case-sensitive comparison: "setalarmstate" reaches the provider and ends here with
    // CMPI_RC_ERR_METHOD_NOT_FOUND and no return value.
    if (method == nullptr || std::string(method) != Served::Method_SetAlarmState) {
        status = statusWithMessage(broker(), CMPI_RC_ERR_METHOD_NOT_FOUND, kMethodNotFoundText);
        trace.message(kInvokeLines.methodNotFound, "MethodName key is not present", TraceLevelFailure);
        result->ft->returnDone(result);
        // Like an unserved class in buildAll, this early return logs no exit event.
        trace.leaveUntraced();
        return status;
    }
    // Stays 0 for a class other than the served one, so such a request succeeds and writes
    // nothing; the tests show sameClassName also accepting other letter cases of the served name.
    CMPIUint32 returned = AlarmStateWritten;
    if (sameClassName(className, Served::ClassName)) {
        std::string deviceID;
        // A missing or unreadable DeviceID key fails the call before any light is touched, with
        // return value 6.
        if (!readText(path->ft->getKey(path, Served::DeviceID.name, nullptr), deviceID)) {
            status = statusWithMessage(broker(), CMPI_RC_ERR_FAILED, kDeviceIdMissingText);
            trace.message(kInvokeLines.deviceIdMissing, "DeviceID key is not passed", TraceLevelFailure);
            returned = kDeviceIdMissingResult;
        } else {
            // A worker result of 1 to 5 becomes both the return value and the message; for
            // example, a light refusing the value gives 3 and "The identification light did not
            // take the alarm state".
            const int found = executeMethod(deviceID, method, in, out);
            if (found != AlarmStateWritten) {
                status = statusWithMessage(broker(), CMPI_RC_ERR_FAILED, setAlarmStateFailureText(found));
                returned = static_cast<CMPIUint32>(found);
            }
        }
    }
    // The return value is sent even on failure, and before returnDone, so a client sees both the
    // code and the error status.
    CMPIValue value;
    value.uint32 = returned;
    result->ft->returnData(result, &value, CMPI_uint32);
    result->ft->returnDone(result);
    return status;
}

} // namespace BlueLightComposite
} // namespace RQ

// The instance table names the three instance functions of this file; the method table pairs
// InvokeMethod with the generic Provider_NotSupported Cleanup.
RQ_INSTANCE_MI(CompositeBlueLightProvider,
               RQ::Instance::EnumInstanceNames{RQ::BlueLightComposite::CompositeBlueLight_EnumInstanceNames},
               RQ::Instance::EnumInstances{RQ::BlueLightComposite::CompositeBlueLight_EnumInstances},
               RQ::Instance::GetInstance{RQ::BlueLightComposite::CompositeBlueLight_GetInstance})
RQ_METHOD_MI(CompositeBlueLightProvider,
             RQ::Method::Cleanup{Provider_NotSupported<CMPIMethodMI, const CMPIContext*, CMPIBoolean>},
             RQ::Method::InvokeMethod{RQ::BlueLightComposite::CompositeBlueLight_InvokeMethod})
