/*
 * Maps a source object's class and an association class to the class at that association's other
 * end by scanning a fixed table of pairs, and builds a keyless object path of that class.
 * makeTargetObjectPath calls getAssociationTargetClass first and stops on its empty result. The
 * path it builds takes the source path's namespace and this system's host name. Each table row
 * also carries the trace sent when it matches, so the first matching row decides both the answer
 * and the trace.
 */
#include "helper.h"

#include <provcommon/ProvCommon.h>
#include <providercommon/ClassName.h>
#include <providercommon/Road.h>
#include <providercommon/Trace.h>

#include <string>

namespace RQ {
namespace SPConfigComposite {

namespace {

// One known pairing: the source and association classes to match, the class returned, and the
// trace component and text sent on a match.
struct TargetRow {
    const char* sourceClass;
    const char* associationClass;
    const char* targetClass;
    const char* traceComponent;
    const char* traceText;
};

// Shared by both rows of one association, so both directions trace under the same component.
const char* const CSAccountComponent = "AssociationProvider_MgmtHwCSAcOnSystemAndComputerSystem";
const char* const AccountAlertComponent = "AssociationProvider_MgmtHwAcAndMgmtHwOOBAlertService";
const char* const ServiceAvailableComponent = "Association Provider: Qvo_MgmtHwServiceAvailableToElement";

// Tried in order; both classes must match (class names, compared without case).
const TargetRow TargetRows[] = {
    {"Qvox_MgmtHwComputerSystem", "Qvo_MgmtHwComputerSystemAccountOnSystem", "Qvox_MgmtHwAccount", CSAccountComponent,
     "Target Class is MgmtHwAccount"},
    {"Qvox_MgmtHwAccount", "Qvo_MgmtHwComputerSystemAccountOnSystem", "Qvox_MgmtHwComputerSystem", CSAccountComponent,
     "Target Class is MgmtHwComputerSystem"},
    {"Qvox_MgmtHwAccount", "Qvo_MgmtHwAccountServiceAffectsElement", "Qvox_MgmtHwOOBAlertService",
     AccountAlertComponent, "Target Class is MgmtHwOOBAlert"},
    {"Qvox_MgmtHwOOBAlertService", "Qvo_MgmtHwAccountServiceAffectsElement", "Qvox_MgmtHwAccount",
     AccountAlertComponent, "Target Class is MgmtHwAcClass"},
    {"Qvox_MgmtHwComputerSystem", "Qvo_MgmtHwServiceAvailableToElement", "Qvox_MgmtHwManagementService",
     ServiceAvailableComponent, "Target Class is Qvox_MgmtHwManagementService "},
    {"Qvox_MgmtHwManagementService", "Qvo_MgmtHwServiceAvailableToElement", "Qvox_MgmtHwComputerSystem",
     ServiceAvailableComponent, "Target Class is Qvox_MgmtHwComputerSystem"},
};

} // namespace

const char* getAssociationTargetClass(const CMPIBroker* broker, const CMPIObjectPath* source,
                                      const char* associationClass, const char*, CMPIStatus* status)
{
    // The class name is read before the null check, so `status` takes the broker's status even
    // when no association class is given.
    std::string const sourceClass = textOf(source->ft->getClassName(source, status));
    if (associationClass == nullptr) {
        return "";
    }
    // The first match wins: a Qvox_MgmtHwAccount source with
    // Qvo_MgmtHwComputerSystemAccountOnSystem fails row one on its source class and returns
    // Qvox_MgmtHwComputerSystem from row two.
    for (const TargetRow& row : TargetRows) {
        if (sameClassName(sourceClass, row.sourceClass) && sameClassName(associationClass, row.associationClass)) {
            brokerTrace(broker, CMPI_LEV_INFO, row.traceComponent, row.traceText);
            return row.targetClass;
        }
    }
    // No row pairs the two classes, for example an account with the service-available association;
    // nothing is traced.
    return "";
}

CMPIObjectPath* makeTargetObjectPath(const CMPIBroker* broker, const CMPIObjectPath* source,
                                     const char* associationClass, const char* resultClass, CMPIStatus* status)
{
    const char* target = getAssociationTargetClass(broker, source, associationClass, resultClass, status);
    // The empty string is the only "no target" signal.
    if (*target == '\0') {
        return nullptr;
    }
    std::string const nameSpace = textOf(source->ft->getNameSpace(source, nullptr));
    CMPIObjectPath* path = broker->eft->newObjectPath(broker, nameSpace.c_str(), target, status);
    if (!isUsable(path)) {
        return nullptr;
    }
    // The namespace is set on the new path as well as given to the broker.
    path->ft->setNameSpace(path, nameSpace.c_str());
    path->ft->setHostname(path, getSystemName().c_str());
    return path;
}

bool isClass(const CMPIObjectPath* path, const char* className, CMPIStatus* status)
{
    return sameClassName(classNameOf(path, status), className);
}

} // namespace SPConfigComposite
} // namespace RQ
