// The instance and method interfaces of CompositeRecordLogProvider: Windows_RecordLog,
// Windows_LogEntry, Windows_UseOfLog and Windows_LogManagesRecord, and the methods of
// Windows_RecordLog, forwarded to QvoRQ_RecordLog.
#include "RecordLogObjectFactory.h"

#include <provcommon/ProvCommon.h>
#include <providercommon/Interface.h>
#include <providercommon/Trace.h>

#include <cctype>
#include <exception>
#include <string>
#include <vector>

RQ_DEFINE_PROVIDER(CompositeRecordLogProvider)

namespace RQ {
namespace RecordLogComposite {

namespace {

constexpr char kFile[] = "RecordLogProvider";
constexpr char kCollectFailedText[] = "getAllRecordLogCMPIInstances Failed";
constexpr char kMethodFailedText[] = "Execute Method Failed";
constexpr char kForwardNamespace[] = "root/qvose";
constexpr char kForwardClass[] = "QvoRQ_RecordLog";

bool isUsable(void const* object)
{
    return object != nullptr && *static_cast<void* const*>(object) != nullptr;
}

std::string text(CMPIString const* string)
{
    char const* chars = isUsable(string) ? string->ft->getCharPtr(string, nullptr) : nullptr;
    return chars != nullptr ? chars : "";
}

std::string classNameOf(CMPIObjectPath const* path)
{
    return text(path->ft->getClassName(path, nullptr));
}

bool isRecordLogClass(std::string const& className)
{
    static char const name[] = "windows_recordlog";
    if (className.size() != sizeof name - 1) {
        return false;
    }
    for (std::size_t i = 0; i < className.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(className[i])) != name[i]) {
            return false;
        }
    }
    return true;
}

// The fixed log lines of one interface function.
struct Lines {
    int entering;
    int className;
    int failed;
    int failedExit;
    int exiting;
};

// The collection of one request. False when it gives up: then the failure is traced, the exit
// marked and `status` is what the function returns, with no completion signalled.
bool collect(CMPIBroker const* broker, CMPIContext const* context, CMPIObjectPath const* path,
             char const** properties, char const* function, Lines const& lines,
             CompositeRecordLogObjectFactory const& factory, std::vector<CMPIInstance*>& instances,
             CMPIStatus& status)
{
    std::string const className = classNameOf(path);
    traceVariable(RecordLogLogComponent, function, kFile, lines.className, "classname", className);
    int collected = 1;
    std::string failure;
    try {
        collected = factory.getAllRecordLogCMPIInstances(broker, context, path, className, properties, instances,
                                                         &status);
        if (collected != 0) {
            failure = "Class " + className + " is not served by " + RecordLogTraceComponent;
        }
    } catch (std::exception const& e) {
        failure = e.what();
    } catch (...) {
        failure = kCollectFailedText;
    }
    if (failure.empty()) {
        return true;
    }
    status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, failure.c_str());
    traceMessage(RecordLogLogComponent, function, kFile, lines.failed, kCollectFailedText, TraceLevelFailure);
    markProviderExit(RecordLogLogComponent, kFile, function, lines.failedExit);
    return false;
}

} // namespace

CMPIStatus LinuxRecordLog_EnumInstances(CMPIInstanceMI*, CMPIContext const* context, CMPIResult const* result,
                                        CMPIObjectPath const* path, char const** properties)
{
    constexpr char kFunction[] = "RQ::RecordLogComposite::LinuxRecordLog_EnumInstances";
    constexpr Lines kLines{64, 72, 83, 85, 97};
    markProviderEntry(RecordLogLogComponent, kFile, kFunction, kLines.entering);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    CMPIBroker const* broker = ProviderBroker::CompositeRecordLogProvider().get();
    CompositeRecordLogObjectFactory const factory;
    std::vector<CMPIInstance*> instances;
    if (!collect(broker, context, path, properties, kFunction, kLines, factory, instances, status)) {
        return status;
    }
    for (CMPIInstance* instance : instances) {
        if (isUsable(instance)) {
            result->ft->returnInstance(result, instance);
        }
    }
    result->ft->returnDone(result);
    markProviderExit(RecordLogLogComponent, kFile, kFunction, kLines.exiting);
    return status;
}

CMPIStatus LinuxRecordLog_EnumInstanceNames(CMPIInstanceMI*, CMPIContext const* context, CMPIResult const* result,
                                            CMPIObjectPath const* path)
{
    constexpr char kFunction[] = "RQ::RecordLogComposite::LinuxRecordLog_EnumInstanceNames";
    constexpr Lines kLines{118, 126, 137, 139, 166};
    markProviderEntry(RecordLogLogComponent, kFile, kFunction, kLines.entering);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    CMPIBroker const* broker = ProviderBroker::CompositeRecordLogProvider().get();
    CompositeRecordLogObjectFactory const factory;
    std::vector<CMPIInstance*> instances;
    if (!collect(broker, context, path, nullptr, kFunction, kLines, factory, instances, status)) {
        return status;
    }
    std::string const nameSpace = text(path->ft->getNameSpace(path, nullptr));
    for (CMPIInstance* instance : instances) {
        if (!isUsable(instance)) {
            continue;
        }
        CMPIObjectPath* name = instance->ft->getObjectPath(instance, nullptr);
        if (isUsable(name)) {
            name->ft->setNameSpace(name, nameSpace.c_str());
            name->ft->setHostname(name, factory.dnsHostName().c_str());
            result->ft->returnObjectPath(result, name);
        }
    }
    result->ft->returnDone(result);
    markProviderExit(RecordLogLogComponent, kFile, kFunction, kLines.exiting);
    return status;
}

CMPIStatus LinuxRecordLog_GetInstance(CMPIInstanceMI*, CMPIContext const* context, CMPIResult const* result,
                                      CMPIObjectPath const* path, char const** properties)
{
    constexpr char kFunction[] = "RQ::RecordLogComposite::LinuxRecordLog_GetInstance";
    constexpr Lines kLines{188, 212, 223, 225, 251};
    constexpr int kKeyMissingLine = 202;
    markProviderEntry(RecordLogLogComponent, kFile, kFunction, kLines.entering);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    CMPIBroker const* broker = ProviderBroker::CompositeRecordLogProvider().get();
    if (!requestHasKeys(path)) {
        status = rejectKeylessRequest(broker, RecordLogTraceComponent, CMPI_LEV_INFO, result, [&] {
            traceMessage(RecordLogLogComponent, kFunction, kFile, kKeyMissingLine, KeyMissingText, TraceLevelFailure);
        });
        markProviderExit(RecordLogLogComponent, kFile, kFunction, kLines.exiting);
        return status;
    }
    CompositeRecordLogObjectFactory const factory;
    std::vector<CMPIInstance*> instances;
    if (!collect(broker, context, path, properties, kFunction, kLines, factory, instances, status)) {
        return status;
    }
    bool const association = CompositeRecordLogObjectFactory::isAssociationClass(classNameOf(path));
    for (CMPIInstance* instance : instances) {
        if (!isUsable(instance)) {
            continue;
        }
        CMPIObjectPath* candidate = instance->ft->getObjectPath(instance, nullptr);
        if (isUsable(candidate) && isObjPathsEqual(path, candidate, association)) {
            result->ft->returnInstance(result, instance);
            break;
        }
    }
    result->ft->returnDone(result);
    markProviderExit(RecordLogLogComponent, kFile, kFunction, kLines.exiting);
    return status;
}

CMPIStatus LinuxRecordLog_InvokeMethod(CMPIMethodMI*, CMPIContext const* context, CMPIResult const* result,
                                       CMPIObjectPath const* path, char const* method, CMPIArgs const* in,
                                       CMPIArgs* out)
{
    constexpr char kFunction[] = "RQ::RecordLogComposite::LinuxRecordLog_InvokeMethod";
    constexpr int kEnteringLine = 270;
    constexpr int kExitingLine = 318;
    markProviderEntry(RecordLogLogComponent, kFile, kFunction, kEnteringLine);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    CMPIBroker const* broker = ProviderBroker::CompositeRecordLogProvider().get();
    CMPIData returned{};
    returned.type = CMPI_null;
    returned.state = CMPI_nullValue;
    if (isRecordLogClass(classNameOf(path))) {
        CMPIObjectPath* forward = broker->eft->newObjectPath(broker, kForwardNamespace, kForwardClass, &status);
        if (isUsable(forward)) {
            CMPIData const key = path->ft->getKey(path, "InstanceID", nullptr);
            if ((key.state & CMPI_nullValue) == 0 && key.type == CMPI_string && isUsable(key.value.string)) {
                forward->ft->addKey(forward, "InstanceID", &key.value, CMPI_string);
            }
            returned = broker->bft->invokeMethod(broker, context, forward, method, in, out, &status);
        }
        if (status.rc != CMPI_RC_OK) {
            status = statusWithMessage(broker, CMPI_RC_ERR_FAILED, kMethodFailedText);
        } else if (isUsable(forward)) {
            forward->ft->release(forward);
        }
    }
    if (status.rc == CMPI_RC_OK && (returned.state & CMPI_nullValue) == 0 && returned.type != CMPI_null) {
        // The forwarded method's own return value.
        result->ft->returnData(result, &returned.value, returned.type);
    } else {
        CMPIValue code;
        code.uint32 = static_cast<CMPIUint32>(status.rc);
        result->ft->returnData(result, &code, CMPI_uint32);
    }
    result->ft->returnDone(result);
    markProviderExit(RecordLogLogComponent, kFile, kFunction, kExitingLine);
    return status;
}

} // namespace RecordLogComposite
} // namespace RQ

RQ_READ_ONLY_INSTANCE_MI(CompositeRecordLogProvider, RQ::RecordLogComposite::LinuxRecordLog_EnumInstanceNames,
                         RQ::RecordLogComposite::LinuxRecordLog_EnumInstances,
                         RQ::RecordLogComposite::LinuxRecordLog_GetInstance)
RQ_METHOD_MI(CompositeRecordLogProvider, Provider_Cleanup, RQ::RecordLogComposite::LinuxRecordLog_InvokeMethod)
