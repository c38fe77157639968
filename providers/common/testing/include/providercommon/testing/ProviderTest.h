// The setup every provider suite shares: a CIM host that loads the suite's classes and providers
// of one library through their factory exports, as a CIM server does, the probe on its broker, and
// the capture of the log calls made while a test runs.
//     class FooProvider : public RQ::testing::ProviderTest<> {
//     protected:
//         void SetUp() override { load(FOO_CLASSES, FOO_PROVIDER, {"FooProvider"}); }
//     };
// A parameterised suite names its gtest base: ProviderTest<::testing::TestWithParam<Case>>.
#ifndef PROVIDERCOMMON_TESTING_PROVIDERTEST_H
#define PROVIDERCOMMON_TESTING_PROVIDERTEST_H

#include <cimhost/testing/HostTesting.h>
#include <ktlogger/LogCapture.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace RQ {
namespace testing {

// A CIM host and the probe on its broker.
struct ProviderHost {
    // The class definitions of `classes`, then each named provider of `library`.
    void load(const std::string& classes, const std::string& library, std::initializer_list<const char*> providers)
    {
        host.loadClasses(classes);
        for (const char* provider : providers) {
            host.loadProvider(provider, library);
        }
    }

    cimhost::CimHost host;
    cimhost::testing::HostProbe probe{host};
};

// The names of an instance's properties, in their order.
inline std::vector<std::string> propertyNames(const cimhost::InstanceData& instance)
{
    std::vector<std::string> names;
    for (const cimhost::NamedValue& p : instance.properties) {
        names.push_back(p.name);
    }
    return names;
}

// A property's value as text; "<unset>" where the instance has no such property.
inline std::string propertyText(const cimhost::InstanceData& instance, const char* name)
{
    const cimhost::Value* value = instance.property(name);
    return value != nullptr ? cimhost::valueText(*value) : "<unset>";
}

// The references among an instance's properties or a path's keys, in order, as "Role=Class".
inline std::vector<std::string> referenceRoles(const std::vector<cimhost::NamedValue>& values)
{
    std::vector<std::string> roles;
    for (const cimhost::NamedValue& v : values) {
        roles.push_back(v.name + "=" + (v.value.ref ? v.value.ref->className : std::string("<not a reference>")));
    }
    return roles;
}

template <typename Base = ::testing::Test>
class ProviderTest : public Base, public ProviderHost {
public:
    KTLog::testing::LogCapture log;
};

} // namespace testing
} // namespace RQ

#endif
