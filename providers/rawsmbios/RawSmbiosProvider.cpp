// The instance interface of RawSmBiosProvider: enumerate instances, enumerate instance names and
// get instance of QvoLMR_RawSMBIOSTable.
#include "RawSmbiosObjectFactory.h"

#include <provcommon/ProvCommon.h>
#include <providercommon/Road.h>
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

// The fixed log lines of the interface functions (RQ::RequestLines); they give up when there is
// nothing to serve.
constexpr RequestLines kEnumInstancesLines{{72, 119}, 80, 101, 103};
constexpr RequestLines kEnumInstanceNamesLines{{142, 197}, 150, 171, 173};
constexpr GetInstanceLines kGetInstanceLines{{{219, 294}, 229, 250, 252}, 289};

// The largest Handle of an SMBIOS structure (a 16-bit field).
constexpr std::uint64_t kLargestHandle = 0xFFFF;

// Where an interface function gives up: the MESSAGE (level 6000), the exit trace at the failure
// line, no completion.
CMPIStatus giveUp(InterfaceTrace& trace, const RequestLines& lines, CMPIStatus status, const std::string& message)
{
    trace.message(lines.failed, message, TraceLevelFailure);
    trace.exitAt(lines.failedExit);
    return status;
}

// False when the walk ended with an exception: then the function has given up with status 1 and
// the reason.
bool walked(InterfaceTrace& trace, const RequestLines& lines, const RawSmbiosObjectFactory& factory, CMPIStatus& status)
{
    if (!factory.walkFailed()) {
        return true;
    }
    std::string const message = kWalkFailedText + factory.failureText();
    status = giveUp(trace, lines,
                    statusWithMessage(ProviderBroker::RawSmBiosProvider().get(), CMPI_RC_ERR_FAILED, message.c_str()),
                    message);
    return false;
}

// Every instance of a request; false when there are none (the function has given up).
bool buildAll(InterfaceTrace& trace, const RequestLines& lines, const CMPIObjectPath* path,
              const RawSmbiosObjectFactory& factory, const char** properties, std::vector<CMPIInstance*>& instances,
              CMPIStatus& status)
{
    instances.reserve(factory.recordCount());
    if (getAllCompositeRawSmbiosCMPIInstances(ProviderBroker::RawSmBiosProvider().get(), path, factory.records(),
                                              properties, instances, &status) != 0) {
        status = giveUp(trace, lines, status, kBuildFailedText);
        return false;
    }
    return true;
}

} // namespace

CMPIStatus CompositeRawSmbios_EnumInstances(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* result,
                                            const CMPIObjectPath* path, const char** properties)
{
    InterfaceTrace trace(RawSmbiosLogComponent, kFile, "RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstances",
                         kEnumInstancesLines);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    RawSmbiosObjectFactory factory(tracedClassName(trace, kEnumInstancesLines.className, path).c_str());
    std::vector<CMPIInstance*> instances;
    if (!walked(trace, kEnumInstancesLines, factory, status) ||
        !buildAll(trace, kEnumInstancesLines, path, factory, properties, instances, status)) {
        return status;
    }
    for (CMPIInstance* instance : instances) {
        if (isUsable(instance)) {
            result->ft->returnInstance(result, instance);
        }
    }
    result->ft->returnDone(result);
    return status;
}

CMPIStatus CompositeRawSmbios_EnumInstanceNames(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* result,
                                                const CMPIObjectPath* path)
{
    InterfaceTrace trace(RawSmbiosLogComponent, kFile, "RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstanceNames",
                         kEnumInstanceNamesLines);
    CMPIStatus status{CMPI_RC_OK, nullptr};
    RawSmbiosObjectFactory factory(tracedClassName(trace, kEnumInstanceNamesLines.className, path).c_str());
    std::vector<CMPIInstance*> instances;
    if (!walked(trace, kEnumInstanceNamesLines, factory, status) ||
        !buildAll(trace, kEnumInstanceNamesLines, path, factory, nullptr, instances, status)) {
        return status;
    }
    returnInstanceNames(result, instances, textOf(path->ft->getNameSpace(path, nullptr)), getSystemName(), &status);
    result->ft->returnDone(result);
    return status;
}

CMPIStatus CompositeRawSmbios_GetInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* result,
                                          const CMPIObjectPath* path, const char** properties)
{
    InterfaceTrace trace(RawSmbiosLogComponent, kFile, "RQ::RawSmbiosComposite::CompositeRawSmbios_GetInstance",
                         kGetInstanceLines);
    const CMPIBroker* broker = ProviderBroker::RawSmBiosProvider().get();
    if (!requestHasKeys(path)) {
        return rejectKeylessRequest(broker, RawSmbiosTraceComponent, CMPI_LEV_INFO, result, [&] {
            trace.message(kGetInstanceLines.keyMissing, KeyMissingText, TraceLevelFailure);
        });
    }
    CMPIStatus status{CMPI_RC_OK, nullptr};
    RawSmbiosObjectFactory factory(tracedClassName(trace, kGetInstanceLines.className, path).c_str());
    if (!walked(trace, kGetInstanceLines, factory, status)) {
        return status;
    }
    const RawSmbiosRecords& records = factory.records();
    if (records.empty()) {
        // The instance builder reports that there is nothing (its entry trace, the broker trace).
        std::vector<CMPIInstance*> none;
        buildAll(trace, kGetInstanceLines, path, factory, properties, none, status);
        return status;
    }
    // The record is found by its Handle, a key of 0 to 65535 given as a number or as decimal text;
    // any other key names no structure. The property list shapes only the instance handed back.
    std::uint64_t handle = 0;
    if (readUnsignedKey(path, 0, kLargestHandle, handle)) {
        const auto found = records.find(static_cast<unsigned>(handle));
        if (found != records.end()) {
            CMPIInstance* instance = makeRawSmbiosInstance(broker, path, found->second, properties, &status);
            if (isUsable(instance)) {
                result->ft->returnInstance(result, instance);
            }
        }
    }
    result->ft->returnDone(result);
    return status;
}

} // namespace RawSmbiosComposite
} // namespace RQ

RQ_INSTANCE_MI(RawSmBiosProvider,
               RQ::Instance::EnumInstanceNames{RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstanceNames},
               RQ::Instance::EnumInstances{RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstances},
               RQ::Instance::GetInstance{RQ::RawSmbiosComposite::CompositeRawSmbios_GetInstance})
