// MgmtHwMgmtServiceProvider: the instance interface of Qvox_MgmtHwManagementService, with its
// builders.
#include "MgmtHwMgmtSrv.h"

#include <providercommon/Road.h>
#include <providercommon/Tables.h>

#include <cmpispcfg/Classes.h>

// Serves the service processor's single management service instance, built from constants alone.
// The path builder makes the one path, and the instance builder fills it with the served keys and
// a description. The get-instance lookup rebuilds that path and answers only when the requested
// name equals its Name key. The three instance-interface entries wrap these builders through the
// shared hand helpers, and association providers also call the builders directly with their own
// broker.
RQ_DEFINE_PROVIDER(MgmtHwMgmtServiceProvider)

namespace RQ {
namespace SPConfigComposite {

namespace {

using ManagementService = Classes::Qvox_MgmtHwManagementService;

// The system creation class name, set among the served keys of both the path and the instance.
const char* const ServiceSystemClass = "CIM_Service";
// The Name key; the get-instance lookup compares requests against it.
const char* const ServiceName = "Management Hardware Alert Configuration 0";
// The Description property of the instance; it is not part of the path.
const char* const ServiceDescription = "Management Hardware Alert Configuration";

const CMPIBroker* broker()
{
    return ProviderBroker::MgmtHwMgmtServiceProvider().get();
}

// Every path here is made through this function, so both builders and the lookup agree on the
// keys.
CMPIObjectPath* makeServicePath(const CMPIBroker* broker, const CMPIObjectPath* reference, CMPIStatus* status)
{
    return makeServedPath<ManagementService>(broker, reference, ServiceSystemClass, ServiceName, status);
}

// The instance of the path with the filter and its five properties; null when the broker made none.
CMPIInstance* makeServiceInstance(const CMPIBroker* broker, const CMPIObjectPath* path, const char** properties,
                                  CMPIStatus* status)
{
    // newServedInstance applies the filter first; keys and description are set only on an instance
    // the broker made.
    CMPIInstance* instance = newServedInstance(broker, path, properties, status);
    if (instance != nullptr) {
        setServedKeys<ManagementService>(instance, ServiceSystemClass, ServiceName);
        setProperty(instance, ManagementService::Description, ServiceDescription);
    }
    return instance;
}

} // namespace

// The context is unused; returns 0 with one path appended, or 1 with nothing appended.
int MgmtHwMgmtServiceCMPIObjectPaths(const CMPIBroker* broker, const CMPIContext*, const CMPIObjectPath* reference,
                                     CMPIStatus* status, ObjectPathList& paths)
{
    CMPIObjectPath* path = makeServicePath(broker, reference, status);
    if (path == nullptr) {
        return 1;
    }
    paths.push_back(path);
    return 0;
}

int MgmtHwMgmtServiceCMPIInstances(const CMPIBroker* broker, const CMPIContext*, const CMPIObjectPath* reference,
                                   const char** properties, CMPIStatus* status, InstanceList& instances)
{
    CMPIObjectPath* path = makeServicePath(broker, reference, status);
    // An instance is attempted only when a path exists, so a null path and a null instance both
    // give 1 and leave the list unchanged.
    CMPIInstance* instance = path != nullptr ? makeServiceInstance(broker, path, properties, status) : nullptr;
    if (instance == nullptr) {
        return 1;
    }
    instances.push_back(instance);
    return 0;
}

CMPIInstance* MgmtHwMgmtServiceGetCMPIInstance(const CMPIBroker* broker, const CMPIContext* context,
                                               const CMPIObjectPath* reference, const char** properties,
                                               CMPIStatus* status, const CMPIString* name)
{
    // The name is converted first, so the check below compares plain strings.
    std::string const requested = textOf(name);
    ObjectPathList paths;
    // The result is ignored; an empty list is the only failure sign checked.
    MgmtHwMgmtServiceCMPIObjectPaths(broker, context, reference, status, paths);
    if (paths.empty()) {
        return nullptr;
    }
    CMPIObjectPath* path = paths.front();
    // A request whose name differs from ServiceName gives null, and no instance is made.
    if (stringOf(path->ft->getKey(path, ManagementService::Name.name, status)).value_or("") != requested) {
        return nullptr;
    }
    return makeServiceInstance(broker, path, properties, status);
}

CMPIStatus MgmtHwMgmtServiceProviderEnumInstanceNames(CMPIInstanceMI*, const CMPIContext* context,
                                                      const CMPIResult* result, const CMPIObjectPath* reference)
{
    // The builder's 0 or 1 is ignored; handAll receives whatever was appended, along with the
    // status.
    return handAll<ObjectPathList>(result, [&](CMPIStatus* status, ObjectPathList& paths) {
        MgmtHwMgmtServiceCMPIObjectPaths(broker(), context, reference, status, paths);
    });
}

CMPIStatus MgmtHwMgmtServiceProviderEnumInstances(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                                  const CMPIObjectPath* reference, const char** properties)
{
    return handAll<InstanceList>(result, [&](CMPIStatus* status, InstanceList& instances) {
        MgmtHwMgmtServiceCMPIInstances(broker(), context, reference, properties, status, instances);
    });
}

CMPIStatus MgmtHwMgmtServiceProviderGetInstance(CMPIInstanceMI*, const CMPIContext* context, const CMPIResult* result,
                                                const CMPIObjectPath* path, const char** properties)
{
    // handInstanceByName gets the two failure texts and a lookup that rebuilds the instance for
    // the given name with the caller's property list.
    return handInstanceByName(broker(), result, path, "Could not get Name in MgmtHwMgmtServiceProviderGetInstance",
                              "Could not create instance MgmtHwMgmtServiceProviderGetInstance",
                              [&](CMPIStatus* status, const CMPIString* name) {
                                  return MgmtHwMgmtServiceGetCMPIInstance(broker(), context, path, properties, status,
                                                                          name);
                              });
}

} // namespace SPConfigComposite
} // namespace RQ

using MgmtHwMgmtServiceProviderNotSupported =
    RQ::NotSupportedWithMessage<RQ::ProviderBroker::MgmtHwMgmtServiceProvider>;

// Registers the three instance functions, with MgmtHwMgmtServiceProviderNotSupported as the stub.
RQ_INSTANCE_MI_WITH_STUB(MgmtHwMgmtServiceProvider, MgmtHwMgmtServiceProviderNotSupported,
                         RQ::Instance::EnumInstanceNames{
                             RQ::SPConfigComposite::MgmtHwMgmtServiceProviderEnumInstanceNames},
                         RQ::Instance::EnumInstances{RQ::SPConfigComposite::MgmtHwMgmtServiceProviderEnumInstances},
                         RQ::Instance::GetInstance{RQ::SPConfigComposite::MgmtHwMgmtServiceProviderGetInstance})
