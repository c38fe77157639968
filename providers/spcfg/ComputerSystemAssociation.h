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
    char const* associationClass;
    char const* traceComponent;
    Property<CMPI_ref> systemRole;  // set or added first
    Property<CMPI_ref> endRole;     // set or added second
    char const* endClass;
    EndPathBuilder endPaths;
    EndInstanceBuilder endInstances;

    // The provider's own texts.
    struct Texts {
        char const* endPathsFailed;            // trace: enumInstanceNames, the end's path builder failed
        char const* missingEndPathStatus;      // enumInstanceNames, an end path missing
        char const* missingEndPathTrace;
        char const* associationPathStatus;     // enumInstanceNames, the association path not made
        char const* associationPathTrace;
        char const* builderMissingEndPath;     // traces of the association instance builder
        char const* builderAssociationPath;
    } texts;
};

// The interface functions of one family member.
CMPIStatus csEnumInstanceNames(ComputerSystemAssociation const& a, CMPIContext const* context,
                               CMPIResult const* result, CMPIObjectPath const* request);
int csAssociationInstances(ComputerSystemAssociation const& a, CMPIBroker const* broker,
                           CMPIObjectPath const* request, CMPIContext const* context, InstanceList& instances,
                           CMPIStatus* failure);
CMPIStatus csAssociators(ComputerSystemAssociation const& a, CMPIContext const* context, CMPIResult const* result,
                         CMPIObjectPath const* source, char const* associationClass, char const* resultClass,
                         char const** properties);
CMPIStatus csAssociatorNames(ComputerSystemAssociation const& a, CMPIContext const* context,
                             CMPIResult const* result, CMPIObjectPath const* source, char const* associationClass,
                             char const* resultClass);
CMPIStatus csReferences(ComputerSystemAssociation const& a, Handing handing, CMPIContext const* context,
                        CMPIResult const* result, CMPIObjectPath const* source);

// The instance and association interface functions of the family member A, for its tables.
template <ComputerSystemAssociation const& A>
struct ComputerSystemAssociationProvider {
    static int instances(CMPIBroker const* broker, CMPIObjectPath const* request, CMPIContext const* context,
                         InstanceList& list, CMPIStatus* failure)
    {
        return csAssociationInstances(A, broker, request, context, list, failure);
    }
    static CMPIStatus enumInstanceNames(CMPIInstanceMI*, CMPIContext const* context, CMPIResult const* result,
                                        CMPIObjectPath const* request)
    {
        return csEnumInstanceNames(A, context, result, request);
    }
    static CMPIStatus enumInstances(CMPIInstanceMI*, CMPIContext const* context, CMPIResult const* result,
                                    CMPIObjectPath const* request, char const**)
    {
        return enumAssociationInstances(A.broker().get(), context, result, request, &instances);
    }
    static CMPIStatus getInstance(CMPIInstanceMI*, CMPIContext const* context, CMPIResult const* result,
                                  CMPIObjectPath const* request, char const**)
    {
        return getAssociationInstance(A.broker().get(), A.traceComponent, context, result, request, &instances);
    }
    static CMPIStatus associators(CMPIAssociationMI*, CMPIContext const* context, CMPIResult const* result,
                                  CMPIObjectPath const* source, char const* associationClass, char const* resultClass,
                                  char const*, char const*, char const** properties)
    {
        return csAssociators(A, context, result, source, associationClass, resultClass, properties);
    }
    static CMPIStatus associatorNames(CMPIAssociationMI*, CMPIContext const* context, CMPIResult const* result,
                                      CMPIObjectPath const* source, char const* associationClass,
                                      char const* resultClass, char const*, char const*)
    {
        return csAssociatorNames(A, context, result, source, associationClass, resultClass);
    }
    static CMPIStatus references(CMPIAssociationMI*, CMPIContext const* context, CMPIResult const* result,
                                 CMPIObjectPath const* source, char const*, char const*, char const**)
    {
        return csReferences(A, Handing::Instances, context, result, source);
    }
    static CMPIStatus referenceNames(CMPIAssociationMI*, CMPIContext const* context, CMPIResult const* result,
                                     CMPIObjectPath const* source, char const*, char const*)
    {
        return csReferences(A, Handing::Names, context, result, source);
    }
};

} // namespace SPConfigComposite
} // namespace RQ

// The instance and association tables of provider P, a member of the computer-system family.
#define RQ_COMPUTER_SYSTEM_ASSOCIATION(P, parameters)                                              \
    using P##Functions = ::RQ::SPConfigComposite::ComputerSystemAssociationProvider<parameters>;   \
    RQ_INSTANCE_MI(P, ::RQ::Instance::EnumInstanceNames{P##Functions::enumInstanceNames},          \
                   ::RQ::Instance::EnumInstances{P##Functions::enumInstances},                     \
                   ::RQ::Instance::GetInstance{P##Functions::getInstance})                         \
    RQ_ASSOCIATION_MI(P, ::RQ::Association::Associators{P##Functions::associators},                \
                      ::RQ::Association::AssociatorNames{P##Functions::associatorNames},           \
                      ::RQ::Association::References{P##Functions::references},                     \
                      ::RQ::Association::ReferenceNames{P##Functions::referenceNames})

#endif
