// The instance and method interfaces of CompositeRecordLogProvider: Windows_RecordLog,
// Windows_LogEntry, Windows_UseOfLog and Windows_LogManagesRecord, and the methods of
// Windows_RecordLog, forwarded to QvoRQ_RecordLog.
#include "RecordLogObjectFactory.h"

#include <cmpirecordlog/Classes.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/Road.h>
#include <providercommon/Trace.h>

#include <exception>
#include <string>
#include <vector>

// Serves the Windows_ record-log classes over CMPI by building a CompositeRecordLogObjectFactory
// per request and collecting every instance of the requested class through it. Each instance
// function then returns those instances, their names, or the one whose path matches the request,
// and signals completion. Each interface function opens an InterfaceTrace with its own fixed trace
// positions, and the shared collect helper traces the class name and, on failure, the failure and
// an early exit. InvokeMethod acts only for the record log class: it rebuilds the path as a
// QvoRQ_RecordLog path in root/qvose carrying the InstanceID key and calls the broker with it. The
// macros at the end register the three instance functions and the method function under the
// provider's name.
RQ_DEFINE_PROVIDER(CompositeRecordLogProvider)

namespace RQ {
namespace RecordLogComposite {

namespace {

// File name given to every trace of these functions; the provider tests expect it as the file of
// each provider event.
constexpr char kFile[] = "RecordLogProvider";
// Traced at the failure position on every failed collection, and also the client's message when
// the factory throws something that is no std::exception.
constexpr char kCollectFailedText[] = "getAllRecordLogCMPIInstances Failed";
// Replaces whatever message the broker gave for a failed forward, so the client always sees this
// text.
constexpr char kMethodFailedText[] = "Execute Method Failed";
// Namespace of the upstream record log class; the forwarded path carries only the InstanceID key.
constexpr char kForwardNamespace[] = "root/qvose";

// The fixed log lines of the interface functions (RQ::RequestLines); they give up when the
// collection fails.
constexpr RequestLines kEnumInstancesLines{{64, 97}, 72, 83, 85};
constexpr RequestLines kEnumInstanceNamesLines{{118, 166}, 126, 137, 139};
// GetInstance adds the keyMissing position, traced when a request without keys is rejected before
// any collection.
constexpr GetInstanceLines kGetInstanceLines{{{188, 251}, 212, 223, 225}, 202};
// The method function has no collection, so it needs only its entry and exit positions.
constexpr TraceLines kInvokeMethodLines{270, 318};

// The collection of one request, after the VARIABLE of its class name. False when it gives up:
// then `status` is the failure (the reader's exception text, or a class not served), the failure
// is traced, the exit traced at the failure line, and no completion is signalled.
bool collect(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* path, const char** properties,
             InterfaceTrace& trace, const RequestLines& lines, const CompositeRecordLogObjectFactory& factory,
             std::vector<CMPIInstance*>& instances, CMPIStatus& status)
{
    // Traces the request's class name as a variable at lines.className (the tests see "classname"
    // with the class as requested) and hands it on to the factory.
    std::string const className = tracedClassName(trace, lines.className, path);
    std::string failure;
    try {
        // Only a nonzero return counts as a class not served; a zero return with a failed status
        // set by the factory still counts as success, so the caller completes the result and hands
        // that status back, as the up-call failure tests expect.
        if (factory.getAllRecordLogCMPIInstances(broker, context, path, className, properties, instances, &status) !=
            0) {
            failure = "Class " + className + " is not served by " + RecordLogTraceComponent;
        }
    } catch (const std::exception& e) {
        // The thrown text reaches the client, such as the reader's "Could not access Record Log"
        // when the services key has no subkeys.
        failure = e.what();
    } catch (...) {
        failure = kCollectFailedText;
    }
    // No branch above set a text, so the collection stands and `status` keeps what the factory
    // left in it.
    if (failure.empty()) {
        return true;
    }
    // A new failed status with the text, replacing any status the factory wrote.
    status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, failure.c_str());
    trace.message(lines.failed, kCollectFailedText, TraceLevelFailure);
    // Marks the exit here, so the request's trace ends at the failure exit and not at the usual
    // one; the caller returns without returnDone.
    trace.exitAt(lines.failedExit);
    return false;
}

} // namespace

// Returns every usable collected instance, then completes; on a failed collection nothing is
// returned and no completion is signalled.
CMPIStatus LinuxRecordLog_EnumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                        const CMPIObjectPath* path, const char** properties)
{
    InterfaceTrace trace(RecordLogLogComponent, kFile, "RQ::RecordLogComposite::LinuxRecordLog_EnumInstances",
                         kEnumInstancesLines);
    // Starts OK; collect may leave a factory-set failure in it, which is then returned after
    // completion.
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIBroker* broker = ProviderBroker::CompositeRecordLogProvider().get();
    const CompositeRecordLogObjectFactory factory;
    std::vector<CMPIInstance*> instances;
    if (!collect(broker, context, path, properties, trace, kEnumInstancesLines, factory, instances, status)) {
        return status;
    }
    for (CMPIInstance* instance : instances) {
        // Elements isUsable rejects are passed over, so one log whose instance cannot be built
        // leaves the others served.
        if (isUsable(instance)) {
            result->ft->returnInstance(result, instance);
        }
    }
    // Completion is signalled also when the factory left a failed status.
    result->ft->returnDone(result);
    return status;
}

// Collects full instances with no property list and returns only their names.
CMPIStatus LinuxRecordLog_EnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                            const CMPIObjectPath* path)
{
    InterfaceTrace trace(RecordLogLogComponent, kFile, "RQ::RecordLogComposite::LinuxRecordLog_EnumInstanceNames",
                         kEnumInstanceNamesLines);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIBroker* broker = ProviderBroker::CompositeRecordLogProvider().get();
    const CompositeRecordLogObjectFactory factory;
    std::vector<CMPIInstance*> instances;
    if (!collect(broker, context, path, nullptr, trace, kEnumInstanceNamesLines, factory, instances, status)) {
        return status;
    }
    // Names take the request's namespace and the factory's DNS host name as host, giving for
    // example //<host>/root/cimv2:Windows_RecordLog.InstanceID="Application@<host>".
    returnInstanceNames(result, instances, textOf(path->ft->getNameSpace(path, nullptr)), factory.dnsHostName(),
                        nullptr);
    result->ft->returnDone(result);
    return status;
}

// Collects every instance of the class and returns at most the first one whose own path equals the
// request path.
CMPIStatus LinuxRecordLog_GetInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                      const CMPIObjectPath* path, const char** properties)
{
    InterfaceTrace trace(RecordLogLogComponent, kFile, "RQ::RecordLogComposite::LinuxRecordLog_GetInstance",
                         kGetInstanceLines);
    const CMPIBroker* broker = ProviderBroker::CompositeRecordLogProvider().get();
    // The key check comes before any collection, so a key-less request never reads the event logs;
    // the lambda traces the keyMissing failure.
    if (!requestHasKeys(path)) {
        return rejectKeylessRequest(broker, RecordLogTraceComponent, CMPI_LEV_INFO, result, [&] {
            trace.message(kGetInstanceLines.keyMissing, KeyMissingText, TraceLevelFailure);
        });
    }
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CompositeRecordLogObjectFactory factory;
    std::vector<CMPIInstance*> instances;
    if (!collect(broker, context, path, properties, trace, kGetInstanceLines, factory, instances, status)) {
        return status;
    }
    // The path comparison is told whether the class is an association, whose keys are references.
    const bool association = CompositeRecordLogObjectFactory::isAssociationClass(classNameOf(path));
    for (CMPIInstance* instance : instances) {
        if (!isUsable(instance)) {
            continue;
        }
        CMPIObjectPath* candidate = instance->ft->getObjectPath(instance, nullptr);
        // Matching uses the instance's own path, so a property list leaving out the keys still
        // finds it.
        if (isUsable(candidate) && isObjPathsEqual(path, candidate, association)) {
            result->ft->returnInstance(result, instance);
            break;
        }
    }
    // A request that matches nothing still succeeds, completed and empty.
    result->ft->returnDone(result);
    return status;
}

// Forwards methods of the record log class (any case of its name) upstream; other classes get
// return value 0 with no up-call.
CMPIStatus LinuxRecordLog_InvokeMethod(CMPIMethodMI*, const CMPIContext* context, const CMPIResult* result,
                                       const CMPIObjectPath* path, const char* method, const CMPIArgs* in,
                                       CMPIArgs* out)
{
    InterfaceTrace trace(RecordLogLogComponent, kFile, "RQ::RecordLogComposite::LinuxRecordLog_InvokeMethod",
                         kInvokeMethodLines);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIBroker* broker = ProviderBroker::CompositeRecordLogProvider().get();
    // A null return value makes the status code the method's return value further down.
    CMPIData returned{};
    returned.type = CMPI_null;
    returned.state = CMPI_nullValue;
    if (CompositeRecordLogObjectFactory::isRecordLogClass(classNameOf(path))) {
        using Upstream = Classes::QvoRQ_RecordLog;
        CMPIObjectPath* forward = broker->eft->newObjectPath(broker, kForwardNamespace, Upstream::ClassName, &status);
        if (isUsable(forward)) {
            const CMPIData key = path->ft->getKey(path, Classes::Windows_RecordLog::InstanceID.name, nullptr);
            // The key as a CMPI string or as characters, as servers may pass it.
            std::string instanceID;
            // Without a readable key the path has no InstanceID, yet the method is still invoked.
            if (readText(key, instanceID)) {
                // Under the CMPI_chars convention the character pointer stands in for the
                // CMPIValue.
                forward->ft->addKey(forward, Upstream::InstanceID.name,
                                    reinterpret_cast<const CMPIValue*>(instanceID.c_str()), CMPI_chars);
            }
            // The upstream writes its out arguments straight into `out`; for example ClearLog with
            // Records 7 comes back with 1007 and a "Cleared" out argument.
            returned = broker->bft->invokeMethod(broker, context, forward, method, in, out, &status);
        } else if (status.rc == CMPI_RC_OK) {
            // No path to forward to is a failure, also when the broker gave no reason.
            status.rc = CMPI_RC_ERR_FAILED;
        }
        // Any failure, from the path or the call, becomes ERR_FAILED with the fixed text.
        if (status.rc != CMPI_RC_OK) {
            status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, kMethodFailedText);
        } else if (isUsable(forward)) {
            forward->ft->release(forward);
        }
    }
    // Only a successful call with a non-null value returns the upstream's own value.
    if (status.rc == CMPI_RC_OK && (returned.state & CMPI_nullValue) == 0 && returned.type != CMPI_null) {
        // The forwarded method's own return value.
        result->ft->returnData(result, &returned.value, returned.type);
    } else {
        CMPIValue code;
        // The status code as the return value: 0 for classes not forwarded, 1 (CMPI_RC_ERR_FAILED)
        // when the upstream refused.
        code.uint32 = static_cast<CMPIUint32>(status.rc);
        result->ft->returnData(result, &code, CMPI_uint32);
    }
    // Completion is signalled on every path of the method function.
    result->ft->returnDone(result);
    return status;
}

} // namespace RecordLogComposite
} // namespace RQ

// Registers only instance functions for all four classes, the associations included, plus the one
// method function.
RQ_INSTANCE_MI(CompositeRecordLogProvider,
               RQ::Instance::EnumInstanceNames{RQ::RecordLogComposite::LinuxRecordLog_EnumInstanceNames},
               RQ::Instance::EnumInstances{RQ::RecordLogComposite::LinuxRecordLog_EnumInstances},
               RQ::Instance::GetInstance{RQ::RecordLogComposite::LinuxRecordLog_GetInstance})
RQ_METHOD_MI(CompositeRecordLogProvider, RQ::Method::InvokeMethod{RQ::RecordLogComposite::LinuxRecordLog_InvokeMethod})
