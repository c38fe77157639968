/*
 * Declarations the demo tests share: the two providers of the demo library, the four Demo
 * functions that DemoProvider.cpp places in its tables, and the C-linkage factory exports the
 * tests call directly with a fake broker instead of through a CIM host. DemoProvider exports all
 * four interface kinds, while DemoMessageProvider exports only an instance interface.
 */
#ifndef PROVIDERCOMMON_TESTS_DEMOPROVIDER_H
#define PROVIDERCOMMON_TESTS_DEMOPROVIDER_H

#include <providercommon/Interface.h>

RQ_DECLARE_PROVIDER(DemoProvider)
RQ_DECLARE_PROVIDER(DemoMessageProvider)

namespace Demo {
// Declared here so the tests can compare a table's slots with these functions' addresses.
CMPIStatus enumNames(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*);
CMPIStatus enumInstances(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char**);
CMPIStatus getInstance(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char**);
CMPIStatus invokeMethod(CMPIMethodMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char*,
                        const CMPIArgs*, CMPIArgs*);
} // namespace Demo

extern "C" {
CMPIInstanceMI* DemoProvider_Create_InstanceMI(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
CMPIMethodMI* DemoProvider_Create_MethodMI(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
CMPIAssociationMI* DemoProvider_Create_AssociationMI(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
CMPIIndicationMI* DemoProvider_Create_IndicationMI(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
CMPIInstanceMI* DemoMessageProvider_Create_InstanceMI(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
}

#endif
