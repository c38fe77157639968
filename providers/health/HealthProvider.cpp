// The instance interface of HealthProvider: enumerate instance names, enumerate instances and get
// instance of QvoLMR_ComponentHealth.
#include "HealthObjectFactory.h"

#include <providercommon/Road.h>

#include <string>

RQ_DEFINE_PROVIDER(HealthProvider)

namespace RQ {
namespace HealthComposite {

namespace {

// The log component and file name written into each trace of the interface functions below.
std::string const HealthProviderLogComponent = "Corvane.HealthProvider";
constexpr char kFile[] = "HealthProvider";

// The fixed log lines of the interface functions (RQ::TraceLines) and their own traces.
struct NamesLines : TraceLines {
    int sizeObjePaths;
    int failed;
    int failedExit;
};
// Entry 64 and exit 112, then the values logged with the path count (98), with the failure text
// (80) and at the exit after a failure (82); the log tests in HealthProviderTest compare these
// numbers exactly.
constexpr NamesLines kEnumInstanceNamesLines{{64, 112}, 98, 80, 82};
constexpr TraceLines kEnumInstancesLines{134, 163};
struct GetInstanceLines : TraceLines {
    int keyMissingExit;
};
// The exit logged when a GetInstance request carries no keys (198) replaces the normal exit 247 in
// the log.
constexpr GetInstanceLines kGetInstanceLines{{185, 247}, 198};

constexpr char kPathsFailedText[] = "getAllHealthCMPIObjPaths failed";

// The broker kept for HealthProvider by ProviderBroker, read afresh by each interface call.
const CMPIBroker* broker()
{
    return ProviderBroker::HealthProvider().get();
}

} // namespace

CMPIStatus Health_EnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                    const CMPIObjectPath* ref)
{
    InterfaceTrace trace(HealthProviderLogComponent, kFile, "RQ::HealthComposite::Health_EnumInstanceNames",
                         kEnumInstanceNamesLines);
    // Gives serveInstanceNames this trace so it can log the number of paths and, on failure,
    // kPathsFailedText and the failure exit; HoxHealthProvider passes no such trace.
    HealthCore::NamesTrace const names{trace, kEnumInstanceNamesLines.sizeObjePaths, kEnumInstanceNamesLines.failed,
                                       kPathsFailedText, kEnumInstanceNamesLines.failedExit};
    return HealthCore::serveInstanceNames(healthLibrary(), broker(), context, result, ref, true, &names);
}

CMPIStatus Health_EnumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                const CMPIObjectPath* ref, const char** properties)
{
    InterfaceTrace trace(HealthProviderLogComponent, kFile, "RQ::HealthComposite::Health_EnumInstances",
                         kEnumInstancesLines);
    return HealthCore::serveInstances(healthLibrary(), broker(), context, result, ref, properties);
}

CMPIStatus Health_GetInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                              const CMPIObjectPath* ref, const char** properties)
{
    InterfaceTrace trace(HealthProviderLogComponent, kFile, "RQ::HealthComposite::Health_GetInstance",
                         kGetInstanceLines);
    // A keyless request is refused before any component class is read: the tests expect
    // CMPI_RC_ERR_FAILED, one warning trace and no up-call enumeration.
    if (!requestHasKeys(ref)) {
        const CMPIStatus status =
            rejectKeylessRequest(broker(), healthLibrary().providerName, CMPI_LEV_WARNING, result);
        // Without this call the trace would log its normal exit instead of the keyless one the
        // tests expect.
        trace.exitAt(kGetInstanceLines.keyMissingExit);
        return status;
    }
    return HealthCore::serveInstance(healthLibrary(), broker(), context, result, ref, properties);
}

} // namespace HealthComposite
} // namespace RQ

RQ_INSTANCE_MI(HealthProvider, RQ::Instance::EnumInstanceNames{RQ::HealthComposite::Health_EnumInstanceNames},
               RQ::Instance::EnumInstances{RQ::HealthComposite::Health_EnumInstances},
               RQ::Instance::GetInstance{RQ::HealthComposite::Health_GetInstance})
