#ifndef PROVIDERCOMMON_TESTS_DEMOPROVIDER_H
#define PROVIDERCOMMON_TESTS_DEMOPROVIDER_H

#include <providercommon/Interface.h>

RQ_DECLARE_PROVIDER(DemoProvider)
RQ_DECLARE_PROVIDER(DemoMessageProvider)

namespace Demo {
CMPIStatus enumNames(CMPIInstanceMI*, CMPIContext const*, CMPIResult const*, CMPIObjectPath const*);
CMPIStatus enumInstances(CMPIInstanceMI*, CMPIContext const*, CMPIResult const*, CMPIObjectPath const*,
                         char const**);
CMPIStatus getInstance(CMPIInstanceMI*, CMPIContext const*, CMPIResult const*, CMPIObjectPath const*, char const**);
CMPIStatus invokeMethod(CMPIMethodMI*, CMPIContext const*, CMPIResult const*, CMPIObjectPath const*, char const*,
                        CMPIArgs const*, CMPIArgs*);
} // namespace Demo

extern "C" {
CMPIInstanceMI* DemoProvider_Create_InstanceMI(CMPIBroker const*, CMPIContext const*, CMPIStatus*);
CMPIMethodMI* DemoProvider_Create_MethodMI(CMPIBroker const*, CMPIContext const*, CMPIStatus*);
CMPIAssociationMI* DemoProvider_Create_AssociationMI(CMPIBroker const*, CMPIContext const*, CMPIStatus*);
CMPIIndicationMI* DemoProvider_Create_IndicationMI(CMPIBroker const*, CMPIContext const*, CMPIStatus*);
CMPIInstanceMI* DemoMessageProvider_Create_InstanceMI(CMPIBroker const*, CMPIContext const*, CMPIStatus*);
}

#endif
