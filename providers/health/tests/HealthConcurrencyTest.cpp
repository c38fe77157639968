// The first requests of freshly loaded health libraries arrive on many threads at once: the class
// list is filled once, and every request reads every listed class exactly once.
#include <cimhost/testing/HostTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using cimhost::InstanceData;
using cimhost::Response;
using cimhost::Value;
using cimhost::testing::classPath;

// What the test needs of one library: where to load it from, the class it serves, and the
// component classes it lists, which live in componentNamespace.
struct Library {
    const char* provider;
    const char* path;
    const char* classes;
    const char* served;
    const char* componentNamespace;
    std::vector<std::string> components;
};

void firstRequestsAtOnce(const Library& library)
{
    cimhost::CimHost host;
    host.loadClasses(library.classes);
    host.loadProvider(library.provider, library.path);
    for (const std::string& className : library.components) {
        InstanceData component;
        // One component per listed class, all with DeviceID "0" and Status "OK", so each request
        // should yield exactly one health object per class.
        component.path = classPath(library.componentNamespace, className, {{"DeviceID", Value::ofString("0")}});
        component.properties.push_back({"Status", Value::ofString("OK")});
        host.addFixture(component);
    }

    constexpr int kThreads = 16;
    // Each thread counts itself in, then spins until all 16 have done so, so the first requests to
    // the loaded library overlap as much as possible.
    std::atomic<int> ready{0};
    std::vector<Response> responses(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            // Requests go to "root/health" while the components stay in componentNamespace. Even
            // threads enumerate instances and odd ones enumerate names, so both paths race for the
            // first fill of the class list.
            const cimhost::ObjectPathData request = classPath("root/health", library.served);
            responses[t] = t % 2 == 0 ? host.enumerateInstances(request) : host.enumerateInstanceNames(request);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    // Instances and names share one tally keyed by EventID, which is "@" followed by the component
    // path. A class listed twice would count 2, and a lost class would shrink the map.
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        const Response& r = responses[t];
        ASSERT_TRUE(r.ok()) << r.message;
        std::map<std::string, int> perClass;
        for (const InstanceData& health : r.instances) {
            ++perClass[valueText(*health.property("EventID"))];
        }
        for (const cimhost::ObjectPathData& name : r.names) {
            ++perClass[valueText(*name.key("EventID"))];
        }
        // Equal sizes plus a count of 1 for every class prove that the list was filled once and
        // completely, whichever thread filled it.
        ASSERT_EQ(perClass.size(), library.components.size());
        for (const std::string& className : library.components) {
            const std::string eventId =
                "@" + classPath(library.componentNamespace, className, {{"DeviceID", Value::ofString("0")}}).toString();
            EXPECT_EQ(perClass[eventId], 1) << className;
        }
    }
}

TEST(HealthConcurrency, FirstEnumerationsOnManyThreadsReadEveryClassOnce)
{
    firstRequestsAtOnce({"HealthProvider",
                         HEALTH_PROVIDER,
                         HEALTH_CLASSES,
                         "QvoLMR_ComponentHealth",
                         "root/qvorq",
                         {"QvoLMR_TemperatureSensor", "QvoLMR_VoltageSensor", "QvoLMR_Chassis", "QvoLMR_Tachometer",
                          "QvoLMR_DiskDrive", "QvoLMR_PhysicalNetworkAdapter", "QvoLMR_PowerSupply", "QvoLMR_Processor",
                          "QvoLMR_PhysicalMemory", "QvoLMR_CacheMemory"}});
}

TEST(HealthConcurrency, FirstHoxEnumerationsOnManyThreadsReadEveryClassOnce)
{
    firstRequestsAtOnce({"HoxHealthProvider",
                         HOXHEALTH_PROVIDER,
                         HOXHEALTH_CLASSES,
                         "QvoRQ_HoxHealth",
                         "root/qvose",
                         {"QvoRQ_CPUProcessor", "QvoRQ_NumericSensor", "QvoRQ_Chassis", "QvoRQ_NetworkCard",
                          "QvoRQ_PowerSupply", "QvoRQ_SystemMemory", "QvoRQ_CPUMemory", "QvoRQ_DiskController"}});
}

} // namespace
