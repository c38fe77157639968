// MgmtHwSrvAvlToElmtProvider: Qvo_MgmtHwServiceAvailableToElement, the management service
// available to every computer system.
#include "ComputerSystemAssociation.h"
#include "MgmtHwMgmtSrv.h"

#include <providercommon/Tables.h>

#include <cmpispcfg/Classes.h>

// Declares the provider that makes the management service available to every computer system,
// through the shared computer-system association family.
RQ_DEFINE_PROVIDER(MgmtHwSrvAvlToElmtProvider)

namespace RQ {
namespace SPConfigComposite {
namespace {

using Association = Classes::Qvo_MgmtHwServiceAvailableToElement;

// Each computer system is the UserOfService and the management service is the ServiceProvided. The
// end comes from the management service builders, which append one constant instance, so every
// system relates to that one service.
constexpr ComputerSystemAssociation ServiceAvailableToElement = {
    ProviderBroker::MgmtHwSrvAvlToElmtProvider,
    Association::ClassName,
    "AssociationProvider_MgmtHwServiceAvailableToElement",
    Association::UserOfService,
    Association::ServiceProvided,
    Classes::Qvox_MgmtHwManagementService::ClassName,
    MgmtHwMgmtServiceCMPIObjectPaths,
    MgmtHwMgmtServiceCMPIInstances,
    {"***Can't get MgmtHwMgmtService COPs, Exiting EnumerateInstanceNames***",
     "CMPIObjectPath is                                NULL for MgmtHwMgmtSrvcAndComputerSystem",
     "CMPIObjectPath is NULL for MgmtHwMgmtSrvcAndComputerSystem",
     "Create CMPIObjectPath failed for MgmtHwSrvAvlToElement.",
     "Create CMPIObjectPath failed for MgmtHwMgmtSrvcAndComputerSystem.",
     "CMPIObjectPath is NULL for MgmtHwMgmtService", "Create CMPIObjectPath failed for MgmtHwSrvAvlToElement."}};

} // namespace
} // namespace SPConfigComposite
} // namespace RQ

// Binds the shared tables to ServiceAvailableToElement.
RQ_COMPUTER_SYSTEM_ASSOCIATION(MgmtHwSrvAvlToElmtProvider, RQ::SPConfigComposite::ServiceAvailableToElement)
