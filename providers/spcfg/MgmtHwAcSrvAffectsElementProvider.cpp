// MgmtHwAcSrvcAfctElementProvider: Qvo_MgmtHwAccountServiceAffectsElement, the alert service
// affecting the accounts. Both ends are built here; its enumerations pair every account with the
// first alert service only, while associators and references answer with every alert service.
#include "AlertConfig.h"
#include "AssociationRequest.h"
#include "UserConfig.h"
#include "helper.h"

#include <providercommon/Road.h>
#include <providercommon/Tables.h>

#include <cmpispcfg/Classes.h>

// Serves the association between the alert service and the service processor's accounts, and
// builds both ends here through the alert and account builders. The instance builder and the name
// enumeration pair every account path with the first usable alert service path only, one
// association per pair. Enumerate and get instance run through the shared helpers on that builder.
// Associators, associator names and references pick the other end from the target path's class and
// answer with every object of that end, so they can report alert services that the enumerations
// never pair. Each function opens its own AssociationRequest under the same trace component and
// answers from its status.
RQ_DEFINE_PROVIDER(MgmtHwAcSrvcAfctElementProvider)

namespace RQ {
namespace SPConfigComposite {

namespace {

using Association = Classes::Qvo_MgmtHwAccountServiceAffectsElement;
using Account = Classes::Qvox_MgmtHwAccount;
using AlertService = Classes::Qvox_MgmtHwOOBAlertService;

// The trace component of every AssociationRequest in this provider, and the component that
// getInstance is handed.
const char* const TraceComponent = "AssociationProvider_MgmtHwAcAndMgmtHwOOBAlertService";
// Reported when the broker makes no association path: as the status in the instance builder, and
// with the dotted trace form in the name enumeration and the references.
const char* const AssociationPathStatus = "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement";
const char* const AssociationPathTrace = "Create CMPIObjectPath failed for MgmtHwAcSrvcAfctElement.";
// The failure text of associators and associator names when no usable target path could be made
// from the source.
const char* const AssociationsFailed = "Object Path is NULL in Associations.";

// This provider's own broker, which the builders and helpers below receive.
const CMPIBroker* broker()
{
    return ProviderBroker::MgmtHwAcSrvcAfctElementProvider().get();
}

// The first alert service's path, or null when there is none usable; false when the builder failed.
bool firstAlertService(const CMPIBroker* broker, const CMPIContext* context, const CMPIObjectPath* request,
                       CMPIStatus* status, CMPIObjectPath*& first)
{
    ObjectPathList alerts;
    // A non-zero result from the alert builder is passed up as false, leaving first untouched and
    // the reason in the status.
    if (MgmtHwOOBAlertServiceCMPIObjectPaths(broker, context, request, status, alerts) != 0) {
        return false;
    }
    // Only the front path counts; a later usable path does not stand in when the front one is
    // unusable.
    first = !alerts.empty() && isUsable(alerts.front()) ? alerts.front() : nullptr;
    return true;
}

} // namespace

// Builds one association instance per account, each with the first alert service as
// AffectingElement and the account as AffectedElement; returns 0 with the list filled, or 1 with
// the reason in failure.
int MgmtHwAcSrvcAfctElementCMPIInstances(const CMPIBroker* broker, const CMPIObjectPath* request,
                                         const CMPIContext* context, InstanceList& instances, CMPIStatus* failure)
{
    AssociationRequest r(broker, TraceComponent, request);
    // Every way out with 1 reports its reason: the status an end's builder left, else the text.
    const auto fail = [&](const char* traceText, const char* text) {
        // The status is read before tracing, so the trace cannot alter what is reported. With a
        // trace text and a non-OK status from an end's builder, that status is reported; otherwise
        // a new failed status carries the text. Example: when the account builder fails with its
        // own message, that message reaches the caller, not the exit text.
        CMPIStatus const left = r.result();
        if (traceText != nullptr) {
            r.trace(traceText);
        }
        *failure =
            left.rc != CMPI_RC_OK && traceText != nullptr ? left : statusWithMessage(broker, CMPI_RC_ERR_FAILED, text);
        return 1;
    };
    CMPIObjectPath* alert = nullptr;
    const bool alertsBuilt = firstAlertService(broker, context, request, r.status(), alert);
    // Two cases end the call early: the alert builder returned non-zero, or it gave no usable
    // first path.
    if (!alertsBuilt || alert == nullptr) {
        const char* text = "***Can't get COP, Exiting MgmtHwAcSrvcAfctElementCMPIInstances***";
        // No alert service of the service processor (the builder leaves the status alone when
        // there is no alert configuration node at all) is nothing to pair, not a failure.
        if (statusIsOk(r.status())) {
            r.trace(text);
            return 0;
        }
        // The status holds a failure from the alert builder, so it is reported through fail.
        return fail(text, text);
    }
    ObjectPathList accounts;
    // Any account builder failure ends the call, and no instances are added.
    if (MgmtHwAccountCMPIObjectPaths(broker, context, request, r.status(), accounts) != 0) {
        const char* text = "***Can't get COPs, Exiting MgmtHwAcSrvcAfctElementCMPIInstances***";
        return fail(text, text);
    }
    for (CMPIObjectPath* account : accounts) {
        // One unusable account path fails the whole call, though instances already built stay in
        // the list.
        if (!isUsable(account)) {
            return fail(nullptr, "CMPIObjectPath is NULL for MgmtHwAccount");
        }
        // A fresh association path is made for each account.
        CMPIObjectPath* association = r.newPath(Association::ClassName);
        if (association == nullptr) {
            return fail(nullptr, AssociationPathStatus);
        }
        r.place(association, true);
        // No status is passed here, and a null instance just drops that pair without failing the
        // call.
        if (CMPIInstance* instance = newAssociationInstance(broker, association, nullptr, Association::AffectingElement,
                                                            alert, Association::AffectedElement, account)) {
            instances.push_back(instance);
        }
    }
    // Zero accounts also end here: 0 with nothing added.
    return 0;
}

// Returns one association path per account, keyed with the account and the first alert service,
// and calls returnDone only when every pair was handed. Unlike the instance builder, a missing
// usable alert service is a failure here rather than an empty answer.
CMPIStatus MgmtHwAcSrvcAfctElementProviderEnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context,
                                                            const CMPIResult* result, const CMPIObjectPath* request)
{
    AssociationRequest r(broker(), TraceComponent, request);
    const char* const endsFailed = "***Can't get Instances, Exiting EnumerateInstanceNames***";
    CMPIObjectPath* alert = nullptr;
    // A failed alert builder is answered with the status it left, after the exit text is traced.
    if (!firstAlertService(r.broker(), context, request, r.status(), alert)) {
        r.trace(endsFailed);
        return r.result();
    }
    if (alert == nullptr) {
        return r.fail("CMPIObjectPath is NULL for OOBAlert");
    }
    ObjectPathList accounts;
    if (MgmtHwAccountCMPIObjectPaths(r.broker(), context, request, r.status(), accounts) != 0) {
        r.trace(endsFailed);
        return r.result();
    }
    for (CMPIObjectPath* account : accounts) {
        if (!isUsable(account)) {
            return r.fail("CMPIObjectPath is NULL for MgmtHwAccount");
        }
        CMPIObjectPath* association = r.newPath(Association::ClassName);
        if (association == nullptr) {
            return r.fail(AssociationPathStatus, AssociationPathTrace);
        }
        r.place(association, true);
        // Both references become keys of the path, in the same roles the instance builder uses.
        addKey(association, Association::AffectedElement, account);
        addKey(association, Association::AffectingElement, alert);
        result->ft->returnObjectPath(result, association);
    }
    result->ft->returnDone(result);
    return r.result();
}

CMPIStatus MgmtHwAcSrvcAfctElementProviderEnumInstances(CMPIInstanceMI*, const CMPIContext* context,
                                                        const CMPIResult* result, const CMPIObjectPath* request,
                                                        const char**)
{
    // The instances come from the builder above, which pairs with the first alert service only.
    return enumAssociationInstances(broker(), context, result, request, MgmtHwAcSrvcAfctElementCMPIInstances);
}

CMPIStatus MgmtHwAcSrvcAfctElementProviderGetInstance(CMPIInstanceMI*, const CMPIContext* context,
                                                      const CMPIResult* result, const CMPIObjectPath* request,
                                                      const char**)
{
    // Gets the same instance builder as enumInstances, together with this provider's trace
    // component.
    return getAssociationInstance(broker(), TraceComponent, context, result, request,
                                  MgmtHwAcSrvcAfctElementCMPIInstances);
}

CMPIStatus MgmtHwAcSrvcAfctElementProviderAssociators(CMPIAssociationMI*, const CMPIContext* context,
                                                      const CMPIResult* result, const CMPIObjectPath* source,
                                                      const char* associationClass, const char* resultClass,
                                                      const char*, const char*, const char** properties)
{
    AssociationRequest r(broker(), TraceComponent, source);
    // The target is derived from the source, the association class and the result class filter,
    // and its class chooses which end is answered.
    CMPIObjectPath* target = makeTargetObjectPath(r.broker(), source, associationClass, resultClass, r.status());
    if (!isUsable(target)) {
        return r.fail(AssociationsFailed);
    }
    InstanceList ends;
    // Alert service is tested first; a target of neither class returns nothing, with the status as
    // left.
    if (isClass(target, AlertService::ClassName, r.status())) {
        // Every alert service is returned, not only the first, with the source as reference and
        // the caller's property list.
        if (MgmtHwOOBAlertServiceCMPIInstances(r.broker(), context, source, properties, r.status(), ends) != 0) {
            return r.result();
        }
    } else if (isClass(target, Account::ClassName, r.status())) {
        if (MgmtHwAccountCMPIInstances(r.broker(), context, source, properties, r.status(), ends) != 0) {
            return r.result();
        }
    }
    for (CMPIInstance* end : ends) {
        result->ft->returnInstance(result, end);
    }
    return r.result();
}

CMPIStatus MgmtHwAcSrvcAfctElementProviderAssociatorNames(CMPIAssociationMI*, const CMPIContext* context,
                                                          const CMPIResult* result, const CMPIObjectPath* source,
                                                          const char* associationClass, const char* resultClass,
                                                          const char*, const char*)
{
    AssociationRequest r(broker(), TraceComponent, source);
    // Picks the end the same way associators does, but takes paths from the path builders.
    CMPIObjectPath* target = makeTargetObjectPath(r.broker(), source, associationClass, resultClass, r.status());
    if (!isUsable(target)) {
        return r.fail(AssociationsFailed);
    }
    ObjectPathList ends;
    if (isClass(target, AlertService::ClassName, r.status())) {
        if (MgmtHwOOBAlertServiceCMPIObjectPaths(r.broker(), context, source, r.status(), ends) != 0) {
            return r.result();
        }
    } else if (isClass(target, Account::ClassName, r.status())) {
        if (MgmtHwAccountCMPIObjectPaths(r.broker(), context, source, r.status(), ends) != 0) {
            return r.result();
        }
    }
    // As built: in the request's namespace, without host.
    for (CMPIObjectPath* end : ends) {
        result->ft->returnObjectPath(result, end);
    }
    return r.result();
}

namespace {

// References and reference names: one association of the source with each object of the other
// end, as instances or as their paths (with namespace and host).
CMPIStatus references(Handing handing, const CMPIContext* context, const CMPIResult* result,
                      const CMPIObjectPath* source, const char** properties)
{
    // The association path is made and placed before the target is checked, so an unusable target
    // is reported first and a missing association path only after it.
    AssociationRequest r(broker(), TraceComponent, source);
    CMPIObjectPath* target = makeTargetObjectPath(r.broker(), source, Association::ClassName, nullptr, r.status());
    CMPIObjectPath* association = r.newPath(Association::ClassName);
    if (association != nullptr) {
        r.place(association, true);
    }
    if (!isUsable(target)) {
        return r.fail(handing == Handing::Instances ? "Object Path is NULL in References."
                                                    : "Object Path is NULL in ReferenceNames.");
    }
    if (association == nullptr) {
        return r.fail(AssociationPathStatus, AssociationPathTrace);
    }
    // Alert service wins; toAccounts is tested only when the target is not an alert service.
    const bool toAlerts = isClass(target, AlertService::ClassName, r.status());
    const bool toAccounts = !toAlerts && isClass(target, Account::ClassName, r.status());
    // The other end's paths: from the path builders for names, from the instances' paths otherwise.
    ObjectPathList ends;
    // Name requests use the path builders with the source as reference. Instance requests build
    // instances with the target as reference and the property list, then keep each instance's
    // usable path. A target of neither class leaves built at 0 and ends empty, so nothing is
    // handed and the status is returned as it is.
    if (handing == Handing::Names) {
        const int built = toAlerts ? MgmtHwOOBAlertServiceCMPIObjectPaths(r.broker(), context, source, r.status(), ends)
                          : toAccounts ? MgmtHwAccountCMPIObjectPaths(r.broker(), context, source, r.status(), ends)
                                       : 0;
        if (built != 0) {
            return r.result();
        }
    } else {
        InstanceList instances;
        const int built =
            toAlerts
                ? MgmtHwOOBAlertServiceCMPIInstances(r.broker(), context, target, properties, r.status(), instances)
            : toAccounts ? MgmtHwAccountCMPIInstances(r.broker(), context, target, properties, r.status(), instances)
                         : 0;
        if (built != 0) {
            return r.result();
        }
        for (CMPIInstance* instance : instances) {
            // An instance whose path cannot be read is skipped rather than failing the call.
            CMPIObjectPath* end = instance->ft->getObjectPath(instance, r.status());
            if (isUsable(end)) {
                ends.push_back(end);
            }
        }
    }
    for (CMPIObjectPath* end : ends) {
        // The roles follow the target. With alert ends, each end is the AffectingElement and the
        // source is the AffectedElement; otherwise the source is the alert. Example: a source
        // account and two alert services give two associations, each with that account as
        // AffectedElement.
        const CMPIObjectPath* alert = toAlerts ? end : source;
        const CMPIObjectPath* account = toAlerts ? source : end;
        // Every association reuses the one path made above; a null instance is skipped.
        CMPIInstance* instance =
            newAssociationInstance(r.broker(), association, r.status(), Association::AffectingElement, alert,
                                   Association::AffectedElement, account);
        if (instance != nullptr) {
            handAssociation(r, result, handing, instance, true);
        }
    }
    return r.result();
}

} // namespace

CMPIStatus MgmtHwAcSrvcAfctElementProviderReferences(CMPIAssociationMI*, const CMPIContext* context,
                                                     const CMPIResult* result, const CMPIObjectPath* source,
                                                     const char*, const char*, const char** properties)
{
    return references(Handing::Instances, context, result, source, properties);
}

CMPIStatus MgmtHwAcSrvcAfctElementProviderReferenceNames(CMPIAssociationMI*, const CMPIContext* context,
                                                         const CMPIResult* result, const CMPIObjectPath* source,
                                                         const char*, const char*)
{
    // No property list is passed for names; both entries ignore the role and result-class
    // arguments.
    return references(Handing::Names, context, result, source, nullptr);
}

} // namespace SPConfigComposite
} // namespace RQ

// Registers the three instance functions and the four association functions as this provider's
// tables.
RQ_INSTANCE_MI(MgmtHwAcSrvcAfctElementProvider,
               RQ::Instance::EnumInstanceNames{RQ::SPConfigComposite::MgmtHwAcSrvcAfctElementProviderEnumInstanceNames},
               RQ::Instance::EnumInstances{RQ::SPConfigComposite::MgmtHwAcSrvcAfctElementProviderEnumInstances},
               RQ::Instance::GetInstance{RQ::SPConfigComposite::MgmtHwAcSrvcAfctElementProviderGetInstance})
RQ_ASSOCIATION_MI(MgmtHwAcSrvcAfctElementProvider,
                  RQ::Association::Associators{RQ::SPConfigComposite::MgmtHwAcSrvcAfctElementProviderAssociators},
                  RQ::Association::AssociatorNames{
                      RQ::SPConfigComposite::MgmtHwAcSrvcAfctElementProviderAssociatorNames},
                  RQ::Association::References{RQ::SPConfigComposite::MgmtHwAcSrvcAfctElementProviderReferences},
                  RQ::Association::ReferenceNames{RQ::SPConfigComposite::MgmtHwAcSrvcAfctElementProviderReferenceNames})
