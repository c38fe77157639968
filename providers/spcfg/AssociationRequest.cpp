/*
 * Implements the per-request state shared by the association providers and the helpers that hand
 * association results. An AssociationRequest takes the broker and trace component it is given,
 * copies the namespace text from the request path, and reads the system name once when it is
 * built. Every broker call made through it writes into its single status_, so each call overwrites
 * what the previous call left there. newAssociationInstance builds an instance that holds two
 * references. handAssociation, enumAssociationInstances and getAssociationInstance pass builder
 * output to a CMPIResult.
 */
#include "AssociationRequest.h"

#include <provcommon/ProvCommon.h>
#include <providercommon/Road.h>
#include <providercommon/Trace.h>

namespace RQ {
namespace SPConfigComposite {

// The class that the computer-system up-calls and target checks use.
const char* const ComputerSystemClass = "Qvox_MgmtHwComputerSystem";

// request must not be null. Its namespace is copied as text, so later paths keep it after the
// request path is gone.
AssociationRequest::AssociationRequest(const CMPIBroker* broker, const char* traceComponent,
                                       const CMPIObjectPath* request)
    : broker_(broker),
      traceComponent_(traceComponent),
      nameSpace_(textOf(request->ft->getNameSpace(request, nullptr))),
      host_(getSystemName())
{
}

CMPIStatus AssociationRequest::fail(const char* statusText, const char* traceText)
{
    // Replaces whatever status_ held, so a caller that returns r.result() afterwards also returns
    // this failure.
    status_ = statusWithMessage(broker_, CMPI_RC_ERR_FAILED, statusText);
    trace(traceText != nullptr ? traceText : statusText);
    return status_;
}

void AssociationRequest::trace(const char* text) const
{
    brokerTrace(broker_, CMPI_LEV_INFO, traceComponent_, text);
}

void AssociationRequest::place(CMPIObjectPath* path, bool withHost) const
{
    // With withHost false, any host the path already carries is left as it is.
    path->ft->setNameSpace(path, nameSpace_.c_str());
    if (withHost) {
        path->ft->setHostname(path, host_.c_str());
    }
}

CMPIObjectPath* AssociationRequest::newPath(const char* className)
{
    // The broker's out-status goes into status_. An unusable path is turned into null, and the
    // broker's status stays in status_.
    CMPIObjectPath* path = broker_->eft->newObjectPath(broker_, nameSpace_.c_str(), className, &status_);
    return isUsable(path) ? path : nullptr;
}

CMPIEnumeration* AssociationRequest::computerSystemNames(const CMPIContext* context, const CMPIObjectPath* path)
{
    CMPIEnumeration* names = broker_->bft->enumerateInstanceNames(broker_, context, path, &status_);
    return isUsable(names) ? names : nullptr;
}

CMPIEnumeration* AssociationRequest::computerSystems(const CMPIContext* context, const CMPIObjectPath* path)
{
    // The null property list asks the broker for every property.
    CMPIEnumeration* instances = broker_->bft->enumerateInstances(broker_, context, path, nullptr, &status_);
    return isUsable(instances) ? instances : nullptr;
}

CMPIInstance* newAssociationInstance(const CMPIBroker* broker, const CMPIObjectPath* path, CMPIStatus* status,
                                     Property<CMPI_ref> first, const CMPIObjectPath* firstValue,
                                     Property<CMPI_ref> second, const CMPIObjectPath* secondValue)
{
    // Both properties are set only after the broker has returned a usable instance. The status the
    // broker leaves stays in the caller's status.
    CMPIInstance* instance = broker->eft->newInstance(broker, path, status);
    if (!isUsable(instance)) {
        return nullptr;
    }
    setProperty(instance, first, firstValue);
    setProperty(instance, second, secondValue);
    return instance;
}

void handAssociation(AssociationRequest& request, const CMPIResult* result, Handing handing, CMPIInstance* instance,
                     bool nameWithHost)
{
    // Instances are handed exactly as built. Only names get the request's namespace, and the host
    // when nameWithHost is set.
    if (handing == Handing::Instances) {
        result->ft->returnInstance(result, instance);
        return;
    }
    CMPIObjectPath* name = instance->ft->getObjectPath(instance, request.status());
    // An instance with no usable path hands nothing, and the broker's status stays in the request.
    if (isUsable(name)) {
        request.place(name, nameWithHost);
        result->ft->returnObjectPath(result, name);
    }
}

CMPIStatus enumAssociationInstances(const CMPIBroker* broker, const CMPIContext* context, const CMPIResult* result,
                                    const CMPIObjectPath* request, AssociationInstanceBuilder build)
{
    CMPIStatus status{CMPI_RC_OK, nullptr};
    InstanceList instances;
    // On a build failure nothing is handed, completion is still reported, and the builder's
    // failure is returned.
    if (build(broker, request, context, instances, &status) == 0) {
        for (CMPIInstance* instance : instances) {
            result->ft->returnInstance(result, instance);
        }
    }
    result->ft->returnDone(result);
    return status;
}

CMPIStatus getAssociationInstance(const CMPIBroker* broker, const char* traceComponent, const CMPIContext* context,
                                  const CMPIResult* result, const CMPIObjectPath* request,
                                  AssociationInstanceBuilder build)
{
    CMPIStatus status{CMPI_RC_OK, nullptr};
    // A request with no keys is turned away before the builder runs. A getKeyCount that fails and
    // returns 0 is turned away the same way.
    if (request->ft->getKeyCount(request, &status) == 0) {
        return rejectKeylessRequest(broker, traceComponent, CMPI_LEV_INFO, result);
    }
    InstanceList instances;
    if (build(broker, request, context, instances, &status) == 0) {
        for (CMPIInstance* instance : instances) {
            // Unusable instances are skipped. Only the first instance whose path matches is
            // returned, and the loop stops there. With no match, only completion is reported.
            if (!isUsable(instance)) {
                continue;
            }
            CMPIObjectPath* path = instance->ft->getObjectPath(instance, &status);
            if (isUsable(path) && isObjPathsEqual(request, path, true)) {
                result->ft->returnInstance(result, instance);
                break;
            }
        }
    }
    result->ft->returnDone(result);
    return status;
}

} // namespace SPConfigComposite
} // namespace RQ
