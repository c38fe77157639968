// cmpihealth and cmpihoxhealth loaded by the CIM host through their factory exports, over
// component instances the test gives the host; assertions on what comes back through the broker
// and on the log events.
#include <cimhost/testing/HostTesting.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/testing/LogEvents.h>
#include <providercommon/testing/ProviderTest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

using cimhost::InstanceData;
using cimhost::NamedValue;
using cimhost::ObjectPathData;
using cimhost::Response;
using cimhost::Value;
using cimhost::testing::classPath;
using cimhost::testing::Fault;
using cimhost::testing::HostProbe;
using RQ::testing::Events;
using RQ::testing::propertyNames;
using RQ::testing::propertyText;

// Expected in UniqueSystemId of every served instance whose property list keeps that property.
constexpr char kUid[] = "4C4C4544-0042-3510-8052-B4C04F384D32";
// Both the refusal message and the warning trace text of a GetInstance request without keys.
constexpr char kKeyMissing[] = "At least one key should be passed";

// One library and what differs between the two.
struct Library {
    // Used as the suffix of each parameterized test name.
    const char* name;
    const char* path;
    const char* classes;
    // The class file read by SampleDataGivesEveryComponentItsHealth, whose components come with
    // it.
    const char* sample;
    const char* provider;
    const char* served;
    // The namespace the components are given in and read from.
    const char* componentNamespace;
    std::vector<std::pair<std::string, unsigned>> components; // class list and AlertType, in order
    std::vector<std::string> properties;                      // of an instance with a Status, in order
};

// Mirrors the class list in HealthObjectFactory.cpp; its property order has IndicationClassName
// and no ElementName.
const Library kHealth{
    "cmpihealth",
    HEALTH_PROVIDER,
    HEALTH_CLASSES,
    HEALTH_SAMPLE,
    "HealthProvider",
    "QvoLMR_ComponentHealth",
    "root/qvorq",
    {{"QvoLMR_TemperatureSensor", 6},
     {"QvoLMR_VoltageSensor", 6},
     {"QvoLMR_Chassis", 8},
     {"QvoLMR_Tachometer", 6},
     {"QvoLMR_DiskDrive", 5},
     {"QvoLMR_PhysicalNetworkAdapter", 2},
     {"QvoLMR_PowerSupply", 6},
     {"QvoLMR_Processor", 5},
     {"QvoLMR_PhysicalMemory", 5},
     {"QvoLMR_CacheMemory", 5}},
    {"ProviderName", "SystemCreationClassName", "SystemName", "EventTime", "UniqueSystemId", "AlertingManagedElement",
     "EventID", "PerceivedSeverity", "Description", "Status", "IndicationClassName", "AlertType", "ProbableCause",
     "Trending"},
};

// Mirrors the list in HoxHealthObjectFactory.cpp; ElementName follows EventID and there is no
// IndicationClassName.
const Library kHoxHealth{
    "cmpihoxhealth",
    HOXHEALTH_PROVIDER,
    HOXHEALTH_CLASSES,
    HOXHEALTH_SAMPLE,
    "HoxHealthProvider",
    "QvoRQ_HoxHealth",
    "root/qvose",
    {{"QvoRQ_CPUProcessor", 6},
     {"QvoRQ_NumericSensor", 6},
     {"QvoRQ_Chassis", 8},
     {"QvoRQ_NetworkCard", 2},
     {"QvoRQ_PowerSupply", 6},
     {"QvoRQ_SystemMemory", 5},
     {"QvoRQ_CPUMemory", 5},
     {"QvoRQ_DiskController", 5}},
    {"ProviderName", "SystemCreationClassName", "SystemName", "EventTime", "UniqueSystemId", "AlertingManagedElement",
     "EventID", "ElementName", "PerceivedSeverity", "Description", "Status", "AlertType", "ProbableCause", "Trending"},
};

// The namespace of the requests; the health classes are served wherever they are registered.
constexpr char kRequestNs[] = "root/health";

// Each test loads the library's classes and provider afresh through ProviderTest, whose host,
// probe and log the tests use.
class HealthProviders : public RQ::testing::ProviderTest<::testing::TestWithParam<const Library*>> {
protected:
    void SetUp() override { load(lib().classes, lib().path, {lib().provider}); }

    const Library& lib() const { return *GetParam(); }

    // A component instance of a class; a null status leaves Status null, none leaves it out.
    void addComponent(const std::string& className, const std::string& id, std::optional<std::string> status,
                      bool nullStatus = false, const std::string& elementName = "")
    {
        InstanceData component;
        // The DeviceID key forms the component path, which componentPath rebuilds to check what
        // the health instance names.
        component.path = classPath(lib().componentNamespace, className, {{"DeviceID", Value::ofString(id)}});
        component.properties.push_back({"DeviceID", Value::ofString(id)});
        if (!elementName.empty()) {
            component.properties.push_back({"ElementName", Value::ofString(elementName)});
        }
        // A given status wins over nullStatus; with neither, the component has no Status property
        // at all.
        if (status) {
            component.properties.push_back({"Status", Value::ofString(*status)});
        } else if (nullStatus) {
            component.properties.push_back({"Status", Value::null(CMPI_string)});
        }
        host.addFixture(std::move(component));
    }

    // One component of every listed class, all "OK", with the id "<n>" of its row.
    void addOnePerClass()
    {
        for (size_t i = 0; i < lib().components.size(); ++i) {
            // The id is the row index, so health instance i is expected to name component i.
            addComponent(lib().components[i].first, std::to_string(i), std::string("OK"));
        }
    }

    // The component path as the host prints it; health instances are expected to carry it in
    // AlertingManagedElement and, behind "@", in EventID.
    std::string componentPath(const std::string& className, const std::string& id) const
    {
        return classPath(lib().componentNamespace, className, {{"DeviceID", Value::ofString(id)}}).toString();
    }

    // The default {} means no property list (std::nullopt), which serves every property; an empty
    // vector is a different request that drops UniqueSystemId.
    Response enumerate(const cimhost::PropertyList& properties = {})
    {
        return host.enumerateInstances(classPath(kRequestNs, lib().served), properties);
    }

    Response names() { return host.enumerateInstanceNames(classPath(kRequestNs, lib().served)); }
};

// Runs every TEST_P of HealthProviders once per library, named after Library::name.
INSTANTIATE_TEST_SUITE_P(Libraries, HealthProviders, ::testing::Values(&kHealth, &kHoxHealth),
                         [](const auto& info) { return std::string(info.param->name); });

// One component per class must come back as one instance per class, in list order, with the
// request ending in a single Done after every instance.
TEST_P(HealthProviders, ReadEveryListedClassInOrderIntoOneHealthInstanceEach)
{
    addOnePerClass();
    const Response r = enumerate();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), lib().components.size());
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(r.sequence.back(), Response::Item::Done);
    for (size_t i = 0; i < r.instances.size(); ++i) {
        const InstanceData& health = r.instances[i];
        const std::string& className = lib().components[i].first;
        const std::string component = componentPath(className, std::to_string(i));
        SCOPED_TRACE(className);
        EXPECT_EQ(health.path.className, lib().served);
        EXPECT_EQ(health.path.nameSpace, kRequestNs);
        EXPECT_EQ(propertyText(health, "ProviderName"), lib().provider);
        EXPECT_EQ(propertyText(health, "SystemCreationClassName"), "CIM_System");
        EXPECT_EQ(propertyText(health, "SystemName"), RQ::getSystemName());
        EXPECT_EQ(health.property("EventTime")->type, CMPI_dateTime);
        EXPECT_EQ(propertyText(health, "UniqueSystemId"), kUid);
        EXPECT_EQ(propertyText(health, "AlertingManagedElement"), component);
        EXPECT_EQ(propertyText(health, "EventID"), "@" + component);
        // Status "OK" maps to severity 2 in both libraries (see kSeverities).
        EXPECT_EQ(propertyText(health, "PerceivedSeverity"), "2");
        EXPECT_EQ(propertyText(health, "Description"), "Component reports OK");
        EXPECT_EQ(propertyText(health, "Status"), "OK");
        // AlertType is the number beside the class in the library's list, and it is typed uint16.
        EXPECT_EQ(propertyText(health, "AlertType"), std::to_string(lib().components[i].second));
        EXPECT_EQ(health.property("AlertType")->type, CMPI_uint16);
        EXPECT_EQ(propertyText(health, "ProbableCause"), "1");
        // ProbableCause and Trending are 1 for every component here.
        EXPECT_EQ(propertyText(health, "Trending"), "1");
    }
    // Every property in the order set: one with an event class (cmpihealth), one without.
    std::vector<std::string> expected = lib().properties;
    // Instance 0 is a temperature sensor, which has an event class; instance 2 is the chassis,
    // which has none.
    if (&lib() == &kHealth) {
        EXPECT_EQ(propertyNames(r.instances[0]), expected); // temperature event
        expected.erase(std::find(expected.begin(), expected.end(), "IndicationClassName"));
        EXPECT_EQ(propertyNames(r.instances[2]), expected); // chassis: none
    } else {
        expected.erase(std::find(expected.begin(), expected.end(), "ElementName"));
        EXPECT_EQ(propertyNames(r.instances[0]), expected); // not a sensor, no ElementName given
    }
}

// Names carry exactly four keys in this order. Their SystemCreationClassName differs from the
// instances' "CIM_System", and both libraries use the same value.
TEST_P(HealthProviders, InstanceNamesCarryTheFourKeysInOrder)
{
    addOnePerClass();
    const Response r = names();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.names.size(), lib().components.size());
    EXPECT_EQ(r.doneCount, 1u);
    const ObjectPathData& first = r.names[0];
    EXPECT_EQ(first.className, lib().served);
    EXPECT_EQ(first.nameSpace, kRequestNs);
    EXPECT_EQ(first.host, RQ::getSystemName());
    const std::string component = componentPath(lib().components[0].first, "0");
    ASSERT_EQ(first.keys.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> keys = {{"ProviderName", lib().provider},
                                                                   {"EventID", "@" + component},
                                                                   {"SystemCreationClassName", "QvoLMR_ComputerSystem"},
                                                                   {"SystemName", RQ::getSystemName()}};
    // Keys are compared by position, so their order is part of what is served.
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(first.keys[i].name, keys[i].first);
        EXPECT_EQ(valueText(first.keys[i].value), keys[i].second);
    }
}

// Status text to PerceivedSeverity, compared exactly: the severity in cmpihealth and in cmpihoxhealth.
struct SeverityCase {
    const char* status;
    unsigned health;
    unsigned hoxHealth;
};
// Matching is exact: a change of case ("ok", "ERROR"), a trailing space ("OK "), an empty text or
// an unknown text give 0. Only "Stopped" differs between the libraries, 3 against 0, following
// withStopped.
const SeverityCase kSeverities[] = {
    {"Error", 6, 6},   {"NonRecover", 6, 6}, {"Degraded", 3, 3},   {"Lost Comm", 3, 3}, {"Pred Fail", 3, 3},
    {"Stopped", 3, 0}, {"Stressed", 1, 1},   {"No Contact", 1, 1}, {"OK", 2, 2},        {"ok", 0, 0},
    {"OK ", 0, 0},     {"ERROR", 0, 0},      {"", 0, 0},           {"Unknown", 0, 0},
};

TEST_P(HealthProviders, SeverityComesFromTheStatusTextExactly)
{
    const std::string& className = lib().components[0].first;
    // All components share the first class and take id i, so instance i is expected to come from
    // case i.
    for (size_t i = 0; i < std::size(kSeverities); ++i) {
        addComponent(className, std::to_string(i), std::string(kSeverities[i].status));
    }
    const Response r = enumerate();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), std::size(kSeverities));
    for (size_t i = 0; i < std::size(kSeverities); ++i) {
        const SeverityCase& c = kSeverities[i];
        const InstanceData& health = r.instances[i];
        SCOPED_TRACE(std::string("Status '") + c.status + "'");
        EXPECT_EQ(propertyText(health, "PerceivedSeverity"),
                  std::to_string(&lib() == &kHealth ? c.health : c.hoxHealth));
        EXPECT_EQ(propertyText(health, "Description"), std::string("Component reports ") + c.status);
        EXPECT_EQ(propertyText(health, "Status"), c.status);
    }
}

TEST_P(HealthProviders, ComponentWithoutStatusGetsNoSeverityAndFailsNothing)
{
    // The last listed class has the components without a Status: reading it must not turn the
    // request into a failure.
    const std::string& last = lib().components.back().first;
    addComponent(last, "null", std::nullopt, true);
    addComponent(last, "missing", std::nullopt, false);
    const Response r = enumerate();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 2u);
    for (const InstanceData& health : r.instances) {
        // Without a readable Status none of these four properties is set, yet AlertType,
        // ProbableCause and Trending still are.
        for (const char* unset : {"PerceivedSeverity", "Description", "Status", "IndicationClassName"}) {
            EXPECT_EQ(health.property(unset), nullptr) << unset;
        }
        EXPECT_EQ(propertyText(health, "AlertType"), std::to_string(lib().components.back().second));
        EXPECT_EQ(propertyText(health, "ProbableCause"), "1");
        EXPECT_EQ(propertyText(health, "Trending"), "1");
    }
}

// uid tells whether UniqueSystemId is expected in the served instance.
struct PropertyListCase {
    const char* name;
    cimhost::PropertyList list;
    bool uid;
};

TEST_P(HealthProviders, PropertyListDecidesOnlyUniqueSystemId)
{
    // No list keeps UniqueSystemId; a list must name it in exactly this case to keep it, and an
    // empty list drops it.
    const PropertyListCase cases[] = {
        {"none", std::nullopt, true},
        {"UniqueSystemId", std::vector<std::string>{"UniqueSystemId"}, true},
        {"Status", std::vector<std::string>{"Status"}, false},
        {"lower case", std::vector<std::string>{"uniquesystemid"}, false},
        {"empty", std::vector<std::string>{}, false},
    };
    addComponent(lib().components[0].first, "0", std::string("Degraded"));
    for (const PropertyListCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Response r = enumerate(c.list);
        ASSERT_TRUE(r.ok()) << r.message;
        ASSERT_EQ(r.instances.size(), 1u);
        EXPECT_EQ(r.instances[0].property("UniqueSystemId") != nullptr, c.uid);
        if (c.uid) {
            EXPECT_EQ(propertyText(r.instances[0], "UniqueSystemId"), kUid);
        }
        // Every other property whatever the list names, keys included.
        for (const char* always : {"ProviderName", "SystemName", "EventID", "Status", "Description", "AlertType"}) {
            EXPECT_NE(r.instances[0].property(always), nullptr) << always;
        }
    }
}

// The refusal comes before any up-call: one warning trace (level 2) under the provider's name, one
// Done, no instance and no enumeration of component classes.
TEST_P(HealthProviders, GetInstanceWithoutKeysIsRefused)
{
    addOnePerClass();
    const Response r = host.getInstance(classPath(kRequestNs, lib().served));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, kKeyMissing);
    EXPECT_TRUE(r.instances.empty());
    EXPECT_EQ(r.doneCount, 1u);
    const auto traces = probe.traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].level, 2);
    EXPECT_EQ(traces[0].component, lib().provider);
    EXPECT_EQ(traces[0].text, kKeyMissing);
    EXPECT_EQ(probe.calls(Fault::EnumerateInstances), 0u);
}

TEST_P(HealthProviders, GetInstanceFindsTheInstanceOfItsPath)
{
    addOnePerClass();
    // A second component of class 2 comes after component "2", which makes it instance 3 of the
    // enumeration.
    addComponent(lib().components[2].first, "second", std::string("Error"));
    const Response all = enumerate();
    ASSERT_EQ(all.instances.size(), lib().components.size() + 1);
    const InstanceData& wanted = all.instances[3];
    ASSERT_EQ(propertyText(wanted, "Status"), "Error");

    // A property list naming only Status leaves out UniqueSystemId here, as it does in
    // enumeration.
    const Response found = host.getInstance(wanted.path, std::vector<std::string>{"Status"});
    ASSERT_TRUE(found.ok()) << found.message;
    ASSERT_EQ(found.instances.size(), 1u);
    EXPECT_EQ(propertyText(found.instances[0], "EventID"), propertyText(wanted, "EventID"));
    EXPECT_EQ(found.instances[0].property("UniqueSystemId"), nullptr);
    EXPECT_EQ(found.doneCount, 1u);

    // The names carry SystemCreationClassName "QvoLMR_ComputerSystem", the instances "CIM_System":
    // a name from enumerate instance names finds the same instance, which keeps "CIM_System".
    const Response byName = host.getInstance(names().names[3]);
    ASSERT_TRUE(byName.ok()) << byName.message;
    ASSERT_EQ(byName.instances.size(), 1u);
    EXPECT_EQ(propertyText(byName.instances[0], "EventID"), propertyText(wanted, "EventID"));
    EXPECT_EQ(propertyText(byName.instances[0], "SystemCreationClassName"), "CIM_System");
    EXPECT_EQ(byName.doneCount, 1u);

    // A name of no component finds nothing, and that is no failure.
    ObjectPathData unknown = names().names[3];
    cimhost::findNamed(unknown.keys, "EventID")->value =
        Value::ofString("@" + componentPath(lib().components[2].first, "third"));
    const Response none = host.getInstance(unknown);
    EXPECT_TRUE(none.ok()) << none.message;
    EXPECT_TRUE(none.instances.empty());
    EXPECT_EQ(none.doneCount, 1u);
}

// Elements handed with the null-value flag beside their component (as OpenPegasus hands every
// one) are served; a null element, and one whose health path or instance the broker does not
// make, are skipped and the walk goes on.
TEST_P(HealthProviders, FlaggedElementsAreServedNullAndUnplaceableOnesSkipped)
{
    addOnePerClass();
    probe.handUpCallElements({true, true});
    // Each pass first checks the unfaulted request, then the same request with the second path
    // creation failing.
    for (bool instances : {true, false}) {
        SCOPED_TRACE(instances ? "instances" : "names");
        const Response all = instances ? enumerate() : names();
        ASSERT_TRUE(all.ok()) << all.message;
        EXPECT_EQ(all.instances.size() + all.names.size(), lib().components.size());

        // The second path made is the first component's health path or instance path (the
        // first names its class).
        probe.failNth(Fault::NewObjectPath, 2);
        const Response r = instances ? enumerate() : names();
        ASSERT_TRUE(r.ok()) << r.message;
        // Only the first component is lost and the walk goes on, so the first result names
        // component 1.
        ASSERT_EQ(r.instances.size() + r.names.size(), lib().components.size() - 1);
        const std::string eventId =
            instances ? propertyText(r.instances[0], "EventID") : valueText(*r.names[0].key("EventID"));
        EXPECT_EQ(eventId, "@" + componentPath(lib().components[1].first, "1"));
        EXPECT_EQ(r.doneCount, 1u);
    }
}

// A class the broker cannot enumerate is skipped, traced, and fails nothing, wherever it comes.
struct FailedClassCase {
    const char* name;
    // The row of the failing class: 0, 5 and 9 for ten classes, and 0, 4 and 7 for eight.
    size_t row(const Library& library) const
    {
        return std::string(name) == "first"    ? 0
               : std::string(name) == "middle" ? library.components.size() / 2
                                               : library.components.size() - 1;
    }
};

TEST_P(HealthProviders, FailedUpCallSkipsOnlyThatClass)
{
    addOnePerClass();
    // The failing class is placed first, in the middle and last, so skipping is checked wherever
    // the class comes in the loop.
    for (const FailedClassCase c : {FailedClassCase{"first"}, FailedClassCase{"middle"}, FailedClassCase{"last"}}) {
        SCOPED_TRACE(c.name);
        const size_t row = c.row(lib());
        const std::string& skipped = lib().components[row].first;
        for (bool instances : {true, false}) {
            // Classes are read once each in list order, so the class at row r is read by the
            // (r+1)-th enumeration up-call.
            probe.failNth(Fault::EnumerateInstances, static_cast<unsigned>(row + 1));
            // Clears earlier passes so that only the failure trace of this request is counted.
            log.clear();
            const Response r = instances ? enumerate() : names();
            ASSERT_TRUE(r.ok()) << r.message;
            // A skipped class leaves no message on the response.
            EXPECT_FALSE(r.hasMessage);
            EXPECT_EQ(r.doneCount, 1u);
            const size_t delivered = instances ? r.instances.size() : r.names.size();
            EXPECT_EQ(delivered, lib().components.size() - 1);
            const std::string skippedPath = componentPath(skipped, std::to_string(row));
            for (size_t i = 0; i < delivered; ++i) {
                const std::string eventId =
                    instances ? propertyText(r.instances[i], "EventID") : valueText(*r.names[i].key("EventID"));
                EXPECT_NE(eventId, "@" + skippedPath);
            }
            size_t failureTraces = 0;
            for (const auto& e : log.events()) {
                if (e.level == RQ::testing::kFailure) {
                    ++failureTraces;
                    EXPECT_NE(e.message.find("Class " + skipped + " could not be read"), std::string::npos)
                        << e.message;
                }
            }
            EXPECT_EQ(failureTraces, 1u);
        }
    }
}

TEST_P(HealthProviders, ComponentPathWithoutTextIsServedWithoutIt)
{
    addOnePerClass();
    // The first path turned into text is the first component's. Its EventID becomes the bare "@"
    // in names, and in instances both AlertingManagedElement and EventID are left out while the
    // other properties stay.
    probe.failNth(Fault::ObjectPathToString, 1);
    const Response r = names();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.names.size(), lib().components.size());
    EXPECT_EQ(valueText(*r.names[0].key("EventID")), "@");
    EXPECT_EQ(valueText(*r.names[1].key("EventID")), "@" + componentPath(lib().components[1].first, "1"));

    probe.failNth(Fault::ObjectPathToString, 1);
    const Response all = enumerate();
    ASSERT_TRUE(all.ok()) << all.message;
    ASSERT_EQ(all.instances.size(), lib().components.size());
    EXPECT_EQ(all.instances[0].property("AlertingManagedElement"), nullptr);
    EXPECT_EQ(all.instances[0].property("EventID"), nullptr);
    EXPECT_EQ(propertyText(all.instances[0], "Status"), "OK");
    EXPECT_EQ(propertyText(all.instances[1], "EventID"), "@" + componentPath(lib().components[1].first, "1"));
}

TEST_P(HealthProviders, ExceptionWhileBuildingIsAFailureOnTheStatusOnly)
{
    addOnePerClass();
    for (bool instances : {true, false}) {
        SCOPED_TRACE(instances ? "instances" : "names");
        // An exception in the second class read aborts the whole request: no partial results, no
        // Done and nothing on stderr.
        probe.throwNth(Fault::EnumerateInstances, 2);
        ::testing::internal::CaptureStderr();
        const Response r = instances ? enumerate() : names();
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
        EXPECT_EQ(r.message, "Building the health objects failed: broker operation failed with an exception");
        EXPECT_TRUE(r.instances.empty());
        EXPECT_TRUE(r.names.empty());
        EXPECT_EQ(r.doneCount, 0u);
        EXPECT_EQ(console, "");
        // No later class is read.
        EXPECT_EQ(probe.calls(Fault::EnumerateInstances), 2u);
    }
}

TEST_P(HealthProviders, BrokerWithoutDateTimeStopsTheInstancesWithItsError)
{
    addOnePerClass();
    // The third instance cannot get its EventTime: the two instances already made are delivered,
    // the request ends in failure, and Done is still sent once.
    probe.failNth(Fault::NewDateTime, 3);
    const Response r = enumerate();
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.instances.size(), 2u);
    EXPECT_EQ(r.doneCount, 1u);
}

TEST_P(HealthProviders, SampleDataGivesEveryComponentItsHealth)
{
    // A separate host over the sample classes, which bring their own components; the request names
    // componentNamespace rather than kRequestNs.
    cimhost::CimHost sample;
    sample.loadClasses(lib().sample);
    sample.loadProvider(lib().provider, lib().path);
    const Response r = sample.enumerateInstances(classPath(lib().componentNamespace, lib().served));
    ASSERT_TRUE(r.ok()) << r.message;
    // At least one health instance per listed class.
    EXPECT_GE(r.instances.size(), lib().components.size());
    std::map<std::string, unsigned> severities;
    for (const InstanceData& health : r.instances) {
        ++severities[propertyText(health, "PerceivedSeverity")];
    }
    EXPECT_GE(severities.size(), 4u); // a spread of Status values
}

// cmpihealth alone: the event class of a component class and its severity.
class HealthEvents : public HealthProviders {
protected:
    // The one health instance served for one component of the class, with a Status text (none: a
    // Status that is not a text).
    InstanceData healthOf(const std::string& componentClass, const std::optional<std::string>& status)
    {
        // A fresh host per call, so the one instance returned belongs to this component alone.
        cimhost::CimHost fresh;
        fresh.loadClasses(lib().classes);
        fresh.loadProvider(lib().provider, lib().path);
        InstanceData component;
        component.path = classPath("root/qvorq", componentClass, {{"DeviceID", Value::ofString("x")}});
        // With no status given, Status becomes the uint16 7, a value that is not a text.
        component.properties.push_back({"Status", status ? Value::ofString(*status) : Value::ofUint16(7)});
        fresh.addFixture(component);
        const Response r = fresh.enumerateInstances(classPath(kRequestNs, lib().served));
        EXPECT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.instances.size(), 1u);
        return r.instances.empty() ? InstanceData() : r.instances[0];
    }
};

struct EventCase {
    const char* componentClass;
    std::optional<std::string> status; // none: Status unreadable (not a text)
    const char* eventClass;            // null: none
};

TEST_P(HealthEvents, EventClassFollowsClassAndSeverity)
{
    // Network adapter: Status "OK" gives severity 2 and the online event. The statuses with
    // severity 3, "Stopped" included in cmpihealth, give the offline event, and every other
    // severity gives none.
    const EventCase cases[] = {
        {"QvoLMR_PhysicalNetworkAdapter", "OK", "QvoLMR_NetworkAdapterOnlineEvent"},
        {"QvoLMR_PhysicalNetworkAdapter", "Degraded", "QvoLMR_NetworkAdapterOfflineEvent"},
        {"QvoLMR_PhysicalNetworkAdapter", "Lost Comm", "QvoLMR_NetworkAdapterOfflineEvent"},
        {"QvoLMR_PhysicalNetworkAdapter", "Pred Fail", "QvoLMR_NetworkAdapterOfflineEvent"},
        {"QvoLMR_PhysicalNetworkAdapter", "Stopped", "QvoLMR_NetworkAdapterOfflineEvent"},
        {"QvoLMR_PhysicalNetworkAdapter", "Error", nullptr},
        {"QvoLMR_PhysicalNetworkAdapter", "NonRecover", nullptr},
        {"QvoLMR_PhysicalNetworkAdapter", "Stressed", nullptr},
        {"QvoLMR_PhysicalNetworkAdapter", "No Contact", nullptr},
        {"QvoLMR_PhysicalNetworkAdapter", "Whatever", nullptr},
        {"QvoLMR_PhysicalNetworkAdapter", std::nullopt, nullptr},
        {"QvoLMR_TemperatureSensor", "Error", "QvoLMR_TemperatureEvent"},
        {"QvoLMR_VoltageSensor", "Whatever", "QvoLMR_VoltageEvent"},
        {"QvoLMR_Tachometer", "OK", "QvoLMR_FanEvent"},
        {"QvoLMR_PowerSupply", "OK", "QvoLMR_PowerSupplyEvent"},
        {"qvolmr_processor", "Degraded", "QvoLMR_ProcessorPFEvent"},
        {"QvoLMR_PhysicalMemory", "OK", "QvoLMR_MemoryPFEvent"},
        {"QvoLMR_Chassis", "Error", nullptr},
        {"QvoLMR_DiskDrive", "Error", nullptr},
        {"QvoLMR_CacheMemory", "Error", nullptr},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(std::string(c.componentClass) + " " + c.status.value_or("<not a text>"));
        const InstanceData health = healthOf(c.componentClass, c.status);
        if (c.eventClass == nullptr) {
            EXPECT_EQ(health.property("IndicationClassName"), nullptr);
        } else {
            EXPECT_EQ(propertyText(health, "IndicationClassName"), c.eventClass);
        }
        // A Status that is not a text is served as the empty text, with severity 0 and its own
        // description.
        if (!c.status) {
            EXPECT_EQ(propertyText(health, "Description"), "Component reports no status");
            EXPECT_EQ(propertyText(health, "PerceivedSeverity"), "0");
            EXPECT_EQ(propertyText(health, "Status"), "");
        }
    }
}

// Component class names compare without case: every class that has an event class gives it
// also when the up-call hands the component back with its class name in lower or upper case.
TEST_P(HealthEvents, EventClassOfAComponentClassInAnotherCase)
{
    const EventCase cases[] = {
        {"qvolmr_temperaturesensor", "OK", "QvoLMR_TemperatureEvent"},
        {"QVOLMR_VOLTAGESENSOR", "OK", "QvoLMR_VoltageEvent"},
        {"qvolmr_tachometer", "OK", "QvoLMR_FanEvent"},
        {"QVOLMR_POWERSUPPLY", "OK", "QvoLMR_PowerSupplyEvent"},
        {"QVOLMR_PROCESSOR", "OK", "QvoLMR_ProcessorPFEvent"},
        {"qvolmr_physicalmemory", "OK", "QvoLMR_MemoryPFEvent"},
        {"qvolmr_physicalnetworkadapter", "OK", "QvoLMR_NetworkAdapterOnlineEvent"},
        {"QVOLMR_PHYSICALNETWORKADAPTER", "Degraded", "QvoLMR_NetworkAdapterOfflineEvent"},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.componentClass);
        EXPECT_EQ(propertyText(healthOf(c.componentClass, c.status), "IndicationClassName"), c.eventClass);
    }
}

TEST_P(HealthEvents, ChassisErrorKeepsItsAlertTypeAndSeverity)
{
    // The chassis has AlertType 8 and no event class, yet "Error" still gives it severity 6.
    addComponent("QvoLMR_Chassis", "c", std::string("Error"));
    const Response r = enumerate();
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(propertyText(r.instances[0], "AlertType"), "8");
    EXPECT_EQ(propertyText(r.instances[0], "PerceivedSeverity"), "6");
    EXPECT_EQ(r.instances[0].property("IndicationClassName"), nullptr);
}

TEST_P(HealthEvents, InstanceNamesLogTheirWay)
{
    // Only the processor class is known to the host: every other class is skipped with a trace.
    addComponent("QvoLMR_Processor", "0", std::string("OK"));
    addComponent("QvoLMR_Processor", "1", std::string("Degraded"));
    const Response r = names();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.names.size(), 2u);

    using namespace RQ::testing;
    const std::string names = "RQ::HealthComposite::Health_EnumInstanceNames";
    const std::string paths = "RQ::HealthComposite::HealthFactory::getAllHealthCMPIObjPaths";
    const std::string factory = "HealthObjectFactory";
    // The entry and exit of Health_EnumInstanceNames frame the factory's own trace; "10" is the
    // length of the class list.
    Events expected = providerEntry(names, "HealthProvider", 64) +
                      Events{entering(paths, factory, 118), variable(paths, factory, 126, "size", "10")};
    // Per listed class, in order, the processor class reads fine and sends both of its paths,
    // while every other class logs one failure.
    for (const auto& row : kHealth.components) {
        if (row.first == "QvoLMR_Processor") {
            expected.push_back(message(paths, factory, 142, kFlow, "CB call success"));
            expected.push_back(message(paths, factory, 188, kFlow, "ObjectPath sent"));
            expected.push_back(message(paths, factory, 188, kFlow, "ObjectPath sent"));
        } else {
            expected.push_back(message(paths, factory, 139, kFailure,
                                       "Class " + row.first + " could not be read (unknown class " + row.first + ")"));
        }
    }
    // Then the factory's exit, the path count 2 and the provider's exit, at the values kept in
    // kEnumInstanceNamesLines.
    expected = expected +
               Events{exiting(paths, factory, 214), variable(names, "HealthProvider", 98, "sizeObjePaths", "2")} +
               providerExit(names, "HealthProvider", 112);
    EXPECT_EQ(loggedEvents(log.events()), expected);
}

TEST_P(HealthEvents, FailedPathBuildIsLoggedAndReported)
{
    addOnePerClass();
    // An exception on the very first class read: the factory exits right after logging the list
    // size, and the provider logs kPathsFailedText and its failure exit.
    probe.throwNth(Fault::EnumerateInstances, 1);
    const Response r = names();
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    using namespace RQ::testing;
    const std::string names = "RQ::HealthComposite::Health_EnumInstanceNames";
    const std::string paths = "RQ::HealthComposite::HealthFactory::getAllHealthCMPIObjPaths";
    const Events expected =
        providerEntry(names, "HealthProvider", 64) +
        Events{entering(paths, "HealthObjectFactory", 118), variable(paths, "HealthObjectFactory", 126, "size", "10"),
               exiting(paths, "HealthObjectFactory", 207),
               message(names, "HealthProvider", 80, kFailure, "getAllHealthCMPIObjPaths failed")} +
        providerExit(names, "HealthProvider", 82);
    EXPECT_EQ(loggedEvents(log.events()), expected);
}

TEST_P(HealthEvents, GetInstanceWithoutKeysFramesItsExit)
{
    // The keyless refusal logs only entry 185 and the keyless exit 198, never the normal exit.
    host.getInstance(classPath(kRequestNs, lib().served));
    const std::string get = "RQ::HealthComposite::Health_GetInstance";
    EXPECT_EQ(RQ::testing::loggedEvents(log.events()), RQ::testing::providerEntry(get, "HealthProvider", 185) +
                                                           RQ::testing::providerExit(get, "HealthProvider", 198));
}

// HealthEvents runs for cmpihealth alone.
INSTANTIATE_TEST_SUITE_P(Library, HealthEvents, ::testing::Values(&kHealth),
                         [](const auto& info) { return std::string(info.param->name); });

// cmpihoxhealth alone: ElementName of the numeric sensors, traces with parameter lists.
class HoxHealth : public HealthProviders {};

TEST_P(HoxHealth, NumericSensorsCarryTheirElementName)
{
    // ElementName is copied only from components of the sensor class that have one: the CPU
    // processor's ElementName is dropped, and the unnamed sensor gets none.
    addComponent("QvoRQ_CPUProcessor", "cpu", std::string("OK"), false, "CPU 1");
    addComponent("QvoRQ_NumericSensor", "named", std::string("OK"), false, "Ambient Temp");
    addComponent("QvoRQ_NumericSensor", "unnamed", std::string("OK"));
    const Response r = enumerate();
    ASSERT_EQ(r.instances.size(), 3u);
    EXPECT_EQ(r.instances[0].property("ElementName"), nullptr);
    EXPECT_EQ(propertyText(r.instances[1], "ElementName"), "Ambient Temp");
    EXPECT_EQ(r.instances[2].property("ElementName"), nullptr);
    // The Hox library sets no event class, even for a sensor.
    EXPECT_EQ(r.instances[1].property("IndicationClassName"), nullptr);
}

TEST_P(HoxHealth, BuildersTraceTheirParametersAtDetailLevel)
{
    addComponent("QvoRQ_NumericSensor", "s", std::string("OK"));
    // The third enumeration throws, so getAllHoxHealthCMPIInstances logs one entering trace and
    // one exiting trace besides its failure.
    probe.throwNth(Fault::EnumerateInstances, 3);
    enumerate();
    const std::string instances = "RQ::HoxHealthObjectFactory::getAllHoxHealthCMPIInstances";
    std::vector<std::string> texts;
    for (const auto& e : log.events()) {
        if (e.function == instances && e.level != RQ::testing::kFailure) {
            EXPECT_EQ(e.level, 3000);
            EXPECT_EQ(e.file, "HoxHealthObjectFactory");
            texts.push_back(e.message);
        }
        EXPECT_EQ(e.message.find("'propertyVar'"), std::string::npos);
    }
    ASSERT_EQ(texts.size(), 2u);
    // Addresses as a stream prints them: hexadecimal, with or without "0x".
    const std::string pointer = "(0x)?[0-9a-fA-F]+";
    // Each parameter is printed as name=value. %s stands for the flag's name and is replaced per
    // trace, because entry and exit spell it differently.
    const std::string list = " broker=" + pointer + " context=" + pointer + " ref=" + pointer +
                             " properties=" + pointer + " %s=0 instances=" + pointer + " status=" + pointer;
    // Builds the whole-text pattern for one trace: the head, the file and the logged line value,
    // then the parameter list.
    auto matches = [&](const std::string& text, const std::string& head, const char* flag, int line) {
        std::string pattern =
            head + "\\(\\) in HoxHealthObjectFactory \\[Line: " + std::to_string(line) + "\\],Parameters List: " + list;
        pattern.replace(pattern.find("%s"), 2, flag);
        return std::regex_match(text, std::regex(pattern));
    };
    EXPECT_TRUE(
        matches(texts[0], "ENTERING: RQ::HoxHealthObjectFactory::getAllHoxHealthCMPIInstances", "isObjPath", 236))
        << texts[0];
    // The exit after an exception names the flag " isobjPath=".
    EXPECT_TRUE(
        matches(texts[1], "EXITING: RQ::HoxHealthObjectFactory::getAllHoxHealthCMPIInstances", "isobjPath", 303))
        << texts[1];
}

// HoxHealth runs for cmpihoxhealth alone.
INSTANTIATE_TEST_SUITE_P(Library, HoxHealth, ::testing::Values(&kHoxHealth),
                         [](const auto& info) { return std::string(info.param->name); });

} // namespace
