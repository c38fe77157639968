// A provider declared with the shared declarations: one name with all four interface kinds.
#include "DemoProvider.h"

#include <providercommon/Trace.h>

namespace Demo {

CMPIStatus enumNames(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus enumInstances(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char**)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus getInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* result, const CMPIObjectPath* path,
                       const char**)
{
    if (!RQ::requestHasKeys(path)) {
        return RQ::rejectKeylessRequest(RQ::ProviderBroker::DemoProvider().get(), "DemoProvider", CMPI_LEV_INFO,
                                        result);
    }
    result->ft->returnDone(result);
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus invokeMethod(CMPIMethodMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char*,
                        const CMPIArgs*, CMPIArgs*)
{
    return RQ::statusWithMessage(RQ::ProviderBroker::DemoProvider().get(), CMPI_RC_ERR_METHOD_NOT_FOUND,
                                 "Method not found");
}

} // namespace Demo

RQ_DEFINE_PROVIDER(DemoProvider)
// Entries named, in any order; what is not named is the not-supported stub (cleanup: Provider_Cleanup).
RQ_INSTANCE_MI(DemoProvider, RQ::Instance::GetInstance{Demo::getInstance},
               RQ::Instance::EnumInstanceNames{Demo::enumNames}, RQ::Instance::EnumInstances{Demo::enumInstances})
RQ_METHOD_MI(DemoProvider, RQ::Method::InvokeMethod{Demo::invokeMethod}, RQ::Method::Cleanup{Provider_NotSupported})
RQ_ASSOCIATION_MI(DemoProvider)
RQ_INDICATION_MI(DemoProvider)

// A second provider of the same library, with its own broker handle, whose missing entries answer
// {7, "CMPI_ERR_NOT_SUPPORTED"} through that handle.
RQ_DEFINE_PROVIDER(DemoMessageProvider)
RQ_INSTANCE_MI_WITH_STUB(DemoMessageProvider, RQ::NotSupportedWithMessage<RQ::ProviderBroker::DemoMessageProvider>,
                         RQ::Instance::EnumInstances{Demo::enumInstances})
