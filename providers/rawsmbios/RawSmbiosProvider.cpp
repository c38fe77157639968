// The instance interface of RawSmBiosProvider: enumerate instances, enumerate instance names and
// get instance of QvoLMR_RawSMBIOSTable.
#include "RawSmbiosObjectFactory.h"

#include <provcommon/ProvCommon.h>
#include <providercommon/Interface.h>
#include <providercommon/Trace.h>

#include <string>
#include <vector>

RQ_DEFINE_PROVIDER(RawSmBiosProvider)

namespace RQ {
namespace RawSmbiosComposite {

namespace {

constexpr char kFile[] = "RawSmbiosProvider";
constexpr char kBuildFailedText[] = "getAllCompositeRawSmbiosCMPIInstances Failed";
constexpr char kWalkFailedText[] = "Reading the SMBIOS table nodes failed: ";

bool isUsable(void const* object)
{
    return object != nullptr && *static_cast<void* const*>(object) != nullptr;
}

std::string text(CMPIString const* string)
{
    char const* chars = string != nullptr ? string->ft->getCharPtr(string, nullptr) : nullptr;
    return chars != nullptr ? chars : "";
}

std::string classNameOf(CMPIObjectPath const* path)
{
    return text(path->ft->getClassName(path, nullptr));
}

// Where an interface function gives up: the MESSAGE (level 6000), the exit trace, no completion.
CMPIStatus giveUp(CMPIStatus status, char const* function, std::string const& message, int messageLine,
                  int exitLine)
{
    traceMessage(RawSmbiosLogComponent, function, kFile, messageLine, message, TraceLevelFailure);
    markProviderExit(RawSmbiosLogComponent, kFile, function, exitLine);
    return status;
}

// A walk that ended with an exception serves nothing: status 1 with the reason.
CMPIStatus walkFailure(CMPIBroker const* broker, RawSmbiosObjectFactory const& factory, char const* function,
                       int messageLine, int exitLine)
{
    std::string const message = kWalkFailedText + factory.failureText();
    return giveUp(statusWithMessage(broker, CMPI_RC_ERR_FAILED, message.c_str()), function, message,
                  messageLine, exitLine);
}

// The first key of a request path as a 16-bit unsigned number; false for a key that is no number.
bool firstKeyAsHandle(CMPIObjectPath const* path, std::uint16_t& handle)
{
    CMPIData const key = path->ft->getKeyAt(path, 0, nullptr, nullptr);
    if ((key.state & CMPI_nullValue) != 0) {
        return false;
    }
    switch (key.type) {
    case CMPI_uint8: handle = key.value.uint8; return true;
    case CMPI_uint16: handle = key.value.uint16; return true;
    case CMPI_uint32: handle = static_cast<std::uint16_t>(key.value.uint32); return true;
    case CMPI_uint64: handle = static_cast<std::uint16_t>(key.value.uint64); return true;
    case CMPI_sint8: handle = static_cast<std::uint16_t>(key.value.sint8); return true;
    case CMPI_sint16: handle = static_cast<std::uint16_t>(key.value.sint16); return true;
    case CMPI_sint32: handle = static_cast<std::uint16_t>(key.value.sint32); return true;
    case CMPI_sint64: handle = static_cast<std::uint16_t>(key.value.sint64); return true;
    default: return false;
    }
}

} // namespace

CMPIStatus CompositeRawSmbios_EnumInstances(CMPIInstanceMI*, CMPIContext const*, CMPIResult const* result,
                                            CMPIObjectPath const* path, char const** properties)
{
    constexpr char kFunction[] = "RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstances";
    markProviderEntry(RawSmbiosLogComponent, kFile, kFunction, 72);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    CMPIBroker const* broker = ProviderBroker::RawSmBiosProvider().get();
    std::string const className = classNameOf(path);
    traceVariable(RawSmbiosLogComponent, kFunction, kFile, 80, "classname", className);
    RawSmbiosObjectFactory factory(className.c_str());
    if (factory.walkFailed()) {
        return walkFailure(broker, factory, kFunction, 101, 103);
    }
    std::vector<CMPIInstance*> instances;
    instances.reserve(factory.recordCount());
    if (getAllCompositeRawSmbiosCMPIInstances(broker, path, factory.records(), properties, instances, &status) != 0) {
        return giveUp(status, kFunction, kBuildFailedText, 101, 103);
    }
    for (CMPIInstance* instance : instances) {
        if (isUsable(instance)) {
            result->ft->returnInstance(result, instance);
        }
    }
    result->ft->returnDone(result);
    markProviderExit(RawSmbiosLogComponent, kFile, kFunction, 119);
    return status;
}

CMPIStatus CompositeRawSmbios_EnumInstanceNames(CMPIInstanceMI*, CMPIContext const*, CMPIResult const* result,
                                                CMPIObjectPath const* path)
{
    constexpr char kFunction[] = "RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstanceNames";
    markProviderEntry(RawSmbiosLogComponent, kFile, kFunction, 142);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    CMPIBroker const* broker = ProviderBroker::RawSmBiosProvider().get();
    std::string const className = classNameOf(path);
    traceVariable(RawSmbiosLogComponent, kFunction, kFile, 150, "classname", className);
    RawSmbiosObjectFactory factory(className.c_str());
    if (factory.walkFailed()) {
        return walkFailure(broker, factory, kFunction, 171, 173);
    }
    std::vector<CMPIInstance*> instances;
    instances.reserve(factory.recordCount());
    if (getAllCompositeRawSmbiosCMPIInstances(broker, path, factory.records(), nullptr, instances, &status) != 0) {
        return giveUp(status, kFunction, kBuildFailedText, 171, 173);
    }
    std::string const nameSpace = text(path->ft->getNameSpace(path, nullptr));
    std::string const host = getSystemName();
    for (CMPIInstance* instance : instances) {
        if (!isUsable(instance)) {
            continue;
        }
        CMPIObjectPath* name = instance->ft->getObjectPath(instance, &status);
        if (isUsable(name)) {
            name->ft->setNameSpace(name, nameSpace.c_str());
            name->ft->setHostname(name, host.c_str());
            result->ft->returnObjectPath(result, name);
        }
    }
    result->ft->returnDone(result);
    markProviderExit(RawSmbiosLogComponent, kFile, kFunction, 197);
    return status;
}

CMPIStatus CompositeRawSmbios_GetInstance(CMPIInstanceMI*, CMPIContext const*, CMPIResult const* result,
                                          CMPIObjectPath const* path, char const** properties)
{
    constexpr char kFunction[] = "RQ::RawSmbiosComposite::CompositeRawSmbios_GetInstance";
    constexpr int kExitLine = 294;
    markProviderEntry(RawSmbiosLogComponent, kFile, kFunction, 219);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    CMPIBroker const* broker = ProviderBroker::RawSmBiosProvider().get();
    if (!requestHasKeys(path)) {
        status = rejectKeylessRequest(broker, RawSmbiosTraceComponent, CMPI_LEV_INFO, result, [&] {
            traceMessage(RawSmbiosLogComponent, kFunction, kFile, 289, KeyMissingText, TraceLevelFailure);
        });
        markProviderExit(RawSmbiosLogComponent, kFile, kFunction, kExitLine);
        return status;
    }
    std::string const className = classNameOf(path);
    traceVariable(RawSmbiosLogComponent, kFunction, kFile, 229, "classname", className);
    RawSmbiosObjectFactory factory(className.c_str());
    if (factory.walkFailed()) {
        return walkFailure(broker, factory, kFunction, 250, 252);
    }
    if (factory.records().empty()) {
        // The instance builder reports that there is nothing (its entry trace, the broker trace).
        std::vector<CMPIInstance*> none;
        getAllCompositeRawSmbiosCMPIInstances(broker, path, factory.records(), properties, none, &status);
        return giveUp(status, kFunction, kBuildFailedText, 250, 252);
    }
    // The record is found by its Handle; the property list shapes only the instance handed back.
    std::uint16_t handle = 0;
    if (firstKeyAsHandle(path, handle)) {
        for (auto const& entry : factory.records()) {
            if (entry.second.getHandle() != handle) {
                continue;
            }
            CMPIInstance* instance = makeRawSmbiosInstance(broker, path, entry.second, properties, &status);
            if (isUsable(instance)) {
                result->ft->returnInstance(result, instance);
                break;
            }
        }
    }
    result->ft->returnDone(result);
    markProviderExit(RawSmbiosLogComponent, kFile, kFunction, kExitLine);
    return status;
}

} // namespace RawSmbiosComposite
} // namespace RQ

RQ_READ_ONLY_INSTANCE_MI(RawSmBiosProvider, RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstanceNames,
                         RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstances,
                         RQ::RawSmbiosComposite::CompositeRawSmbios_GetInstance)
