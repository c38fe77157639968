// A host that has read the test classes and loaded the test provider library's "TestProvider",
// the common start of the suites that drive it.
#ifndef CIMHOST_TESTS_TESTPROVIDERHOST_H
#define CIMHOST_TESTS_TESTPROVIDERHOST_H

#include <cimhost/testing/HostTesting.h>

#include <gtest/gtest.h>

#include <string>

namespace cimhost {

class TestProviderHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.loadClasses(std::string(CIMHOST_TEST_DATA) + "/test-classes.json");
        host.loadProvider("TestProvider", CIMHOST_TEST_PROVIDER);
    }

    CimHost host;
    const CMPIBroker* mb = host.broker();
    testing::HostProbe probe{host};
};

} // namespace cimhost

#endif
