// The two associations of the managed computer system with an end that this library builds:
// the accounts on the system and the management service available to it. One family, told by its
// parameters; the computer systems come from the CIM server through up-calls in the request's
// namespace, and every computer system is related to every object of the other end.
#ifndef SPCFG_COMPUTERSYSTEMASSOCIATION_H
#define SPCFG_COMPUTERSYSTEMASSOCIATION_H

#include "AssociationRequest.h"

namespace RQ {
namespace SPConfigComposite {

struct ComputerSystemAssociation {
    BrokerHandle& (*broker)();
    const char* associationClass;
    const char* traceComponent;
    Property<CMPI_ref> systemRole; // set or added first
    Property<CMPI_ref> endRole;    // set or added second
    const char* endClass;
    EndPathBuilder endPaths;
    EndInstanceBuilder endInstances;

    // The provider's own texts.
    struct Texts {
        const char* endPathsFailed;       // trace: enumInstanceNames, the end's path builder failed
        const char* missingEndPathStatus; // enumInstanceNames, an end path missing
        const char* missingEndPathTrace;
        const char* associationPathStatus; // enumInstanceNames, the association path not made
        const char* associationPathTrace;
        const char* builderMissingEndPath; // traces of the association instance builder
        const char* builderAssociationPath;
    } texts;
};

// The interface functions of one family member.
CMPIStatus csEnumInstanceNames(const ComputerSystemAssociation& a, const CMPIContext* context, const CMPIResult* result,
                               const CMPIObjectPath* request);
int csAssociationInstances(const ComputerSystemAssociation& a, const CMPIBroker* broker, const CMPIObjectPath* request,
                           const CMPIContext* context, InstanceList& instances, CMPIStatus* failure);
CMPIStatus csAssociators(const ComputerSystemAssociation& a, const CMPIContext* context, const CMPIResult* result,
                         const CMPIObjectPath* source, const char* associationClass, const char* resultClass,
                         const char** properties);
CMPIStatus csAssociatorNames(const ComputerSystemAssociation& a, const CMPIContext* context, const CMPIResult* result,
                             const CMPIObjectPath* source, const char* associationClass, const char* resultClass);
CMPIStatus csReferences(const ComputerSystemAssociation& a, Handing handing, const CMPIContext* context,
                        const CMPIResult* result, const CMPIObjectPath* source);

// The instance and association interface functions of the family member A, for its tables.
template <const ComputerSystemAssociation& A>
struct ComputerSystemAssociationProvider {
    static int instances(const CMPIBroker* broker, const CMPIObjectPath* request, const CMPIContext* context,
                         InstanceList& list, CMPIStatus* failure)
    {
        return csAssociationInstances(A, broker, request, context, list, failure);
    }
    static CMPIStatus enumInstanceNames(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                        const CMPIObjectPath* request)
    {
        return csEnumInstanceNames(A, context, result, request);
    }
    static CMPIStatus enumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                    const CMPIObjectPath* request, const char**)
    {
        return enumAssociationInstances(A.broker().get(), context, result, request, &instances);
    }
    static CMPIStatus getInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                  const CMPIObjectPath* request, const char**)
    {
        return getAssociationInstance(A.broker().get(), A.traceComponent, context, result, request, &instances);
    }
    static CMPIStatus associators(CMPIAssociationMI*, const CMPIContext* context, const CMPIResult* result,
                                  const CMPIObjectPath* source, const char* associationClass, const char* resultClass,
                                  const char*, const char*, const char** properties)
    {
        return csAssociators(A, context, result, source, associationClass, resultClass, properties);
    }
    static CMPIStatus associatorNames(CMPIAssociationMI*, const CMPIContext* context, const CMPIResult* result,
                                      const CMPIObjectPath* source, const char* associationClass,
                                      const char* resultClass, const char*, const char*)
    {
        return csAssociatorNames(A, context, result, source, associationClass, resultClass);
    }
    static CMPIStatus references(CMPIAssociationMI*, const CMPIContext* context, const CMPIResult* result,
                                 const CMPIObjectPath* source, const char*, const char*, const char**)
    {
        return csReferences(A, Handing::Instances, context, result, source);
    }
    static CMPIStatus referenceNames(CMPIAssociationMI*, const CMPIContext* context, const CMPIResult* result,
                                     const CMPIObjectPath* source, const char*, const char*)
    {
        return csReferences(A, Handing::Names, context, result, source);
    }
};

} // namespace SPConfigComposite
} // namespace RQ

// The instance and association tables of provider P, a member of the computer-system family.
#define RQ_COMPUTER_SYSTEM_ASSOCIATION(P, parameters)                                                                  \
    using P##Functions = ::RQ::SPConfigComposite::ComputerSystemAssociationProvider<parameters>;                       \
    RQ_INSTANCE_MI(P, ::RQ::Instance::EnumInstanceNames{P##Functions::enumInstanceNames},                              \
                   ::RQ::Instance::EnumInstances{P##Functions::enumInstances},                                         \
                   ::RQ::Instance::GetInstance{P##Functions::getInstance})                                             \
    RQ_ASSOCIATION_MI(P, ::RQ::Association::Associators{P##Functions::associators},                                    \
                      ::RQ::Association::AssociatorNames{P##Functions::associatorNames},                               \
                      ::RQ::Association::References{P##Functions::references},                                         \
                      ::RQ::Association::ReferenceNames{P##Functions::referenceNames})

#endif
