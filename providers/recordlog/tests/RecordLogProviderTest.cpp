// cmpirecordlog loaded by the CIM host through its factory exports, over event logs the test sets
// up in the registry stand-in and QvoRQ_ instances given to the host as fixtures; assertions on
// what comes back through the broker, the broker traces, the log events and the handles left open.
#include "RegistryFixture.h"

#include <cimhost/testing/HostTesting.h>
#include <providercommon/testing/LogEvents.h>
#include <providercommon/testing/ProviderTest.h>
#include <qv/testing/EventLogStandin.h>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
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
using recordlogtest::dnsHostName;
using recordlogtest::TempFolder;
using recordlogtest::TestKey;
using RQ::testing::propertyNames;
using RQ::testing::propertyText;
namespace standin = qv::win32::testing;

// Namespace of every request to the served classes; served instances and names carry it.
constexpr char kNs[] = "root/cimv2";
// Where the upstream QvoRQ_ classes and fixtures live, the same namespace the provider forwards
// methods to.
constexpr char kUpstreamNs[] = "root/qvose";
constexpr char kServices[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog";
// tracesOf counts only traces of this component.
constexpr char kTraceComponent[] = "CompositeRecordLogProvider";
// Traced once for each instance returned, so its count equals the number of instances served.
constexpr char kReturningText[] = "***Returning One RecorLog instance***";

// Counts the probe's traces whose level, component and whole text all match.
unsigned tracesOf(const HostProbe& probe, int level, const std::string& textWanted)
{
    unsigned count = 0;
    for (const auto& t : probe.traces()) {
        count += t.level == level && t.component == kTraceComponent && t.text == textWanted ? 1 : 0;
    }
    return count;
}

// An upstream record log path with InstanceID as its only key, used as a reference end and, under
// the name "Nowhere", as a reference that matches nothing.
ObjectPathData upstreamLog(const std::string& id)
{
    return classPath(kUpstreamNs, "QvoRQ_RecordLog", {{"InstanceID", Value::ofString(id)}});
}

// An upstream log entry path with all four keys, belonging to the System log on this host.
ObjectPathData upstreamEntry(const std::string& id)
{
    return classPath(kUpstreamNs, "QvoRQ_LogEntry",
                     {{"InstanceID", Value::ofString(id)},
                      {"LogInstanceID", Value::ofString("System@" + dnsHostName())},
                      {"LogName", Value::ofString("System")},
                      {"RecordID", Value::ofString(id)}});
}

// Each test loads the served classes and the composite provider, plus the upstream provider
// serving QvoRQ_RecordLog, which answers the forwarded methods.
class RecordLogProvider : public RQ::testing::ProviderTest<> {
public:
    void SetUp() override
    {
        // Reset before loading, so no event log of an earlier test is visible to the provider.
        standin::resetEventLogStandin();
        load(RECORDLOG_CLASSES, RECORDLOG_PROVIDER, {"CompositeRecordLogProvider"});
        host.loadProvider("UpstreamRecordLog", RECORDLOG_UPSTREAM);
        // Forwarded ClearLog calls reach the upstream provider only through this routing.
        host.serveClass("QvoRQ_RecordLog", "UpstreamRecordLog");
    }
    void TearDown() override
    {
        // The test's own keys close first, so any handle still open at the check is one the
        // provider left.
        keys.clear();
        EXPECT_EQ(standin::openHandleCount(), 0u) << "a registry key, event log or file was left open";
        standin::resetEventLogStandin();
    }

    // A log's key below the services key, with its event log holding `records`.
    TestKey& addLog(const std::string& name, DWORD records)
    {
        keys.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, std::string(kServices) + "\\" + name));
        // Sets the event log under the same name as its key, so the reader finds both.
        standin::setEventLog(name, records);
        return *keys.back();
    }

    // Application (2000 records, 20 MiB maximum, a file of 1092 KiB, kept forever), Empty (no
    // records), Security (300000 records, the same sizes, Retention 604800), Shut (cannot be
    // opened).
    void addServerLogs()
    {
        // One file of 1118208 bytes (1092 KiB) shared by Application and Security; with MaxSize
        // 20971520 (20 MiB), Application's 2000 records give 2000 x 20480 / 1092 = 37509 after
        // truncation.
        std::string const file = folder.file("app.evt", 1118208);
        TestKey& application = addLog("Application", 2000);
        application.setDword("MaxSize", 20971520);
        // All ones gives OverwritePolicy 7; Security's 604800 gives 0.
        application.setDword("Retention", 0xFFFFFFFFu);
        application.setText("File", file);
        // Empty holds no records and Shut cannot be opened, so only Application and Security are
        // served.
        addLog("Empty", 0);
        TestKey& security = addLog("Security", 300000);
        security.setDword("MaxSize", 20971520);
        security.setDword("Retention", 604800);
        security.setText("File", file);
        addLog("Shut", 9);
        // Sets Shut again with the open flag false, so opening its event log fails.
        standin::setEventLog("Shut", 9, false);
    }

    void addEntryFixtures()
    {
        // Two entries, "1" and "2", whose properties begin with their keys in path order.
        for (const char* id : {"1", "2"}) {
            InstanceData entry;
            entry.path = upstreamEntry(id);
            entry.properties = entry.path.keys;
            entry.properties.push_back({"RecordData", Value::ofString(std::string("data ") + id)});
            entry.properties.push_back({"RecordFormat", Value::ofString("string")});
            entry.properties.push_back({"ElementName", Value::ofString("System record")});
            entry.properties.push_back({"CreationTimestamp", Value::ofDateTime({1700000000000000ull, false, 60})});
            addUpstream(entry);
        }
    }

    // One instance of each association, both with the System log as their log end.
    void addAssociationFixtures()
    {
        InstanceData use;
        use.path = classPath(
            kUpstreamNs, "QvoRQ_UseOfLog",
            {{"Antecedent", Value::ofRef(upstreamLog("System"))},
             {"Dependent", Value::ofRef(classPath(kUpstreamNs, "QvoRQ_Server", {{"Name", Value::ofString("srv")}}))}});
        use.properties = use.path.keys;
        addUpstream(use);
        InstanceData manages;
        manages.path =
            classPath(kUpstreamNs, "QvoRQ_LogManagesRecord",
                      {{"Log", Value::ofRef(upstreamLog("System"))}, {"Record", Value::ofRef(upstreamEntry("1"))}});
        manages.properties = manages.path.keys;
        addUpstream(manages);
    }

    // An upstream instance as the host hands it back; with upstreamInLowerCase, every class name in
    // it (its own and those of its references) spelt in lower case.
    void addUpstream(InstanceData instance)
    {
        // Respelling happens at add time, so upstreamInLowerCase must be set before the fixtures
        // are added.
        if (upstreamInLowerCase) {
            instance.path = respelled(instance.path, false);
            for (NamedValue& property : instance.properties) {
                // Reference properties are respelled like the path, so the class names inside them
                // change too.
                if (property.value.type == CMPI_ref) {
                    property.value = Value::ofRef(respelled(*property.value.ref, false));
                }
            }
        }
        host.addFixture(instance);
    }

    // The path with its class name, and those of the paths its keys refer to, in upper or lower case.
    static ObjectPathData respelled(ObjectPathData path, bool upper)
    {
        for (char& ch : path.className) {
            ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch))
                                         : std::tolower(static_cast<unsigned char>(ch)));
        }
        // Recurses into referenced paths, so reference keys nested at any depth are respelled.
        for (NamedValue& key : path.keys) {
            if (key.value.type == CMPI_ref) {
                key.value = Value::ofRef(respelled(*key.value.ref, upper));
            }
        }
        return path;
    }

    bool upstreamInLowerCase = false;
    // Folder holding the log files the keys name, created per test.
    TempFolder folder{"provider"};
    // Owning the keys keeps them in the registry until TearDown clears them.
    std::vector<std::unique_ptr<TestKey>> keys;
};

TEST_F(RecordLogProvider, ServesEveryLogThatHoldsRecords)
{
    addServerLogs();
    const Response r = host.enumerateInstances(classPath(kNs, "Windows_RecordLog"));
    ASSERT_TRUE(r.ok()) << r.message;
    // Two of the four logs: Empty holds no records and Shut cannot be opened.
    ASSERT_EQ(r.instances.size(), 2u);
    EXPECT_EQ(r.doneCount, 1u);
    const InstanceData& application = r.instances[0];
    // The property names in the exact order the provider sets them.
    EXPECT_EQ(propertyNames(application),
              (std::vector<std::string>{"HealthState", "InstanceID", "ElementName", "Name", "OverwritePolicy",
                                        "MaxNumberOfRecords", "CurrentNumberOfRecords", "OperationalStatus"}));
    EXPECT_EQ(propertyText(application, "InstanceID"), "Application@" + dnsHostName());
    EXPECT_EQ(propertyText(application, "ElementName"), "Application");
    EXPECT_EQ(propertyText(application, "Name"), "Application");
    EXPECT_EQ(propertyText(application, "HealthState"), "5");
    EXPECT_EQ(propertyText(application, "OverwritePolicy"), "7");
    EXPECT_EQ(propertyText(application, "MaxNumberOfRecords"), "37509");
    EXPECT_EQ(propertyText(application, "CurrentNumberOfRecords"), "2000");
    // OperationalStatus holds the single value 2.
    EXPECT_EQ(propertyText(application, "OperationalStatus"), "{2}");
    // The estimate is a uint64, so values over 32 bits survive.
    EXPECT_EQ(application.property("MaxNumberOfRecords")->type, CMPI_uint64);
    EXPECT_EQ(application.path.host, dnsHostName());
    EXPECT_EQ(application.path.nameSpace, kNs);

    const InstanceData& security = r.instances[1];
    EXPECT_EQ(propertyText(security, "InstanceID"), "Security@" + dnsHostName());
    EXPECT_EQ(propertyText(security, "OverwritePolicy"), "0");
    // 300000 x 20480 / 1092, without the product losing its high bits.
    EXPECT_EQ(propertyText(security, "MaxNumberOfRecords"), "5626373");
    // One returning trace for each of the two logs served.
    EXPECT_EQ(tracesOf(probe, CMPI_LEV_INFO, kReturningText), 2u);
}

// Subkeys of the services key that are no logs ("Parameters", "State": none of "MaxSize", "File",
// "Retention") are not served, although Windows opens the Application log for their names.
TEST_F(RecordLogProvider, SubkeysThatAreNoLogsAreNotServed)
{
    addServerLogs();
    // Parameters holds none of MaxSize, File or Retention, so it is no log.
    keys.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, std::string(kServices) + "\\Parameters"));
    keys.back()->setText("ServiceDll", "%SystemRoot%\\System32\\wevtsvc.dll");
    keys.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, std::string(kServices) + "\\State"));
    keys.back()->setDword("LastAliveStamp", 7);
    const Response r = host.enumerateInstances(classPath(kNs, "Windows_RecordLog"));
    ASSERT_TRUE(r.ok()) << r.message;
    std::vector<std::string> names;
    for (const InstanceData& log : r.instances) {
        names.push_back(propertyText(log, "Name"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Application", "Security"}));
}

// A file under 1 KiB and no Retention value leave both derived properties out, while the log is
// still served.
TEST_F(RecordLogProvider, LogsWithoutSizesLeaveTheirPropertiesUnset)
{
    TestKey& bare = addLog("Bare", 4);
    bare.setText("File", folder.file("small.evt", 1023));
    bare.setDword("MaxSize", 4096);
    const Response r = host.enumerateInstances(classPath(kNs, "Windows_RecordLog"));
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(r.instances[0].property("OverwritePolicy"), nullptr);
    EXPECT_EQ(r.instances[0].property("MaxNumberOfRecords"), nullptr);
}

TEST_F(RecordLogProvider, InstanceNamesCarryTheRequestNamespaceAndTheDnsHostName)
{
    addServerLogs();
    // Class names are served without regard to case.
    const Response r = host.enumerateInstanceNames(classPath(kNs, "windows_recordlog"));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.names.size(), 2u);
    EXPECT_EQ(r.names[0].toString(),
              "//" + dnsHostName() + "/root/cimv2:Windows_RecordLog.InstanceID=\"Application@" + dnsHostName() + "\"");
    EXPECT_EQ(r.doneCount, 1u);
}

TEST_F(RecordLogProvider, UnreadableEventLogRegistryFailsTheRequest)
{
    // A services key with no subkeys makes the reader's constructor throw, failing all three
    // requests alike.
    TestKey services(HKEY_LOCAL_MACHINE, kServices); // no subkeys
    for (const Response& r :
         {host.enumerateInstances(classPath(kNs, "Windows_RecordLog")),
          host.enumerateInstanceNames(classPath(kNs, "Windows_RecordLog")),
          host.getInstance(classPath(kNs, "Windows_RecordLog", {{"InstanceID", Value::ofString("System@x")}}))}) {
        EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
        EXPECT_EQ(r.message, "Could not access Record Log");
        // A failed collection signals no completion.
        EXPECT_EQ(r.doneCount, 0u);
        EXPECT_TRUE(r.instances.empty());
    }
}

TEST_F(RecordLogProvider, ALogWhoseInstanceCannotBeBuiltIsPassedOver)
{
    addServerLogs();
    // The first instance built fails, so Application is lost and Security alone is served.
    probe.failNth(Fault::NewInstance, 1);
    const Response r = host.enumerateInstances(classPath(kNs, "Windows_RecordLog"));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(propertyText(r.instances[0], "ElementName"), "Security");
}

struct UpCallCase {
    const char* served;
    const char* upstream;
    std::vector<std::string> properties;
    // One Windows_LogEntry for each of the two entry fixtures, one instance for each association.
    size_t fixtures; // upstream instances the fixtures give
};

class UpCallClasses : public RecordLogProvider, public ::testing::WithParamInterface<UpCallCase> {};

TEST_P(UpCallClasses, CopyTheirUpstreamInstances)
{
    addEntryFixtures();
    addAssociationFixtures();
    const UpCallCase& c = GetParam();
    const Response r = host.enumerateInstances(classPath(kNs, c.served));
    ASSERT_TRUE(r.ok()) << r.message;
    // The upstream instances straight from the host, to compare with the copies property by
    // property.
    std::vector<InstanceData> upstream = host.enumerateInstances(classPath(kUpstreamNs, c.upstream)).instances;
    ASSERT_FALSE(upstream.empty());
    ASSERT_EQ(r.instances.size(), upstream.size());
    for (std::size_t i = 0; i < upstream.size(); ++i) {
        // Each copy takes the served class name, the request namespace and the DNS host name,
        // while keeping the upstream property values.
        EXPECT_EQ(r.instances[i].path.className, c.served);
        EXPECT_EQ(r.instances[i].path.nameSpace, kNs);
        EXPECT_EQ(r.instances[i].path.host, dnsHostName());
        EXPECT_EQ(propertyNames(r.instances[i]), c.properties);
        for (const std::string& name : c.properties) {
            EXPECT_EQ(propertyText(r.instances[i], name.c_str()), propertyText(upstream[i], name.c_str())) << name;
        }
    }
    EXPECT_EQ(tracesOf(probe, CMPI_LEV_INFO, kReturningText), upstream.size());

    // An up-call that fails serves nothing and hands back the broker's status, completed.
    probe.failNth(Fault::EnumerateInstances, 1);
    const Response failed = host.enumerateInstances(classPath(kNs, c.served));
    EXPECT_EQ(failed.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(failed.message, "injected failure");
    EXPECT_TRUE(failed.instances.empty());
    EXPECT_EQ(failed.doneCount, 1u);

    // An element the broker fails to hand fails the request with the broker's status, although
    // the enumeration goes on to say it has no more.
    probe.failNth(Fault::EnumerationNext, 1);
    const Response cut = host.enumerateInstances(classPath(kNs, c.served));
    EXPECT_EQ(cut.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(cut.message, "injected failure");
    EXPECT_TRUE(cut.instances.empty());
    EXPECT_EQ(cut.doneCount, 1u);
}

// OpenPegasus hands every element with the null-value flag set beside its instance: each is
// copied, while a null element is skipped.
TEST_P(UpCallClasses, CopyFlaggedElementsAndSkipNullOnes)
{
    addEntryFixtures();
    addAssociationFixtures();
    probe.handUpCallElements({true, true});
    const UpCallCase& c = GetParam();
    const Response r = host.enumerateInstances(classPath(kNs, c.served));
    ASSERT_TRUE(r.ok()) << r.message;
    // Every flagged fixture element is copied, none dropped or doubled.
    EXPECT_EQ(r.instances.size(), c.fixtures);
    for (const InstanceData& instance : r.instances) {
        EXPECT_EQ(propertyNames(instance), c.properties);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpCallClasses,
    ::testing::Values(UpCallCase{"Windows_LogEntry",
                                 "QvoRQ_LogEntry",
                                 {"InstanceID", "LogInstanceID", "LogName", "RecordID", "RecordData", "RecordFormat",
                                  "ElementName", "CreationTimestamp"},
                                 2},
                      UpCallCase{"Windows_UseOfLog", "QvoRQ_UseOfLog", {"Antecedent", "Dependent"}, 1},
                      UpCallCase{"Windows_LogManagesRecord", "QvoRQ_LogManagesRecord", {"Log", "Record"}, 1}),
    [](const auto& info) { return std::string(info.param.served); });

// The associations the library serves (through its instance interface only): the role of each
// end, the class it names and their order, on instances and on instance names.
struct RolesCase {
    const char* association;
    // Each reference property as "Role=Class", in the order it is held.
    std::vector<std::string> roles; // "Role=Class", in order
};

class AssociationRoles : public RecordLogProvider, public ::testing::WithParamInterface<RolesCase> {};

TEST_P(AssociationRoles, NameTheirEndsInOrder)
{
    addEntryFixtures();
    addAssociationFixtures();
    const RolesCase& c = GetParam();
    const Response instances = host.enumerateInstances(classPath(kNs, c.association));
    ASSERT_TRUE(instances.ok()) << instances.message;
    ASSERT_EQ(instances.instances.size(), 1u);
    // Roles and their order on the full instance's properties.
    EXPECT_EQ(RQ::testing::referenceRoles(instances.instances[0].properties), c.roles);

    const Response names = host.enumerateInstanceNames(classPath(kNs, c.association));
    ASSERT_TRUE(names.ok()) << names.message;
    ASSERT_EQ(names.names.size(), 1u);
    EXPECT_EQ(names.names[0].className, c.association);
    // The same roles and order among the name's keys.
    EXPECT_EQ(RQ::testing::referenceRoles(names.names[0].keys), c.roles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AssociationRoles,
    ::testing::Values(RolesCase{"Windows_UseOfLog", {"Antecedent=QvoRQ_RecordLog", "Dependent=QvoRQ_Server"}},
                      RolesCase{"Windows_LogManagesRecord", {"Log=QvoRQ_RecordLog", "Record=QvoRQ_LogEntry"}}),
    [](const auto& info) { return std::string(info.param.association); });

TEST_F(RecordLogProvider, AClassNotServedFails)
{
    cimhost::ClassDef other;
    other.name = "Windows_Other";
    other.properties.push_back({"Name", CMPI_string, true});
    host.classes().add(other);
    // The provider is asked for a class it does not serve: the collection fails, signals no
    // completion, and traces a warning.
    host.serveClass("Windows_Other", "CompositeRecordLogProvider");
    const Response r = host.enumerateInstances(classPath(kNs, "Windows_Other"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.doneCount, 0u);
    EXPECT_EQ(tracesOf(probe, CMPI_LEV_WARNING, "***No instance found***"), 1u);
}

struct GetCase {
    const char* name;
    const char* className;
    // False makes the request's first key name nothing served.
    bool found;
};

class GetInstance : public RecordLogProvider, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetInstance, FindsTheInstanceTheRequestNames)
{
    addServerLogs();
    addEntryFixtures();
    addAssociationFixtures();
    const GetCase& c = GetParam();
    // The request path of the first instance served, or of none.
    std::vector<ObjectPathData> names = host.enumerateInstanceNames(classPath(kNs, c.className)).names;
    ASSERT_FALSE(names.empty());
    ObjectPathData request = names.back();
    // The request carries no host, while the path found carries the DNS host name.
    request.host.clear();
    if (!c.found) {
        Value& first = request.keys.front().value;
        // A reference key is pointed at a log named "Nowhere", a string key set to "nowhere".
        first = first.type == CMPI_ref ? Value::ofRef(upstreamLog("Nowhere")) : Value::ofString("nowhere");
    }
    // A property list that leaves out the keys.
    const Response r = host.getInstance(request, std::vector<std::string>{"ElementName"});
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.doneCount, 1u);
    // A request matching nothing still succeeds with one completion and no instance.
    ASSERT_EQ(r.instances.size(), c.found ? 1u : 0u);
    if (c.found) {
        // The path found equals the name, host included.
        EXPECT_EQ(r.instances[0].path, names.back());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GetInstance,
                         ::testing::Values(GetCase{"RecordLog", "Windows_RecordLog", true},
                                           GetCase{"RecordLogMissing", "Windows_RecordLog", false},
                                           GetCase{"LogEntry", "Windows_LogEntry", true},
                                           GetCase{"LogEntryMissing", "Windows_LogEntry", false},
                                           GetCase{"UseOfLog", "Windows_UseOfLog", true},
                                           GetCase{"UseOfLogMissing", "Windows_UseOfLog", false},
                                           GetCase{"LogManagesRecord", "Windows_LogManagesRecord", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordLogProvider, GetWithoutKeysFails)
{
    // A get without keys fails with completion signalled, unlike a failed collection.
    const Response r = host.getInstance(classPath(kNs, "Windows_RecordLog"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "At least one key should be passed");
    EXPECT_EQ(r.doneCount, 1u);
    // The rejection is traced at info level with the same text the client gets.
    EXPECT_EQ(tracesOf(probe, CMPI_LEV_INFO, "At least one key should be passed"), 1u);
}

TEST_F(RecordLogProvider, RecordLogMethodsAreForwardedWithTheirOutArgumentsAndReturnValue)
{
    const ObjectPathData log =
        classPath(kNs, "Windows_RecordLog", {{"InstanceID", Value::ofString("System@" + dnsHostName())}});
    const Response r = host.invokeMethod(log, "ClearLog", {{"Records", Value::ofUint32(7)}});
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.data.size(), 1u);
    // The upstream's own return value passes through unchanged.
    EXPECT_EQ(valueText(r.data[0]), "1007");
    ASSERT_NE(findNamed(r.outArgs, "Cleared"), nullptr);
    // The "Cleared" out argument holds the InstanceID the provider put on the forwarded path.
    EXPECT_EQ(findNamed(r.outArgs, "Cleared")->value.text, "System@" + dnsHostName());
    EXPECT_EQ(r.doneCount, 1u);

    // The upstream refuses, so the provider's fixed message replaces the broker's.
    const Response refused = host.invokeMethod(log, "ClearLog", {{"Refuse", Value::ofBoolean(true)}});
    EXPECT_EQ(refused.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(refused.message, "Execute Method Failed");
    ASSERT_EQ(refused.data.size(), 1u);
    // The return value is then the status code, 1 for ERR_FAILED.
    EXPECT_EQ(valueText(refused.data[0]), "1");
    EXPECT_EQ(refused.doneCount, 1u);
}

// A method of another class that the provider is asked for (the server routed it here) succeeds
// with 0 and is not forwarded; a method its class does not declare never reaches the provider.
TEST_F(RecordLogProvider, MethodsOfOtherClassesAreNotForwarded)
{
    cimhost::ClassDef other{"Windows_Other", "", {{"InstanceID", CMPI_string, true}}};
    other.methods.push_back({"ClearLog"});
    host.classes().add(other);
    host.serveClass("Windows_Other", "CompositeRecordLogProvider");
    const Response r =
        host.invokeMethod(classPath(kNs, "Windows_Other", {{"InstanceID", Value::ofString("1")}}), "ClearLog", {});
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.data.size(), 1u);
    EXPECT_EQ(valueText(r.data[0]), "0");
    // No up-call at all for a class other than the record log.
    EXPECT_EQ(probe.calls(Fault::InvokeMethod), 0u);

    const ObjectPathData entry = classPath(kNs, "Windows_LogEntry", {{"InstanceID", Value::ofString("1")}});
    const Response refused = host.invokeMethod(entry, "ClearLog", {});
    // The host refuses a method the class does not declare before the provider runs, so no data is
    // returned.
    EXPECT_EQ(refused.rc, CMPI_RC_ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(refused.message, "no method ClearLog in class Windows_LogEntry");
    EXPECT_TRUE(refused.data.empty());
}

// Every log event of a request, in order.
namespace events = RQ::testing;

// File names and function names the expected log events carry.
constexpr char kProviderFile[] = "RecordLogProvider";
constexpr char kFactoryFile[] = "RecordLogObjectFactory";
constexpr char kCollect[] = "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::getAllRecordLogCMPIInstances";
constexpr char kEnumInstances[] = "RQ::RecordLogComposite::LinuxRecordLog_EnumInstances";
constexpr char kGetInstance[] = "RQ::RecordLogComposite::LinuxRecordLog_GetInstance";
constexpr char kBuildEntry[] = "RQ::RecordLogComposite::CompositeRecordLogObjectFactory::makeLinuxLogEntryInstance";

struct LogCase {
    const char* name;
    std::function<Response(RecordLogProvider&)> request;
    events::Events expected;
};

class RequestLogEvents : public RecordLogProvider, public ::testing::WithParamInterface<LogCase> {};

TEST_P(RequestLogEvents, AreTheFixedTracesOfTheRequest)
{
    // Drops the load's events, so only the request's events are compared.
    log.clear();
    GetParam().request(*this);
    EXPECT_EQ(events::loggedEvents(log.events()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestLogEvents,
    ::
        testing::Values(LogCase{"EnumerateLogEntries",
                                [](RecordLogProvider& t) {
                                    InstanceData entry;
                                    // Added straight to the host, bypassing addUpstream, so no
                                    // respelling applies.
                                    entry.path = upstreamEntry("1");
                                    entry.properties = entry.path.keys;
                                    t.host.addFixture(entry);
                                    // Cleared again after the fixture is added, so only the
                                    // enumeration's events remain.
                                    t.log.clear();
                                    return t.host.enumerateInstances(classPath(kNs, "Windows_LogEntry"));
                                },
                                events::providerEntry(kEnumInstances, kProviderFile, 64) +
                                    events::Events{events::variable(kEnumInstances, kProviderFile, 72, "classname",
                                                                    "Windows_LogEntry"),
                                                   events::entering(kCollect, kFactoryFile, 88),
                                                   events::message(kCollect, kFactoryFile, 168, events::kFlow,
                                                                   "Before CB call to CLASS_QVORQ_LOGENTRY"),
                                                   events::message(kCollect, kFactoryFile, 180, events::kFlow,
                                                                   "CB call to CLASS_QVORQ_LOGENTRY SUCCESS"),
                                                   events::entering(kBuildEntry, kFactoryFile, 391),
                                                   events::exiting(kBuildEntry, kFactoryFile, 436),
                                                   events::exiting(kCollect, kFactoryFile, 304)} +
                                    events::providerExit(kEnumInstances, kProviderFile, 97)},
                        LogCase{
                            "GetWithoutEventLogs",
                            [](RecordLogProvider& t) {
                                return t.host.getInstance(
                                    classPath(kNs, "Windows_RecordLog", {{"InstanceID", Value::ofString("System@x")}}));
                            },
                            events::providerEntry(kGetInstance, kProviderFile, 188) +
                                events::Events{events::variable(kGetInstance, kProviderFile, 212, "classname",
                                                                "Windows_RecordLog"),
                                               events::entering(kCollect, kFactoryFile, 88),
                                               events::message(kCollect, kFactoryFile, 101, events::kFlow,
                                                               "Before CB call to CLASS_QVORQ_RECORDLOG"),
                                               events::exiting(kCollect, kFactoryFile, 304),
                                               events::message(kGetInstance, kProviderFile, 223, events::kFailure,
                                                               "getAllRecordLogCMPIInstances Failed")} +
                                events::providerExit(kGetInstance, kProviderFile, 225)},
                        LogCase{"GetWithoutKeys",
                                [](RecordLogProvider&
                                       t) { return t.host.getInstance(classPath(kNs, "Windows_RecordLog")); },
                                events::providerEntry(kGetInstance, kProviderFile, 188) +
                                    events::Events{events::message(kGetInstance, kProviderFile, 202, events::kFailure,
                                                                   "At least one key should be passed")} +
                                    events::providerExit(kGetInstance, kProviderFile, 251)}),
    [](const auto& info) { return std::string(info.param.name); });

// Class names compare without case: a served class spelt otherwise serves the same instances, and
// upstream instances handed back with their class names (and their references') in another case
// are still copied, and still found by a request that spells the names otherwise again.
struct SpellingCase {
    const char* name;
    const char* declared;
    // Applies to the enumeration requests, while the get request respells every class name of the
    // path.
    const char* spelled; // as the request spells the served class
    bool upstreamInLowerCase;
    std::size_t count;
};

class ClassNameSpelling : public RecordLogProvider, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(ClassNameSpelling, ServesWhatTheDeclaredNameServes)
{
    const SpellingCase& c = GetParam();
    addServerLogs();
    // Set before the fixtures are added, because addUpstream respells at add time.
    upstreamInLowerCase = c.upstreamInLowerCase;
    addEntryFixtures();
    addAssociationFixtures();

    const Response r = host.enumerateInstances(classPath(kNs, c.spelled));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), c.count);
    for (const InstanceData& instance : r.instances) {
        // Whatever the request spells, instances carry the declared class name.
        EXPECT_EQ(instance.path.className, c.declared);
    }
    const Response names = host.enumerateInstanceNames(classPath(kNs, c.spelled));
    ASSERT_TRUE(names.ok()) << names.message;
    ASSERT_EQ(names.names.size(), c.count);
    EXPECT_EQ(names.names.back().className, c.declared);

    // The last instance, asked for with every class name of its path in the other case.
    ObjectPathData request = respelled(names.names.back(), c.upstreamInLowerCase);
    // Cleared so the get request is compared on namespace, class and keys alone.
    request.host.clear();
    const Response found = host.getInstance(request);
    ASSERT_TRUE(found.ok()) << found.message;
    ASSERT_EQ(found.instances.size(), 1u) << request.toString();
    // The instance found is the one named, with the declared spelling restored.
    EXPECT_EQ(found.instances[0].path.toString(), names.names.back().toString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassNameSpelling,
    ::testing::Values(SpellingCase{"RecordLogInLowerCase", "Windows_RecordLog", "windows_recordlog", false, 2},
                      SpellingCase{"LogEntryInLowerCase", "Windows_LogEntry", "windows_logentry", false, 2},
                      SpellingCase{"UseOfLogInUpperCase", "Windows_UseOfLog", "WINDOWS_USEOFLOG", false, 1},
                      SpellingCase{"LogManagesRecordInLowerCase", "Windows_LogManagesRecord",
                                   "windows_logmanagesrecord", false, 1},
                      SpellingCase{"UpstreamLogEntryInLowerCase", "Windows_LogEntry", "Windows_LogEntry", true, 2},
                      SpellingCase{"UpstreamUseOfLogInLowerCase", "Windows_UseOfLog", "Windows_UseOfLog", true, 1},
                      SpellingCase{"UpstreamLogManagesRecordInLowerCase", "Windows_LogManagesRecord",
                                   "Windows_LogManagesRecord", true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A method of the record log class spelt in another case is forwarded as for the declared name.
TEST_F(RecordLogProvider, RecordLogMethodsAreForwardedForTheClassInAnotherCase)
{
    // Both other spellings of the class name forward just as the declared name does.
    for (const char* spelled : {"windows_recordlog", "WINDOWS_RECORDLOG"}) {
        const ObjectPathData log =
            classPath(kNs, spelled, {{"InstanceID", Value::ofString("System@" + dnsHostName())}});
        const Response r = host.invokeMethod(log, "ClearLog", {{"Records", Value::ofUint32(7)}});
        ASSERT_TRUE(r.ok()) << spelled << ": " << r.message;
        ASSERT_EQ(r.data.size(), 1u) << spelled;
        EXPECT_EQ(valueText(r.data[0]), "1007") << spelled;
        ASSERT_NE(findNamed(r.outArgs, "Cleared"), nullptr) << spelled;
        EXPECT_EQ(findNamed(r.outArgs, "Cleared")->value.text, "System@" + dnsHostName()) << spelled;
    }
}

} // namespace
