// SPAlertConfigProvider: the instance and method interfaces of Qvox_MgmtHwOOBAlertService.
#include "AlertConfig.h"
#include "NodeWalk.h"

#include <providercommon/Road.h>
#include <providercommon/Tables.h>

#include <cmpispcfg/Classes.h>

// Registers SPAlertConfigProvider and serves Qvox_MgmtHwOOBAlertService through the CMPI instance
// interface. Enumeration of names, enumeration of instances and get by name pass this provider's
// broker to the alert configuration builders. Modify writes a new destination address to an alert
// configuration node. Every other instance call, and the whole method interface, goes to the
// not-supported stub. The broker is looked up through broker() on each call, not held by the
// functions.
RQ_DEFINE_PROVIDER(SPAlertConfigProvider)

namespace RQ {
namespace SPConfigComposite {

namespace {

using AlertService = Classes::Qvox_MgmtHwOOBAlertService;

const CMPIBroker* broker()
{
    // The broker registered for this provider, looked up again on every call.
    return ProviderBroker::SPAlertConfigProvider().get();
}

CMPIStatus failure(const char* text)
{
    // The message is made through the provider's broker, with CMPI_RC_ERR_FAILED as the code.
    return statusWithMessage(broker(), CMPI_RC_ERR_FAILED, text);
}

// The new destination address written to the first alert configuration node; the status to return.
CMPIStatus modifyDestination(const CMPIInstance* modified)
{
    CMPIStatus status{CMPI_RC_OK, nullptr};
    std::optional<Instrumentation> node;
    // The callback copies the node it is handed and returns false so the walk does not go on,
    // which leaves the first node of kind HelmarAlertConfig in node.
    const WalkEnd walked = walkNodes(broker(), &status, NodeLexicon::NodeType::HelmarAlertConfig,
                                     AlertConfigDescription, AlertWalkFailedText, [&](const Instrumentation& cursor) {
                                         node = cursor;
                                         return false;
                                     });
    // A walk that threw has already written its failure, headed by AlertWalkFailedText, into
    // status, so that status is returned unchanged.
    if (walked == WalkEnd::Threw) {
        return status;
    }
    // The walk ended without handing any node.
    if (!node) {
        return failure("Could not find corresponding Helmar Alert Config node: SPAlertConfigProviderModifyInstance");
    }
    const CMPIData address = modified->ft->getProperty(modified, AlertService::DestinationAddress.name, &status);
    // A failed read, or a null, non-string or unusable address, leaves the node unchanged and
    // returns status as it stands: still OK in every case but the failed read.
    if (status.rc != CMPI_RC_OK || (address.state & CMPI_nullValue) != 0 || address.type != CMPI_string ||
        !isUsable(address.value.string)) {
        return status;
    }
    const char* chars = address.value.string->ft->getCharPtr(address.value.string, &status);
    // A null character pointer from the broker is written as an empty address.
    std::string const text = chars != nullptr ? chars : "";
    try {
        // A false return and a thrown exception both become CMPI_RC_ERR_FAILED, each with its own
        // message.
        if (!node->setProperty(NodeLexicon::Properties::DestinationAddress, text)) {
            return failure("Could not set DestinationAddress in SPAlertConfigProviderModifyInstance");
        }
    } catch (const std::exception&) {
        return failure("Exception caught: Could not set DestinationAddress in SPAlertConfigProviderModifyInstance");
    }
    return status;
}

} // namespace

CMPIStatus SPAlertConfigProviderEnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                                  const CMPIObjectPath* reference)
{
    return handAll<ObjectPathList>(result, [&](CMPIStatus* status, ObjectPathList& paths) {
        // The builder's 0 or 1 is dropped. Only what it writes into the status and the list
        // reaches handAll.
        MgmtHwOOBAlertServiceCMPIObjectPaths(broker(), context, reference, status, paths);
    });
}

CMPIStatus SPAlertConfigProviderEnumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                              const CMPIObjectPath* reference, const char** properties)
{
    return handAll<InstanceList>(result, [&](CMPIStatus* status, InstanceList& instances) {
        MgmtHwOOBAlertServiceCMPIInstances(broker(), context, reference, properties, status, instances);
    });
}

CMPIStatus SPAlertConfigProviderGetInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                            const CMPIObjectPath* path, const char** properties)
{
    // The first text is used when the path's Name cannot be read, the second when the builder
    // returns no instance.
    return handInstanceByName(
        broker(), result, path, "Could not get Name in SPAlertConfigProviderGetInstance",
        "Could not create instance SPAlertConfigProviderGetInstance", [&](CMPIStatus* status, const CMPIString* name) {
            return MgmtHwOOBAlertServiceGetCMPIInstance(broker(), context, path, properties, status, name);
        });
}

// Only the destination address changes, on the first alert configuration node whatever the keys.
CMPIStatus SPAlertConfigProviderModifyInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult* result,
                                               const CMPIObjectPath*, const CMPIInstance* modified, const char**)
{
    const CMPIStatus status = modifyDestination(modified);
    // Completion is reported on every outcome, success or failure, before the status is returned.
    result->ft->returnDone(result);
    return status;
}

} // namespace SPConfigComposite
} // namespace RQ

using SPAlertConfigProviderNotSupported = RQ::NotSupportedWithMessage<RQ::ProviderBroker::SPAlertConfigProvider>;

// Only these four instance operations are implemented. Every other instance call, and every method
// call, answers through the not-supported stub.
RQ_INSTANCE_MI_WITH_STUB(SPAlertConfigProvider, SPAlertConfigProviderNotSupported,
                         RQ::Instance::EnumInstanceNames{RQ::SPConfigComposite::SPAlertConfigProviderEnumInstanceNames},
                         RQ::Instance::EnumInstances{RQ::SPConfigComposite::SPAlertConfigProviderEnumInstances},
                         RQ::Instance::GetInstance{RQ::SPConfigComposite::SPAlertConfigProviderGetInstance},
                         RQ::Instance::ModifyInstance{RQ::SPConfigComposite::SPAlertConfigProviderModifyInstance})
RQ_METHOD_MI_WITH_STUB(SPAlertConfigProvider, SPAlertConfigProviderNotSupported)
