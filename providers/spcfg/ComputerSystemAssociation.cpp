/*
 * Implements the computer-system association operations for any ComputerSystemAssociation
 * description a, which gives the association class, the two roles, the end class, the end builders
 * and the failure texts. csEnumInstanceNames and csAssociationInstances enumerate the computer
 * system names, call the end path builder again for each system, and make one association for each
 * system and end pair. The first of these hands the paths; the second collects instances under the
 * builder rule of 0, or 1 with the failure set. csAssociators, csAssociatorNames and csReferences
 * decide which side to hand from the class of a target path made from the source. Each operation
 * makes its own AssociationRequest, so its broker and builder calls share one status.
 */
#include "ComputerSystemAssociation.h"
#include "helper.h"

#include <providercommon/Road.h>

namespace RQ {
namespace SPConfigComposite {

namespace {

// The status texts go into returned statuses, and the matching trace texts go to the broker trace.
const char* const ComputerSystemPathFailedStatus = "Create CMPIObjectPath failed.";
const char* const ComputerSystemPathFailedTrace = "Create CMPIObjectPath failed for MgmtHwComputerSystemClass.";
const char* const BuilderEndPathsFailed = "***Can't get Instances, Exiting EnumerateInstanceNames***";
const char* const EndPathsForNamesFailed = "*** Can't get NetworkCard COPs, Exiting EnumerateInstanceNames***";
const char* const EndPathsForReferencesFailed = "*** Can't get COPs, Exiting EnumerateInstanceNames***";

} // namespace

CMPIStatus csEnumInstanceNames(const ComputerSystemAssociation& a, const CMPIContext* context, const CMPIResult* result,
                               const CMPIObjectPath* request)
{
    // Paths made here take the namespace of the request.
    AssociationRequest r(a.broker().get(), a.traceComponent, request);
    CMPIObjectPath* systems = r.newPath(ComputerSystemClass);
    if (systems == nullptr) {
        return r.fail(ComputerSystemPathFailedStatus, ComputerSystemPathFailedTrace);
    }
    CMPIEnumeration* names = r.computerSystemNames(context, systems);
    // The broker's status is returned, and completion is not reported.
    if (names == nullptr) {
        return r.result();
    }
    // Example: 2 systems and 3 end paths call endPaths twice and hand 6 association paths, those
    // of the first system before those of the second.
    const bool complete = r.forEachReference(names, [&](const CMPIObjectPath* system) {
        // The end is built anew for every computer system.
        ObjectPathList ends;
        if (a.endPaths(r.broker(), context, request, r.status(), ends) != 0) {
            r.trace(a.texts.endPathsFailed);
            return false;
        }
        for (CMPIObjectPath* end : ends) {
            // Paths handed before an unusable end stay handed, and the walk stops.
            if (!isUsable(end)) {
                r.fail(a.texts.missingEndPathStatus, a.texts.missingEndPathTrace);
                return false;
            }
            // The end reference carries the namespace only, while the association path also
            // carries the host.
            r.place(end, false);
            CMPIObjectPath* association = r.newPath(a.associationClass);
            if (association == nullptr) {
                r.fail(a.texts.associationPathStatus, a.texts.associationPathTrace);
                return false;
            }
            r.place(association, true);
            // The system key is added first, then the end key.
            addKey(association, a.systemRole, system);
            addKey(association, a.endRole, end);
            result->ft->returnObjectPath(result, association);
        }
        return true;
    });
    // When the walk stops early, completion is not reported, and the status left by the failing
    // call or by fail is returned.
    if (!complete) {
        return r.result();
    }
    result->ft->returnDone(result);
    return r.result();
}

int csAssociationInstances(const ComputerSystemAssociation& a, const CMPIBroker* broker, const CMPIObjectPath* request,
                           const CMPIContext* context, InstanceList& instances, CMPIStatus* failure)
{
    AssociationRequest r(broker, a.traceComponent, request);
    // Every way out with 1 reports its reason: the text traced, or the status the failed call left.
    const auto fail = [&](const char* traceText) {
        r.trace(traceText);
        *failure = statusWithMessage(broker, CMPI_RC_ERR_FAILED, traceText);
        return 1;
    };
    // failAsLeft keeps the status left by the failed broker or builder call when that status is
    // not OK. It builds one from the text only when the failed call left success.
    const auto failAsLeft = [&](const char* traceText) {
        CMPIStatus const left = r.result();
        if (traceText != nullptr) {
            r.trace(traceText);
        }
        *failure = left.rc != CMPI_RC_OK ? left : statusWithMessage(broker, CMPI_RC_ERR_FAILED, traceText);
        return 1;
    };
    CMPIObjectPath* systems = r.newPath(ComputerSystemClass);
    if (systems == nullptr) {
        return fail(ComputerSystemPathFailedTrace);
    }
    CMPIEnumeration* names = r.computerSystemNames(context, systems);
    if (names == nullptr) {
        return failAsLeft(nullptr);
    }
    int outcome = 0;
    const bool complete = r.forEachReference(names, [&](const CMPIObjectPath* system) {
        ObjectPathList ends;
        if (a.endPaths(broker, context, request, r.status(), ends) != 0) {
            outcome = failAsLeft(BuilderEndPathsFailed);
            return false;
        }
        for (CMPIObjectPath* end : ends) {
            if (!isUsable(end)) {
                outcome = fail(a.texts.builderMissingEndPath);
                return false;
            }
            r.place(end, false);
            CMPIObjectPath* association = r.newPath(a.associationClass);
            if (association == nullptr) {
                outcome = fail(a.texts.builderAssociationPath);
                return false;
            }
            r.place(association, true);
            // A pair for which the broker makes no instance is left out.
            if (CMPIInstance* instance =
                    newAssociationInstance(broker, association, nullptr, a.systemRole, system, a.endRole, end)) {
                instances.push_back(instance);
            }
        }
        return true;
    });
    // A computer system the broker failed to hand fails the build: its pairs are missing.
    if (!complete && outcome == 0) {
        return failAsLeft(nullptr);
    }
    return outcome;
}

CMPIStatus csAssociators(const ComputerSystemAssociation& a, const CMPIContext* context, const CMPIResult* result,
                         const CMPIObjectPath* source, const char* associationClass, const char* resultClass,
                         const char** properties)
{
    AssociationRequest r(a.broker().get(), a.traceComponent, source);
    // If the target is neither a computer system nor of the end class, nothing is handed and the
    // status is returned.
    CMPIObjectPath* target = makeTargetObjectPath(r.broker(), source, associationClass, resultClass, r.status());
    if (!isUsable(target)) {
        return r.fail("Object Path is NULL in Associators.");
    }
    if (isClass(target, ComputerSystemClass, r.status())) {
        // Every computer system, with all its properties.
        CMPIEnumeration* systems = r.computerSystems(context, target);
        if (systems == nullptr) {
            return r.result();
        }
        r.forEachInstance(systems, [&](const CMPIInstance* system) {
            result->ft->returnInstance(result, system);
            return true;
        });
    } else if (isClass(target, a.endClass, r.status())) {
        InstanceList ends;
        if (a.endInstances(r.broker(), context, source, properties, r.status(), ends) != 0) {
            return r.result();
        }
        for (CMPIInstance* end : ends) {
            result->ft->returnInstance(result, end);
        }
    }
    return r.result();
}

CMPIStatus csAssociatorNames(const ComputerSystemAssociation& a, const CMPIContext* context, const CMPIResult* result,
                             const CMPIObjectPath* source, const char* associationClass, const char* resultClass)
{
    AssociationRequest r(a.broker().get(), a.traceComponent, source);
    CMPIObjectPath* target = makeTargetObjectPath(r.broker(), source, associationClass, resultClass, r.status());
    if (!isUsable(target)) {
        return r.fail("Object Path is NULL in AssociatorNames.");
    }
    if (isClass(target, ComputerSystemClass, r.status())) {
        CMPIEnumeration* systems = r.computerSystemNames(context, target);
        if (systems == nullptr) {
            return r.result();
        }
        r.forEachReference(systems, [&](const CMPIObjectPath* system) {
            result->ft->returnObjectPath(result, system);
            return true;
        });
    } else if (isClass(target, a.endClass, r.status())) {
        ObjectPathList ends;
        // A builder failure is traced, and the builder's status is returned.
        if (a.endPaths(r.broker(), context, source, r.status(), ends) != 0) {
            r.trace(EndPathsForNamesFailed);
            return r.result();
        }
        for (CMPIObjectPath* end : ends) {
            // End paths are handed with both namespace and host.
            r.place(end, true);
            result->ft->returnObjectPath(result, end);
        }
    }
    return r.result();
}

CMPIStatus csReferences(const ComputerSystemAssociation& a, Handing handing, const CMPIContext* context,
                        const CMPIResult* result, const CMPIObjectPath* source)
{
    AssociationRequest r(a.broker().get(), a.traceComponent, source);
    // The target is made for the association class with no result class. The association path is
    // made before the target check and is used for every instance handed.
    CMPIObjectPath* target = makeTargetObjectPath(r.broker(), source, a.associationClass, nullptr, r.status());
    CMPIObjectPath* association = r.newPath(a.associationClass);
    if (!isUsable(target)) {
        return r.fail(handing == Handing::Instances ? "Object Path is NULL in References."
                                                    : "Object Path is NULL in ReferenceNames.");
    }
    if (association == nullptr) {
        return r.fail(a.texts.associationPathStatus, a.texts.associationPathTrace);
    }
    // One association of the source with an object of the other end, handed as asked.
    const auto hand = [&](const CMPIObjectPath* system, const CMPIObjectPath* end) {
        // A pair for which no instance is made is left out, and the broker's status stays in the
        // request.
        CMPIInstance* instance =
            newAssociationInstance(r.broker(), association, r.status(), a.systemRole, system, a.endRole, end);
        if (instance != nullptr) {
            handAssociation(r, result, handing, instance, false);
        }
    };
    // The end class is tested first. When the target is of the end class, the source stands in the
    // system role against every end path. When it is a computer system, every system is paired
    // with the source in the end role.
    if (isClass(target, a.endClass, r.status())) {
        ObjectPathList ends;
        if (a.endPaths(r.broker(), context, source, r.status(), ends) != 0) {
            r.trace(handing == Handing::Instances ? EndPathsForReferencesFailed : EndPathsForNamesFailed);
            return r.result();
        }
        for (CMPIObjectPath* end : ends) {
            r.place(end, true);
            hand(source, end);
        }
    } else if (isClass(target, ComputerSystemClass, r.status())) {
        CMPIEnumeration* systems = r.computerSystemNames(context, target);
        if (systems == nullptr) {
            return r.result();
        }
        r.forEachReference(systems, [&](const CMPIObjectPath* system) {
            hand(system, source);
            return true;
        });
    }
    return r.result();
}

} // namespace SPConfigComposite
} // namespace RQ
