// What the three association providers share within one request: the status every broker and
// builder call reports into, the failure rule, the namespace and host of the paths they make, the
// up-calls for the computer systems, and the instance enumeration and get built on an
// association instance builder.
#ifndef SPCFG_ASSOCIATIONREQUEST_H
#define SPCFG_ASSOCIATIONREQUEST_H

#include "SpConfig.h"

#include <providercommon/ClassDeclaration.h>
#include <providercommon/Road.h>

#include <string>

namespace RQ {
namespace SPConfigComposite {

// The builders of one end of an association (accounts, alert service, management service).
using EndPathBuilder = int (*)(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, CMPIStatus*,
                               ObjectPathList&);
using EndInstanceBuilder = int (*)(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const char**,
                                   CMPIStatus*, InstanceList&);

// An association instance builder: appends every association instance of the request's namespace;
// 0, or 1 with the failure in `failure`.
using AssociationInstanceBuilder = int (*)(const CMPIBroker*, const CMPIObjectPath* request, const CMPIContext*,
                                           InstanceList&, CMPIStatus* failure);

extern const char* const ComputerSystemClass;

// References and reference names differ in what they hand: the association instances, or their paths.
enum class Handing { Instances, Names };

class AssociationRequest {
public:
    AssociationRequest(const CMPIBroker* broker, const char* traceComponent, const CMPIObjectPath* request);

    const CMPIBroker* broker() const { return broker_; }
    // The status every call of the request reports into; success at first.
    CMPIStatus* status() { return &status_; }
    const CMPIStatus& result() const { return status_; }
    const std::string& nameSpace() const { return nameSpace_; }

    // {1, statusText} (made through the broker), the broker trace traceText (statusText when
    // none), returned for the request to return at once.
    CMPIStatus fail(const char* statusText, const char* traceText = nullptr);
    void trace(const char* text) const;

    // The namespace, and the host when asked, set on a path.
    void place(CMPIObjectPath* path, bool withHost) const;
    // A new path of the class in the namespace (the status as its out-status); null when the
    // broker made none.
    CMPIObjectPath* newPath(const char* className);
    // The computer systems' names or instances (all properties) in the namespace, through the
    // broker with the request's context; null when the broker gives no enumeration.
    CMPIEnumeration* computerSystemNames(const CMPIContext* context, const CMPIObjectPath* path);
    CMPIEnumeration* computerSystems(const CMPIContext* context, const CMPIObjectPath* path);

    // Calls use(reference) or use(instance) for the elements of the enumeration that name one, in
    // the broker's order, while it returns true; false when it stopped the walk or the broker
    // failed to hand an element.
    template <typename Use>
    bool forEachReference(CMPIEnumeration* elements, Use&& use)
    {
        return walk(elements, upCallReference, use);
    }
    template <typename Use>
    bool forEachInstance(CMPIEnumeration* elements, Use&& use)
    {
        return walk(elements, upCallInstance, use);
    }

private:
    template <typename Object, typename Use>
    bool walk(CMPIEnumeration* elements, Object* (*object)(const CMPIData&), Use& use)
    {
        while (elements->ft->hasNext(elements, &status_)) {
            const CMPIData element = elements->ft->getNext(elements, &status_);
            if (status_.rc != CMPI_RC_OK) {
                return false;
            }
            Object* named = object(element);
            if (named != nullptr && !use(named)) {
                return false;
            }
        }
        return true;
    }

    const CMPIBroker* broker_;
    const char* traceComponent_;
    CMPIStatus status_{CMPI_RC_OK, nullptr};
    std::string nameSpace_;
    std::string host_;
};

// A new instance on the path whose two reference properties are set in the order given; null
// when the broker made none.
CMPIInstance* newAssociationInstance(const CMPIBroker* broker, const CMPIObjectPath* path, CMPIStatus* status,
                                     Property<CMPI_ref> first, const CMPIObjectPath* firstValue,
                                     Property<CMPI_ref> second, const CMPIObjectPath* secondValue);

// references and referenceNames: hands the association instance, or its path in the namespace
// (and on the host, when asked).
void handAssociation(AssociationRequest& request, const CMPIResult* result, Handing handing, CMPIInstance* instance,
                     bool nameWithHost);

// enumInstances: the builder's instances when it succeeds, then completion; its failure otherwise.
CMPIStatus enumAssociationInstances(const CMPIBroker* broker, const CMPIContext* context, const CMPIResult* result,
                                    const CMPIObjectPath* request, AssociationInstanceBuilder build);

// getInstance: the first built instance whose path names the request's object, then completion;
// success without an instance when none does; the key guard and the builder's failure otherwise.
CMPIStatus getAssociationInstance(const CMPIBroker* broker, const char* traceComponent, const CMPIContext* context,
                                  const CMPIResult* result, const CMPIObjectPath* request,
                                  AssociationInstanceBuilder build);

} // namespace SPConfigComposite
} // namespace RQ

#endif
