// MgmtHwMgmtServiceProvider: the instance interface of Qvox_MgmtHwManagementService, with its
// builders.
#include "MgmtHwMgmtSrv.h"

#include <providercommon/Road.h>
#include <providercommon/Tables.h>

#include <cmpispcfg/Classes.h>

RQ_DEFINE_PROVIDER(MgmtHwMgmtServiceProvider)

namespace RQ {
namespace SPConfigComposite {

namespace {

using ManagementService = Classes::Qvox_MgmtHwManagementService;

char const* const ServiceSystemClass = "CIM_Service";
char const* const ServiceName = "Management Hardware Alert Configuration 0";
char const* const ServiceDescription = "Management Hardware Alert Configuration";

CMPIBroker const* broker()
{
    return ProviderBroker::MgmtHwMgmtServiceProvider().get();
}

CMPIObjectPath* makeServicePath(CMPIBroker const* broker, CMPIObjectPath const* reference, CMPIStatus* status)
{
    return makeServedPath<ManagementService>(broker, reference, ServiceSystemClass, ServiceName, status);
}

// The instance of the path with the filter and its five properties; null when the broker made none.
CMPIInstance* makeServiceInstance(CMPIBroker const* broker, CMPIObjectPath const* path, char const** properties,
                                  CMPIStatus* status)
{
    CMPIInstance* instance = newServedInstance(broker, path, properties, status);
    if (instance != nullptr) {
        setServedKeys<ManagementService>(instance, ServiceSystemClass, ServiceName);
        setProperty(instance, ManagementService::Description, ServiceDescription);
    }
    return instance;
}

} // namespace

int MgmtHwMgmtServiceCMPIObjectPaths(CMPIBroker const* broker, CMPIContext const*, CMPIObjectPath const* reference,
                                     CMPIStatus* status, ObjectPathList& paths)
{
    CMPIObjectPath* path = makeServicePath(broker, reference, status);
    if (path == nullptr) {
        return 1;
    }
    paths.push_back(path);
    return 0;
}

int MgmtHwMgmtServiceCMPIInstances(CMPIBroker const* broker, CMPIContext const*, CMPIObjectPath const* reference,
                                   char const** properties, CMPIStatus* status, InstanceList& instances)
{
    CMPIObjectPath* path = makeServicePath(broker, reference, status);
    CMPIInstance* instance = path != nullptr ? makeServiceInstance(broker, path, properties, status) : nullptr;
    if (instance == nullptr) {
        return 1;
    }
    instances.push_back(instance);
    return 0;
}

CMPIInstance* MgmtHwMgmtServiceGetCMPIInstance(CMPIBroker const* broker, CMPIContext const* context,
                                               CMPIObjectPath const* reference, char const** properties,
                                               CMPIStatus* status, CMPIString const* name)
{
    std::string const requested = textOf(name);
    ObjectPathList paths;
    MgmtHwMgmtServiceCMPIObjectPaths(broker, context, reference, status, paths);
    if (paths.empty()) {
        return nullptr;
    }
    CMPIObjectPath* path = paths.front();
    if (stringOf(path->ft->getKey(path, ManagementService::Name.name, status)).value_or("") != requested) {
        return nullptr;
    }
    return makeServiceInstance(broker, path, properties, status);
}

CMPIStatus MgmtHwMgmtServiceProviderEnumInstanceNames(CMPIInstanceMI*, CMPIContext const* context,
                                                      CMPIResult const* result, CMPIObjectPath const* reference)
{
    return handAll<ObjectPathList>(result, [&](CMPIStatus* status, ObjectPathList& paths) {
        MgmtHwMgmtServiceCMPIObjectPaths(broker(), context, reference, status, paths);
    });
}

CMPIStatus MgmtHwMgmtServiceProviderEnumInstances(CMPIInstanceMI*, CMPIContext const* context,
                                                  CMPIResult const* result, CMPIObjectPath const* reference,
                                                  char const** properties)
{
    return handAll<InstanceList>(result, [&](CMPIStatus* status, InstanceList& instances) {
        MgmtHwMgmtServiceCMPIInstances(broker(), context, reference, properties, status, instances);
    });
}

CMPIStatus MgmtHwMgmtServiceProviderGetInstance(CMPIInstanceMI*, CMPIContext const* context,
                                                CMPIResult const* result, CMPIObjectPath const* path,
                                                char const** properties)
{
    return handInstanceByName(broker(), result, path, "Could not get Name in MgmtHwMgmtServiceProviderGetInstance",
                              "Could not create instance MgmtHwMgmtServiceProviderGetInstance",
                              [&](CMPIStatus* status, CMPIString const* name) {
                                  return MgmtHwMgmtServiceGetCMPIInstance(broker(), context, path, properties,
                                                                          status, name);
                              });
}

} // namespace SPConfigComposite
} // namespace RQ

using MgmtHwMgmtServiceProviderNotSupported =
    RQ::NotSupportedWithMessage<RQ::ProviderBroker::MgmtHwMgmtServiceProvider>;

RQ_INSTANCE_MI_WITH_STUB(
    MgmtHwMgmtServiceProvider, MgmtHwMgmtServiceProviderNotSupported,
    RQ::Instance::EnumInstanceNames{RQ::SPConfigComposite::MgmtHwMgmtServiceProviderEnumInstanceNames},
    RQ::Instance::EnumInstances{RQ::SPConfigComposite::MgmtHwMgmtServiceProviderEnumInstances},
    RQ::Instance::GetInstance{RQ::SPConfigComposite::MgmtHwMgmtServiceProviderGetInstance})
