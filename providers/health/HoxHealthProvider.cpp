// The instance interface of HoxHealthProvider: enumerate instance names, enumerate instances and
// get instance of QvoRQ_HoxHealth. Its interface functions write no traces of their own.
#include "HoxHealthObjectFactory.h"

#include <providercommon/Road.h>

RQ_DEFINE_PROVIDER(HoxHealthProvider)

namespace {

// The broker kept for HoxHealthProvider by ProviderBroker.
const CMPIBroker* broker()
{
    return RQ::ProviderBroker::HoxHealthProvider().get();
}

} // namespace

CMPIStatus HoxHealth_EnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                       const CMPIObjectPath* ref)
{
    // No names trace is passed, so serveInstanceNames logs no path count or failure text of this
    // provider's own here.
    return RQ::HealthCore::serveInstanceNames(RQ::hoxHealthLibrary(), broker(), context, result, ref, false, nullptr);
}

CMPIStatus HoxHealth_EnumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                   const CMPIObjectPath* ref, const char** properties)
{
    return RQ::HealthCore::serveInstances(RQ::hoxHealthLibrary(), broker(), context, result, ref, properties);
}

CMPIStatus HoxHealth_GetInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                 const CMPIObjectPath* ref, const char** properties)
{
    // Keyless requests are refused before any component class is read, with the same warning as
    // HealthProvider but with no exit trace.
    if (!RQ::requestHasKeys(ref)) {
        return RQ::rejectKeylessRequest(broker(), RQ::hoxHealthLibrary().providerName, CMPI_LEV_WARNING, result);
    }
    return RQ::HealthCore::serveInstance(RQ::hoxHealthLibrary(), broker(), context, result, ref, properties);
}

// Registers these three functions as the instance operations of HoxHealthProvider.
RQ_INSTANCE_MI(HoxHealthProvider, RQ::Instance::EnumInstanceNames{HoxHealth_EnumInstanceNames},
               RQ::Instance::EnumInstances{HoxHealth_EnumInstances}, RQ::Instance::GetInstance{HoxHealth_GetInstance})
