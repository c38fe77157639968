// MgmtHwCSAcOnSystemProvider: Qvo_MgmtHwComputerSystemAccountOnSystem, every computer system with
// every account of the service processor.
#include "ComputerSystemAssociation.h"
#include "UserConfig.h"

#include <providercommon/Tables.h>

#include <cmpispcfg/Classes.h>

// Declares the provider that relates every computer system with every account of the service
// processor, entirely through the shared computer-system association family.
RQ_DEFINE_PROVIDER(MgmtHwCSAcOnSystemProvider)

namespace RQ {
namespace SPConfigComposite {
namespace {

using Association = Classes::Qvo_MgmtHwComputerSystemAccountOnSystem;

// This member's parameters: the computer system fills GroupComponent and each account fills
// PartComponent, the accounts come from the account builders, and traces run under the component
// named here.
constexpr ComputerSystemAssociation AccountOnSystem = {
    ProviderBroker::MgmtHwCSAcOnSystemProvider,
    Association::ClassName,
    "AssociationProvider_MgmtHwCSAcOnSystemAndComputerSystem",
    Association::GroupComponent,
    Association::PartComponent,
    Classes::Qvox_MgmtHwAccount::ClassName,
    MgmtHwAccountCMPIObjectPaths,
    MgmtHwAccountCMPIInstances,
    {"***Can't get MgmtHwAccount COPs, Exiting EnumerateInstanceNames***",
     "CMPIObjectPath is                                NULL for MgmtHwCSAcOnSystemAndComputerSystem",
     "CMPIObjectPath is NULL for MgmtHwCSAcOnSystemAndComputerSystem",
     "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem.",
     "Create CMPIObjectPath failed for MgmtHwCSAcOnSystemAndComputerSystem.",
     "CMPIObjectPath is NULL for MgmtHwAccount", "Create CMPIObjectPath failed for MgmtHwCSAcOnSystem."}};

} // namespace
} // namespace SPConfigComposite
} // namespace RQ

// Expands to this provider's instance and association tables, bound to AccountOnSystem.
RQ_COMPUTER_SYSTEM_ASSOCIATION(MgmtHwCSAcOnSystemProvider, RQ::SPConfigComposite::AccountOnSystem)
