// The indication interface of ZarnFailoverAdapterProvider: filters of QvoLMR_ZarnFailoverAdapter
// (or of a class it derives from) are activated and deactivated, and indications enabled and
// disabled.
#include "ZarnFailoverIndication.h"

#include <providercommon/Road.h>
#include <providercommon/Trace.h>
#include <cmpizarnfailover/Classes.h>

#include <exception>
#include <string>

RQ_DEFINE_PROVIDER(ZarnFailoverAdapterProvider)

namespace RQ {
namespace ZarnFailoverAdapterComposite {

namespace {

constexpr char kFile[] = "ZarnFailoverAdapterProvider";

// The fixed log lines of the interface functions: where a step that ended with an exception is
// reported, and for the filter functions the class name and the refusal of another class.
struct StepLines : TraceLines {
    int failed;
};
struct FilterLines : StepLines {
    int className;
    int notSupported;
    int notSupportedExit;
};
constexpr StepLines kCleanupLines{{40, 45}, 43};
constexpr TraceLines kAuthorizeLines{55, 60};
constexpr TraceLines kMustPollLines{70, 75};
constexpr FilterLines kActivateLines{{{90, 118}, 112}, 95, 100, 101};
constexpr FilterLines kDeActivateLines{{{130, 152}, 148}, 134, 139, 140};
constexpr StepLines kEnableLines{{165, 170}, 168};
constexpr StepLines kDisableLines{{180, 185}, 183};

constexpr char kStepFailedText[] = "ZarnFailover step failed: ";
constexpr char kNoContextText[] = "The indication context could not be prepared";

constexpr CMPIStatus kSuccess{CMPI_RC_OK, nullptr};
constexpr CMPIStatus kNotSupported{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};

// Whether the indication class derives from the class a filter names: a management server
// subscribes to a superclass ("SELECT * FROM CIM_AlertIndication") and asks the provider of each
// subclass to serve it. The broker knows the class hierarchy.
bool derivesFrom(const CMPIObjectPath* classPath, const std::string& className)
{
    const CMPIBroker* broker = ProviderBroker::ZarnFailoverAdapterProvider().get();
    if (broker == nullptr || className.empty()) {
        return false;
    }
    std::string const nameSpace = textOf(classPath->ft->getNameSpace(classPath, nullptr));
    CMPIObjectPath* const ours =
        broker->eft->newObjectPath(broker, nameSpace.c_str(), Classes::QvoLMR_ZarnFailoverAdapter::ClassName, nullptr);
    if (!isUsable(ours)) {
        return false;
    }
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIBoolean isA = broker->eft->classPathIsA(broker, ours, className.c_str(), &status);
    return status.rc == CMPI_RC_OK && isA != 0;
}

// The class a filter names, from its class path; false (traced, the function exits) when the
// provider does not serve it: neither its own class nor one it derives from.
bool supportedClass(InterfaceTrace& trace, const FilterLines& lines, const CMPIObjectPath* classPath,
                    const char* refusal, std::uint16_t& id)
{
    std::string const className = isUsable(classPath) ? textOf(classPath->ft->getClassName(classPath, nullptr)) : "";
    traceVariable(trace.component(), trace.function(), trace.file(), lines.className, "className", className);
    if (getZarnFailoverIndicationId(className.c_str(), id)) {
        return true;
    }
    if (isUsable(classPath) && derivesFrom(classPath, className)) {
        id = ZarnFailoverIndicationId;
        return true;
    }
    trace.message(lines.notSupported, refusal, TraceLevelFailure);
    trace.exitAt(lines.notSupportedExit);
    return false;
}

// Runs the steps of an interface function; an exception they end with goes to the log and to a
// failure status, never further.
template <typename Steps>
CMPIStatus guarded(InterfaceTrace& trace, const StepLines& lines, Steps&& steps)
{
    try {
        return steps();
    } catch (const std::exception& e) {
        std::string const text = kStepFailedText + std::string(e.what());
        trace.message(lines.failed, text, TraceLevelFailure);
        return statusWithMessage(ProviderBroker::ZarnFailoverAdapterProvider().get(), CMPI_RC_ERR_FAILED, text.c_str());
    }
}

} // namespace

CMPIStatus ZarnFailoverAdapter_IndicationCleanup(CMPIIndicationMI*, const CMPIContext*, CMPIBoolean)
{
    InterfaceTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_IndicationCleanup", kCleanupLines);
    return guarded(trace, kCleanupLines, [] {
        stopZarnFailoverCheck();
        clearIndicationContext();
        return kSuccess;
    });
}

CMPIStatus ZarnFailoverAdapter_AuthorizeFilter(CMPIIndicationMI*, const CMPIContext*, const CMPISelectExp*, const char*,
                                               const CMPIObjectPath*, const char*)
{
    InterfaceTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_AuthorizeFilter", kAuthorizeLines);
    return kSuccess;
}

CMPIStatus ZarnFailoverAdapter_MustPoll(CMPIIndicationMI*, const CMPIContext*, const CMPISelectExp*, const char*,
                                        const CMPIObjectPath*)
{
    InterfaceTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_MustPoll", kMustPollLines);
    return kSuccess;
}

CMPIStatus ZarnFailoverAdapter_ActivateFilter(CMPIIndicationMI*, const CMPIContext* context, const CMPISelectExp*,
                                              const char*, const CMPIObjectPath* classPath, CMPIBoolean)
{
    InterfaceTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_ActivateFilter", kActivateLines);
    return guarded(trace, kActivateLines, [&] {
        std::uint16_t id = UnsupportedIndicationId;
        if (!supportedClass(trace, kActivateLines, classPath, "The Given Class does not support indication", id)) {
            return kNotSupported;
        }
        CMPIBroker const* broker = ProviderBroker::ZarnFailoverAdapterProvider().get();
        CMPIContext* prepared = broker->bft->prepareAttachThread(broker, context);
        if (!isUsable(prepared)) {
            // Nothing to deliver with: the earlier context, if any, stays.
            return statusWithMessage(broker, CMPI_RC_ERR_FAILED, kNoContextText);
        }
        saveIndicationContext(broker, prepared);
        subscribeforEvent(id);
        return kSuccess;
    });
}

CMPIStatus ZarnFailoverAdapter_DeActivateFilter(CMPIIndicationMI*, const CMPIContext*, const CMPISelectExp*,
                                                const char*, const CMPIObjectPath* classPath, CMPIBoolean)
{
    InterfaceTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_DeActivateFilter", kDeActivateLines);
    return guarded(trace, kDeActivateLines, [&] {
        std::uint16_t id = UnsupportedIndicationId;
        if (!supportedClass(trace, kDeActivateLines, classPath, "The Given Class does not support Indication", id)) {
            return kNotSupported;
        }
        UnsubscribeforEvent(id);
        return kSuccess;
    });
}

CMPIStatus ZarnFailoverAdapter_EnableIndications(CMPIIndicationMI*, const CMPIContext*)
{
    InterfaceTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_EnableIndications", kEnableLines);
    return guarded(trace, kEnableLines, [] {
        setZarnFailoverEnable();
        return kSuccess;
    });
}

CMPIStatus ZarnFailoverAdapter_DisableIndications(CMPIIndicationMI*, const CMPIContext*)
{
    InterfaceTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_DisableIndications", kDisableLines);
    return guarded(trace, kDisableLines, [] {
        disableZarnFailoverIndication();
        return kSuccess;
    });
}

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

RQ_INDICATION_MI(
    ZarnFailoverAdapterProvider,
    RQ::Indication::Cleanup{RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_IndicationCleanup},
    RQ::Indication::AuthorizeFilter{RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_AuthorizeFilter},
    RQ::Indication::MustPoll{RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_MustPoll},
    RQ::Indication::ActivateFilter{RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_ActivateFilter},
    RQ::Indication::DeActivateFilter{RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_DeActivateFilter},
    RQ::Indication::EnableIndications{RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_EnableIndications},
    RQ::Indication::DisableIndications{RQ::ZarnFailoverAdapterComposite::ZarnFailoverAdapter_DisableIndications})
