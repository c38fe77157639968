// A provider declared with the shared declarations: one name with all four interface kinds.
#include "DemoProvider.h"

#include <providercommon/Trace.h>

namespace Demo {

CMPIStatus enumNames(CMPIInstanceMI*, CMPIContext const*, CMPIResult const*, CMPIObjectPath const*)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus enumInstances(CMPIInstanceMI*, CMPIContext const*, CMPIResult const*, CMPIObjectPath const*,
                         char const**)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus getInstance(CMPIInstanceMI*, CMPIContext const*, CMPIResult const* result, CMPIObjectPath const* path,
                       char const**)
{
    if (!RQ::requestHasKeys(path)) {
        return RQ::rejectKeylessRequest(RQ::ProviderBroker::DemoProvider().get(), "DemoProvider", CMPI_LEV_INFO,
                                        result);
    }
    result->ft->returnDone(result);
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus invokeMethod(CMPIMethodMI*, CMPIContext const*, CMPIResult const*, CMPIObjectPath const*, char const*,
                        CMPIArgs const*, CMPIArgs*)
{
    return RQ::statusWithMessage(RQ::ProviderBroker::DemoProvider().get(), CMPI_RC_ERR_METHOD_NOT_FOUND,
                                 "Method not found");
}

} // namespace Demo

RQ_DEFINE_PROVIDER(DemoProvider)
RQ_READ_ONLY_INSTANCE_MI(DemoProvider, Demo::enumNames, Demo::enumInstances, Demo::getInstance)
RQ_METHOD_MI(DemoProvider, Provider_NotSupported, Demo::invokeMethod)
RQ_ASSOCIATION_MI(DemoProvider, Provider_Cleanup, Provider_NotSupported, Provider_NotSupported,
                  Provider_NotSupported, Provider_NotSupported)
RQ_INDICATION_MI(DemoProvider, Provider_Cleanup, Provider_NotSupported, Provider_NotSupported,
                 Provider_NotSupported, Provider_NotSupported, Provider_NotSupported, Provider_NotSupported)
