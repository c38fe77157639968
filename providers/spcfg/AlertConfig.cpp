/*
 * Builds CIM alert service object paths and instances from the service processor's alert
 * configuration nodes. walkAlerts visits the nodes of the alert configuration type, readAlert
 * copies one node's values into an AlertNode, and setAlertProperties writes those values onto an
 * instance. Enumerating paths or instances makes one per node, and every one carries the same
 * keys. Get-instance first enumerates the paths, then fills the matching instance from the first
 * node's values.
 */
#include "AlertConfig.h"
#include "NodeWalk.h"

#include <instrenvelope/Instrumentation.h>
#include <providercommon/Road.h>

#include <cmpispcfg/Classes.h>

namespace RQ {
namespace SPConfigComposite {

const char* const AlertConfigDescription = "Helmar Alert Config for BMC";
const char* const AlertServiceName = "Helmar Alert Service for BMC";
const char* const AlertWalkFailedText = "Reading the alert configuration nodes failed: ";

namespace {

using AlertService = Classes::Qvox_MgmtHwOOBAlertService;
using NodeLexicon::Properties;

// Class value that goes into the keys alongside AlertServiceName, so every node's instance has
// identical keys.
const char* const AlertSystemClass = "CIM_OOBAlertService";

// What an alert service instance shows of its node.
struct AlertNode {
    std::string description;
    std::string destinationAddress;
    unsigned status = 0;
    std::optional<unsigned> alertType;
    std::optional<unsigned> destinationType;
};

// Yields nullopt when getProperty reports failure, so a missing value stays distinct from a real
// 0.
std::optional<unsigned> unsignedProperty(const Instrumentation& cursor, Properties id)
{
    unsigned value = 0;
    return cursor.getProperty(id, value) ? std::optional<unsigned>(value) : std::nullopt;
}

// Description and status are always taken. The address's getProperty result is ignored, so an
// absent address stays an empty string.
AlertNode readAlert(const Instrumentation& cursor)
{
    AlertNode node;
    node.description = cursor.getNodeDescription();
    cursor.getProperty(Properties::DestinationAddress, node.destinationAddress);
    node.status = cursor.getNodeStatus();
    node.alertType = unsignedProperty(cursor, Properties::AlertType);
    node.destinationType = unsignedProperty(cursor, Properties::DestinationType);
    return node;
}

CMPIObjectPath* makeAlertPath(const CMPIBroker* broker, const CMPIObjectPath* reference, CMPIStatus* status)
{
    return makeServedPath<AlertService>(broker, reference, AlertSystemClass, AlertServiceName, status);
}

void setAlertProperties(CMPIInstance* instance, const AlertNode& node)
{
    setServedKeys<AlertService>(instance, AlertSystemClass, AlertServiceName);
    // Only status 1 counts as enabled. For example, status 1 gives EnabledState 2, while status 0
    // or 3 gives 0.
    const bool enabled = node.status == 1;
    setProperty(instance, AlertService::EnabledState, static_cast<std::uint16_t>(enabled ? 2 : 0));
    // A disabled node's instance shows only its keys and EnabledState.
    if (!enabled) {
        return;
    }
    // A value the node does not yield is left unset.
    if (node.alertType) {
        setProperty(instance, AlertService::AlertType, std::uint32_t{*node.alertType});
    }
    setProperty(instance, AlertService::Description, node.description);
    setProperty(instance, AlertService::DestinationAddress, node.destinationAddress);
    if (node.destinationType) {
        setProperty(instance, AlertService::DestinationType, std::uint32_t{*node.destinationType});
    }
}

// Calls visit(cursor) for every alert configuration node of the service processor until it
// returns false.
template <typename Visit>
WalkEnd walkAlerts(const CMPIBroker* broker, CMPIStatus* status, Visit&& visit)
{
    // The walk stops at the first node for which visit returns false.
    return walkNodes(broker, status, NodeLexicon::NodeType::HelmarAlertConfig, AlertConfigDescription,
                     AlertWalkFailedText, visit);
}

} // namespace

int MgmtHwOOBAlertServiceCMPIObjectPaths(const CMPIBroker* broker, const CMPIContext*, const CMPIObjectPath* reference,
                                         CMPIStatus* status, ObjectPathList& paths)
{
    // One path per node. Returning false when a path cannot be made ends the walk, leaving the
    // paths gathered so far in the list.
    return builderResult(walkAlerts(broker, status, [&](const Instrumentation&) {
        CMPIObjectPath* path = makeAlertPath(broker, reference, status);
        if (path == nullptr) {
            return false;
        }
        paths.push_back(path);
        return true;
    }));
}

int MgmtHwOOBAlertServiceCMPIInstances(const CMPIBroker* broker, const CMPIContext*, const CMPIObjectPath* reference,
                                       const char** properties, CMPIStatus* status, InstanceList& instances)
{
    return builderResult(walkAlerts(broker, status, [&](const Instrumentation& cursor) {
        // The node is read before its path is made, so the cursor's values are taken while it
        // still points at this node.
        AlertNode const node = readAlert(cursor);
        CMPIObjectPath* path = makeAlertPath(broker, reference, status);
        // An instance is attempted only once a path exists. Either failure stops the walk.
        CMPIInstance* instance = path != nullptr ? newServedInstance(broker, path, properties, status) : nullptr;
        if (instance == nullptr) {
            return false;
        }
        setAlertProperties(instance, node);
        instances.push_back(instance);
        return true;
    }));
}

CMPIInstance* MgmtHwOOBAlertServiceGetCMPIInstance(const CMPIBroker* broker, const CMPIContext* context,
                                                   const CMPIObjectPath* reference, const char** properties,
                                                   CMPIStatus* status, const CMPIString* name)
{
    std::string const requested = textOf(name);
    ObjectPathList paths;
    // A failure is in the status; the paths made before it are searched.
    MgmtHwOOBAlertServiceCMPIObjectPaths(broker, context, reference, status, paths);
    return instanceByName(broker, paths, AlertService::Name, properties, status, requested,
                          [&](CMPIObjectPath*, CMPIInstance* instance) {
                              // Every instance is named AlertServiceName, so any other requested
                              // name is not found.
                              if (requested != AlertServiceName) {
                                  return Filled::NotFound;
                              }
                              // Every alert service has the same keys: the first node's values answer.
                              std::optional<AlertNode> first;
                              // The visitor returns false after copying the first node, so at most
                              // one node is read.
                              WalkEnd const walked = walkAlerts(broker, status, [&](Instrumentation const& cursor) {
                                  first = readAlert(cursor);
                                  return false;
                              });
                              if (first) {
                                  setAlertProperties(instance, *first);
                                  return Filled::Yes;
                              }
                              // With no node read, a walk that threw reports Failed. An empty walk
                              // reports NotFound.
                              return walked == WalkEnd::Threw ? Filled::Failed : Filled::NotFound;
                          });
}

} // namespace SPConfigComposite
} // namespace RQ
