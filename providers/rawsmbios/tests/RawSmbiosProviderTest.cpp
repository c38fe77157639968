// cmpirawsmbios loaded by the CIM host through RawSmBiosProvider_Create_InstanceMI, over a tree the
// test builds; assertions on what comes back through the broker and on the log events.
#include <cimhost/testing/HostTesting.h>
#include <instrenvelope/SmbiosWriter.h>
#include <instrenvelope/TestTree.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/testing/LogEvents.h>
#include <providercommon/testing/ProviderTest.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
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
using RQ::testing::EnvelopeCall;
using RQ::testing::propertyNames;
using RQ::testing::TestNode;

// Namespace and class that every request in these tests names.
// InstanceNamesCarryNamespaceHostAndHandle expects both inside the printed name, after the host.
constexpr char kNs[] = "root/qvorq";
constexpr char kClass[] = "QvoLMR_RawSMBIOSTable";
// Two separate channels: probe.traces() entries carry the trace component, and log.events()
// entries carry the log component. The tests check each against its own constant.
constexpr char kTraceComponent[] = "CompositeRawSmbiosProvider";
constexpr char kLogComponent[] = "Corvane.CompositeRawSmbiosProvider";
// Node kind that smbiosNode stamps on every node it builds.
constexpr unsigned kSmbiosTable = 55;

// Every property of an instance, in the order it is served.
const std::vector<std::string> kAllProperties = {"Caption",     "ElementName", "SettingID",       "Description",
                                                 "Handle",      "Type",        "StructureLength", "NumberOfString",
                                                 "StringTable", "DataTable"};

// kAllProperties without its last two entries, StringTable and DataTable. An instance is served
// this way when its string array fails, or when the byte array of Handle 5 fails, since that
// record has no strings anyway.
const std::vector<std::string> kWithoutTables(kAllProperties.begin(), kAllProperties.end() - 2);
// Every property but StringTable. Handle 5 is served this way because its string table is empty,
// which leaves StringTable unset.
const std::vector<std::string> kWithoutStrings = {"Caption",         "ElementName",    "SettingID",
                                                  "Description",     "Handle",         "Type",
                                                  "StructureLength", "NumberOfString", "DataTable"};

// Builds a node whose StructureLength and NumberOfString are taken from the sizes of data and
// strings, so the counts always match the tables. A nullopt handle leaves Handle unset, which
// gives a node with no readable Handle.
TestNode smbiosNode(const std::string& path, const std::string& description, std::optional<unsigned> handle,
                    unsigned type, std::vector<unsigned> data, std::vector<std::string> strings)
{
    TestNode node;
    node.path = path;
    node.kind = kSmbiosTable;
    node.description = description;
    // Without this property the walk has no Handle to file the record under
    // (NodeWithoutReadableHandleIsLeftOut).
    if (handle) {
        node.properties[RQ::NodeLexicon::Handle] = *handle;
    }
    node.properties[RQ::NodeLexicon::Type] = type;
    // Derived lengths: for example, {1, 8, 0x20, 0, 1} gives StructureLength 5, and {"Acme",
    // "R740"} gives NumberOfString 2.
    node.properties[RQ::NodeLexicon::StructureLength] = static_cast<unsigned>(data.size());
    node.properties[RQ::NodeLexicon::NumberOfString] = static_cast<unsigned>(strings.size());
    node.properties[RQ::NodeLexicon::DataTable] = std::move(data);
    node.properties[RQ::NodeLexicon::StringTable] = std::move(strings);
    return node;
}

// Handles of the served instances, in the order they came back. Every instance must carry Handle
// as an unsigned value, because the property is dereferenced unchecked. The key is served whatever
// property list is used.
std::vector<unsigned> handles(const std::vector<InstanceData>& instances)
{
    std::vector<unsigned> out;
    for (const InstanceData& i : instances) {
        out.push_back(static_cast<unsigned>(*i.property("Handle")->asUnsigned()));
    }
    return out;
}

// Loads the class and provider before each test. tree holds the nodes the provider walks, and
// host, probe and log come from the ProviderTest base.
class RawSmbiosProvider : public RQ::testing::ProviderTest<> {
protected:
    void SetUp() override { load(RAWSMBIOS_CLASSES, RAWSMBIOS_PROVIDER, {"RawSmBiosProvider"}); }

    // Three structures in tree order 0x20, 0x05, 0x10, and a later node with Handle 0x10 again.
    void addServerNodes()
    {
        // The description has leading and trailing spaces. The served Caption, ElementName,
        // SettingID and Description all read "System Information" without them.
        tree.add(smbiosNode("/smbios/0", "  System Information ", 0x20, 1, {1, 8, 0x20, 0, 1}, {"Acme", "R740"}));
        // The last data entry, 0x1FF, does not fit a byte; it is served as 255. This node has no
        // strings.
        tree.add(smbiosNode("/smbios/1", "BIOS Information", 0x05, 0, {0, 4, 5, 0, 0x1FF}, {}));
        // Same Handle as the next node. The later node replaces this one, so "Chassis (old)" is
        // never served.
        tree.add(smbiosNode("/smbios/2", "Chassis (old)", 0x10, 3, {3, 4, 0x10, 0}, {"old"}));
        // The empty second string is kept as an element of StringTable.
        tree.add(smbiosNode("/smbios/3", "Chassis Information", 0x10, 3, {3, 5, 0x10, 0, 1}, {"Acme", ""}));
    }

    // Called with no argument, every property is served, as
    // ServesEveryStructureOnceInAscendingHandleOrder checks with all ten.
    Response enumerate(const cimhost::PropertyList& properties = {})
    {
        return host.enumerateInstances(classPath(kNs, kClass), properties);
    }

    // Class path keyed by Handle alone. The key's CIM type is left to the caller: uint16, uint32,
    // uint64, sint32 and string all occur in GetInstance.
    static ObjectPathData withHandle(Value key) { return classPath(kNs, kClass, {{"Handle", std::move(key)}}); }

    RQ::testing::TestTree tree;
};

// Four nodes give three instances: the duplicate 0x10 collapses to one, and the order is by
// Handle, not tree order.
TEST_F(RawSmbiosProvider, ServesEveryStructureOnceInAscendingHandleOrder)
{
    addServerNodes();
    const Response r = enumerate();
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(handles(r.instances), (std::vector<unsigned>{0x05, 0x10, 0x20}));
    // Exactly one completion, sent after the last instance.
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(r.sequence.back(), Response::Item::Done);

    // With ascending order, 0x05, 0x10 and 0x20 sit at indexes 0, 1 and 2, so index 2 is the
    // System Information node.
    const InstanceData& system = r.instances[2];
    EXPECT_EQ(propertyNames(system), kAllProperties);
    for (const char* text : {"Caption", "ElementName", "SettingID", "Description"}) {
        EXPECT_EQ(system.property(text)->text, "System Information") << text;
    }
    EXPECT_EQ(valueText(*system.property("Type")), "1");
    EXPECT_EQ(valueText(*system.property("StructureLength")), "5");
    EXPECT_EQ(valueText(*system.property("NumberOfString")), "2");
    EXPECT_EQ(valueText(*system.property("StringTable")), "{\"Acme\", \"R740\"}");
    // Data bytes come back as numbers, so 0x20 prints as 32.
    EXPECT_EQ(valueText(*system.property("DataTable")), "{1, 8, 32, 0, 1}");
    EXPECT_EQ(system.path.nameSpace, kNs);
    // The instance path carries the local system name as host, in the namespace and class of the
    // request.
    EXPECT_EQ(system.path.host, RQ::getSystemName());
    EXPECT_EQ(system.path.className, kClass);

    // The later node with the same Handle replaces the earlier one.
    EXPECT_EQ(r.instances[1].property("Caption")->text, "Chassis Information");
    // The later 0x10 node's strings; the empty element stays as "".
    EXPECT_EQ(valueText(*r.instances[1].property("StringTable")), "{\"Acme\", \"\"}");
    // An empty string table leaves StringTable unset; 0x1FF is served as the byte 0xFF.
    EXPECT_EQ(r.instances[0].property("StringTable"), nullptr);
    // StructureLength stays 5 after the 0x1FF entry is cut to 255.
    EXPECT_EQ(valueText(*r.instances[0].property("DataTable")), "{0, 4, 5, 0, 255}");
}

// Names follow the same ascending Handle order, so the first name carries Handle=5.
TEST_F(RawSmbiosProvider, InstanceNamesCarryNamespaceHostAndHandle)
{
    addServerNodes();
    const Response r = host.enumerateInstanceNames(classPath(kNs, kClass));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.names.size(), 3u);
    EXPECT_EQ(r.names[0].toString(), "//" + RQ::getSystemName() + "/root/qvorq:QvoLMR_RawSMBIOSTable.Handle=5");
    EXPECT_EQ(r.doneCount, 1u);
}

// list is the property list sent with the request. served is the exact property order expected on
// every instance.
struct PropertyListCase {
    const char* name;
    std::vector<std::string> list;
    std::vector<std::string> served;
};

// Reuses the fixture's nodes with one property list per case.
class PropertyLists : public RawSmbiosProvider, public ::testing::WithParamInterface<PropertyListCase> {};

TEST_P(PropertyLists, NameTheServedPropertiesExactly)
{
    addServerNodes();
    const Response r = enumerate(GetParam().list);
    // A list never drops a record: all three records are served whatever the list asks.
    ASSERT_EQ(r.instances.size(), 3u);
    for (const InstanceData& instance : r.instances) {
        EXPECT_EQ(propertyNames(instance), GetParam().served);
    }
    // Every instance keeps a name of its own.
    EXPECT_EQ(handles(r.instances), (std::vector<unsigned>{0x05, 0x10, 0x20}));
}

// The output always follows kAllProperties order with Handle included. In TableOrder, "DataTable,
// Type, Caption" comes back as Caption, Handle, Type, DataTable. An empty list still yields
// Handle.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyLists,
    ::testing::Values(PropertyListCase{"HandleOnly", {"Handle"}, {"Handle"}},
                      // The key is served whatever the list asks: without it the instance has no name.
                      PropertyListCase{"LowerCaseHandle", {"handle"}, {"Handle"}},
                      PropertyListCase{
                          "TableOrder", {"DataTable", "Type", "Caption"}, {"Caption", "Handle", "Type", "DataTable"}},
                      PropertyListCase{"Empty", {}, {"Handle"}}),
    [](const auto& info) { return std::string(info.param.name); });

// found is nullopt when no instance is expected. The request still succeeds and completes once.
struct GetInstanceCase {
    const char* name;
    Value key;
    cimhost::PropertyList properties;
    std::optional<unsigned> found; // Handle of the instance served
    std::vector<std::string> served;
};

class GetInstance : public RawSmbiosProvider, public ::testing::WithParamInterface<GetInstanceCase> {};

// A miss is not an error: rc is OK, one completion is sent, and no instance comes back.
TEST_P(GetInstance, FindsTheRecordByItsHandle)
{
    addServerNodes();
    const GetInstanceCase& c = GetParam();
    const Response r = host.getInstance(withHandle(c.key), c.properties);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.doneCount, 1u);
    if (!c.found) {
        EXPECT_TRUE(r.instances.empty());
        return;
    }
    ASSERT_EQ(r.instances.size(), 1u);
    // The served instance is checked through the Handle key of its path, not its properties.
    ASSERT_NE(r.instances[0].path.key("Handle"), nullptr);
    EXPECT_EQ(*r.instances[0].path.key("Handle")->asUnsigned(), *c.found);
    EXPECT_EQ(propertyNames(r.instances[0]), c.served);
}

// Handle 5 has no strings, so Uint64Key expects kWithoutStrings. Cut to 16 bits, 0x10005 would
// find Handle 5 and 65536 would find Handle 0. These cases require that neither is found. "16" is
// read as decimal 0x10.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetInstance,
    ::testing::Values(
        GetInstanceCase{"Uint16Key", Value::ofUint16(0x20), std::nullopt, 0x20, kAllProperties},
        GetInstanceCase{"Uint64Key", Value::ofUint64(5), std::nullopt, 5, kWithoutStrings},
        // A key outside 0..65535 names no structure: it is not cut to 16 bits.
        GetInstanceCase{"Above16Bits", Value::ofUint32(0x10005), std::nullopt, std::nullopt, {}},
        GetInstanceCase{"Just65536", Value::ofUint32(65536), std::nullopt, std::nullopt, {}},
        GetInstanceCase{"65584", Value::ofUint32(65584), std::nullopt, std::nullopt, {}},
        GetInstanceCase{"4294967344", Value::ofUint64(4294967344u), std::nullopt, std::nullopt, {}},
        GetInstanceCase{"Negative", Value::ofSint32(-257), std::nullopt, std::nullopt, {}},
        // Servers may pass keys as text.
        GetInstanceCase{"DecimalText", Value::ofString("16"), std::nullopt, 0x10, kAllProperties},
        GetInstanceCase{"NotANumber", Value::ofString("1x"), std::nullopt, std::nullopt, {}},
        GetInstanceCase{"NoSuchHandle", Value::ofUint16(7), std::nullopt, std::nullopt, {}},
        GetInstanceCase{"ListWithoutHandle",
                        Value::ofUint16(0x10),
                        std::vector<std::string>{"Caption"},
                        0x10,
                        {"Caption", "Handle"}},
        GetInstanceCase{"LowerCaseList", Value::ofUint16(0x10), std::vector<std::string>{"handle"}, 0x10, {"Handle"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A path without keys is refused before any walk. rc is failed with the fixed text, done is still
// sent once, there is one trace at level 1, and a level 6000 MESSAGE comes at the keyMissing line
// of kGetInstanceLines.
TEST_F(RawSmbiosProvider, GetInstanceWithoutKeysIsRefused)
{
    addServerNodes();
    const Response r = host.getInstance(classPath(kNs, kClass));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "At least one key should be passed");
    EXPECT_TRUE(r.instances.empty());
    EXPECT_EQ(r.doneCount, 1u);
    const auto traces = probe.traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].level, 1);
    EXPECT_EQ(traces[0].component, kTraceComponent);
    EXPECT_EQ(traces[0].text, "At least one key should be passed");
    // Entry and exit events are logged too, so the failure MESSAGE is searched for among all
    // events.
    bool logged = false;
    for (const auto& e : log.events()) {
        logged |= e.line == 289 && e.level == 6000 &&
                  e.message == "MESSAGE [File: RawSmbiosProvider, Line: 289]: At least one key should be passed";
    }
    EXPECT_TRUE(logged);
}

// Which of the three interface functions a parameterised case drives.
enum class Request { Instances, Names, Get };

struct RequestCase {
    const char* name;
    Request request;
};

class EveryRequest : public RawSmbiosProvider, public ::testing::WithParamInterface<RequestCase> {
protected:
    Response run()
    {
        // Get asks for Handle 5, which exists in addServerNodes but not in an empty tree.
        switch (GetParam().request) {
        case Request::Instances: return enumerate();
        case Request::Names: return host.enumerateInstanceNames(classPath(kNs, kClass));
        case Request::Get:
        default: return host.getInstance(withHandle(Value::ofUint16(5)));
        }
    }
};

// With no records, each function gives up after buildAll. Status stays OK with no message, and no
// completion is sent. The only trace is the builder's level-2 "***No instance found***".
// GetInstance also reaches buildAll when the record set is empty.
TEST_P(EveryRequest, EmptyTreeSucceedsWithoutCompletion)
{
    const Response r = run();
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.hasMessage);
    EXPECT_TRUE(r.instances.empty());
    EXPECT_TRUE(r.names.empty());
    EXPECT_EQ(r.doneCount, 0u);
    const auto traces = probe.traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].level, 2);
    EXPECT_EQ(traces[0].component, kTraceComponent);
    EXPECT_EQ(traces[0].text, "***No instance found***");
}

// The walk throws partway through the server nodes. Records read before the throw are not served:
// the status is failed with the walk-failure prefix plus the exception text, there is no
// completion, and stderr stays empty.
TEST_P(EveryRequest, WalkEndingInAnExceptionServesNothingAndFails)
{
    addServerNodes();
    tree.throwOn(EnvelopeCall::GetProperty, 8, "node table unreadable");
    ::testing::internal::CaptureStderr();
    const Response r = run();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "failures go to the status and the log only";
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "Reading the SMBIOS table nodes failed: node table unreadable");
    EXPECT_TRUE(r.instances.empty());
    EXPECT_TRUE(r.names.empty());
    EXPECT_EQ(r.doneCount, 0u);
}

// One case per interface function, named after it in the test output.
INSTANTIATE_TEST_SUITE_P(Requests, EveryRequest,
                         ::testing::Values(RequestCase{"EnumerateInstances", Request::Instances},
                                           RequestCase{"EnumerateInstanceNames", Request::Names},
                                           RequestCase{"GetInstance", Request::Get}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every log event of a request, in order: function, file, line, level and text.
using RQ::testing::Event;
using RQ::testing::Events;
using RQ::testing::operator+;

// Every provider function name in the log is fully qualified with this prefix.
const std::string kScope = "RQ::RawSmbiosComposite::";

// Expected events that open an interface function in the provider file.
Events providerEntry(const std::string& function, int line)
{
    return RQ::testing::providerEntry(kScope + function, "RawSmbiosProvider", line);
}

Events providerExit(const std::string& function, int line)
{
    return RQ::testing::providerExit(kScope + function, "RawSmbiosProvider", line);
}

// One ENTERING or EXITING event. Any other what gives EXITING.
Event inner(const std::string& what, const std::string& function, const std::string& file, int line)
{
    return what == "ENTERING" ? RQ::testing::entering(kScope + function, file, line)
                              : RQ::testing::exiting(kScope + function, file, line);
}

Event message(const std::string& function, const std::string& file, int line, int level, const std::string& text)
{
    return RQ::testing::message(kScope + function, file, line, level, text);
}

// The VARIABLE event carrying the class name the factory is built with, logged at the className
// line of each request's constants.
Event classNameVariable(const std::string& function, int line)
{
    return RQ::testing::variable(kScope + function, "RawSmbiosProvider", line, "classname", "QvoLMR_RawSMBIOSTable");
}

// The factory with its walk over the one node of the tree, or over none.
Events factoryWalk(bool withNode)
{
    // The factory constructor enters first and runs the walk inside itself.
    const std::string factory = "RawSmbiosObjectFactory::RawSmbiosObjectFactory";
    const std::string walk = "getRawSmbiosInstances";
    // Walk events start with the constructor entry, then the walk entry.
    Events events{inner("ENTERING", factory, "RawSmbiosObjectFactory", 52), inner("ENTERING", walk, "RawSmbios", 155)};
    if (withNode) {
        // One level-4000 message per property read from the node, in this order.
        for (const auto& [line, text] : std::vector<std::pair<int, std::string>>{{189, "Handle"},
                                                                                 {199, "Type"},
                                                                                 {209, "StructureLength"},
                                                                                 {219, "NumberOfString"},
                                                                                 {231, "StringTable"},
                                                                                 {243, "DataTable"}}) {
            events.push_back(message(walk, "RawSmbios", line, 4000, "RAWSMBIOS: " + text));
        }
    }
    // Exits come in reverse order of the entries: the walk, then the constructor.
    return events +
           Events{inner("EXITING", walk, "RawSmbios", 265), inner("EXITING", factory, "RawSmbiosObjectFactory", 59)};
}

// One entering/exiting pair per instance built. The one-node tree gives a single pair.
Events makeInstance()
{
    return {inner("ENTERING", "makeRawSmbiosInstance", "RawSmbiosObjectFactory", 178),
            inner("EXITING", "makeRawSmbiosInstance", "RawSmbiosObjectFactory", 400)};
}

// On an empty tree the builder is entered but never logs its exit; the caller's failure message
// follows at once.
const std::string kAll = "getAllCompositeRawSmbiosCMPIInstances";
const Event kAllEntering = inner("ENTERING", kAll, "RawSmbiosObjectFactory", 116);
const Event kAllExiting = inner("EXITING", kAll, "RawSmbiosObjectFactory", 145);

// The four request shapes whose full event sequences are compared.
enum class Road { Instances, Names, Get, GetWithoutKeys };

// withNode adds the single Handle 5 node. events is the whole expected log of the request.
struct TraceCase {
    const char* name;
    Road road;
    bool withNode;
    Events events;
};

// Prints only the case name, so a failing case does not dump its event list.
void PrintTo(const TraceCase& c, std::ostream* out)
{
    *out << c.name;
}

class TracedRoad : public RawSmbiosProvider, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TracedRoad, LogsEveryEventInOrder)
{
    // Handle 5, so Road::Get finds the record.
    if (GetParam().withNode) {
        tree.add(smbiosNode("/smbios/0", "BIOS Information", 0x05, 0, {0, 4, 5, 0}, {"x"}));
    }
    switch (GetParam().road) {
    case Road::Instances: enumerate(); break;
    case Road::Names: host.enumerateInstanceNames(classPath(kNs, kClass)); break;
    case Road::Get: host.getInstance(withHandle(Value::ofUint16(5))); break;
    case Road::GetWithoutKeys: host.getInstance(classPath(kNs, kClass)); break;
    }
    // Every event, the factory's included, is logged under the one log component.
    for (const auto& e : log.events()) {
        EXPECT_EQ(e.component, kLogComponent);
    }
    // The whole sequence must match: an extra, missing or reordered event fails the case.
    EXPECT_EQ(RQ::testing::loggedEvents(log.events()), GetParam().events);
}

const std::string kEnum = "CompositeRawSmbios_EnumInstances";
const std::string kNames = "CompositeRawSmbios_EnumInstanceNames";
const std::string kGet = "CompositeRawSmbios_GetInstance";
// Same text as the provider's build-failure message.
const std::string kFailed = "getAllCompositeRawSmbiosCMPIInstances Failed";

// Get looks up the record and builds only its instance, so the builder's entry and exit events do
// not appear unless the tree is empty. GetWithoutKeys is refused before the class name is traced
// or the factory runs.
INSTANTIATE_TEST_SUITE_P(
    Requests, TracedRoad,
    ::testing::Values(
        TraceCase{"EnumerateInstances", Road::Instances, true,
                  providerEntry(kEnum, 72) + Events{classNameVariable(kEnum, 80)} + factoryWalk(true) +
                      Events{kAllEntering} + makeInstance() + Events{kAllExiting} + providerExit(kEnum, 119)},
        TraceCase{"EnumerateInstancesOfAnEmptyTree", Road::Instances, false,
                  providerEntry(kEnum, 72) + Events{classNameVariable(kEnum, 80)} + factoryWalk(false) +
                      Events{kAllEntering, message(kEnum, "RawSmbiosProvider", 101, 6000, kFailed)} +
                      providerExit(kEnum, 103)},
        TraceCase{"EnumerateInstanceNames", Road::Names, true,
                  providerEntry(kNames, 142) + Events{classNameVariable(kNames, 150)} + factoryWalk(true) +
                      Events{kAllEntering} + makeInstance() + Events{kAllExiting} + providerExit(kNames, 197)},
        TraceCase{"EnumerateInstanceNamesOfAnEmptyTree", Road::Names, false,
                  providerEntry(kNames, 142) + Events{classNameVariable(kNames, 150)} + factoryWalk(false) +
                      Events{kAllEntering, message(kNames, "RawSmbiosProvider", 171, 6000, kFailed)} +
                      providerExit(kNames, 173)},
        // The record is found by its Handle before its instance is built: one instance only.
        TraceCase{"GetInstance", Road::Get, true,
                  providerEntry(kGet, 219) + Events{classNameVariable(kGet, 229)} + factoryWalk(true) + makeInstance() +
                      providerExit(kGet, 294)},
        TraceCase{"GetInstanceOfAnEmptyTree", Road::Get, false,
                  providerEntry(kGet, 219) + Events{classNameVariable(kGet, 229)} + factoryWalk(false) +
                      Events{kAllEntering, message(kGet, "RawSmbiosProvider", 250, 6000, kFailed)} +
                      providerExit(kGet, 252)},
        TraceCase{"GetInstanceWithoutKeys", Road::GetWithoutKeys, true,
                  providerEntry(kGet, 219) +
                      Events{message(kGet, "RawSmbiosProvider", 289, 6000, "At least one key should be passed")} +
                      providerExit(kGet, 294)}),
    [](const auto& info) { return std::string(info.param.name); });

// Two nodes are left out: one lacks Handle, and the other's Handle read is refused (0x20). Only
// 0x05 and 0x10 remain.
TEST_F(RawSmbiosProvider, NodeWithoutReadableHandleIsLeftOut)
{
    addServerNodes();
    tree.add(smbiosNode("/smbios/4", "No handle", std::nullopt, 4, {4, 4, 0, 0}, {}));
    tree.refuseGet(RQ::NodeLexicon::Handle, "/smbios/0");
    const Response r = enumerate();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(handles(r.instances), (std::vector<unsigned>{0x05, 0x10}));
}

// A Handle no 16-bit field holds is no valid structure: it would share its name with the
// structure of its low 16 bits.
TEST_F(RawSmbiosProvider, NodeWithHandleAbove16BitsIsLeftOut)
{
    // Cut to 16 bits, 0x10010 would be Handle 0x10 and 0xFFFFFFFF would be 0xFFFF. This test
    // checks that neither adds or replaces a record in any of the three requests.
    addServerNodes();
    tree.add(smbiosNode("/smbios/4", "Impostor", 0x10010, 4, {4, 4, 0x10, 0}, {}));
    tree.add(smbiosNode("/smbios/5", "Far out", 0xFFFFFFFFu, 4, {4, 4, 0xFF, 0xFF}, {}));
    const Response r = enumerate();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(handles(r.instances), (std::vector<unsigned>{0x05, 0x10, 0x20}));
    // Still the last in-range 0x10 node, not the "Impostor" that follows it.
    EXPECT_EQ(r.instances[1].property("Caption")->text, "Chassis Information");
    const Response names = host.enumerateInstanceNames(classPath(kNs, kClass));
    EXPECT_EQ(names.names.size(), 3u);
    const Response got = host.getInstance(withHandle(Value::ofUint16(0x10)));
    ASSERT_EQ(got.instances.size(), 1u);
    EXPECT_EQ(got.instances[0].property("Caption")->text, "Chassis Information");
}

// The largest Handle a 16-bit field holds names a structure like any other.
TEST_F(RawSmbiosProvider, LargestHandleIsServed)
{
    // 65535 equals kLargestHandle, so it passes both the walk's range check and readUnsignedKey.
    addServerNodes();
    tree.add(smbiosNode("/smbios/4", "End of Table", 65535, 127, {127, 4, 0xFF, 0xFF}, {}));
    const Response r = enumerate();
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(handles(r.instances), (std::vector<unsigned>{0x05, 0x10, 0x20, 65535}));
    const Response got = host.getInstance(withHandle(Value::ofUint16(65535)));
    ASSERT_TRUE(got.ok()) << got.message;
    ASSERT_EQ(got.instances.size(), 1u);
    EXPECT_EQ(got.instances[0].property("Caption")->text, "End of Table");
    EXPECT_EQ(valueText(*got.instances[0].property("Handle")), "65535");
}

// CIM strings are UTF-8: table text that is not valid UTF-8 is read as Latin-1.
TEST_F(RawSmbiosProvider, TextIsHandedAsUtf8)
{
    // The trailing space is trimmed as well. Text is converted per string, so one table can mix
    // converted and untouched entries.
    tree.add(smbiosNode("/smbios/0", "Caf\xE9 ", 0x01, 1, {1, 4, 1, 0}, {"M\xFCller GmbH", "Z\xC3\xBCrich"}));
    const Response r = enumerate();
    ASSERT_EQ(r.instances.size(), 1u);
    for (const char* text : {"Caption", "ElementName", "SettingID", "Description"}) {
        EXPECT_EQ(r.instances[0].property(text)->text, "Caf\xC3\xA9") << text;
    }
    const Value* strings = r.instances[0].property("StringTable");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->elements.size(), 2u);
    EXPECT_EQ(strings->elements[0].text, "M\xC3\xBCller GmbH");
    EXPECT_EQ(strings->elements[1].text, "Z\xC3\xBCrich") << "valid UTF-8 stays as it is";
}

// nth counts calls of that fault's kind over the whole enumeration. served and firstProperties
// describe what survives, and rc is the status the failed call left.
struct BrokerFault {
    const char* name;
    Fault fault;
    unsigned nth;
    std::vector<unsigned> served;             // Handles served
    std::vector<std::string> firstProperties; // of the first instance served
    CMPIrc rc;                                // as the broker calls left the status
};

// Each case fails one broker call while enumerating the server nodes.
class FailingBroker : public RawSmbiosProvider, public ::testing::WithParamInterface<BrokerFault> {};

TEST_P(FailingBroker, RecordIsSkippedOrShortened)
{
    addServerNodes();
    // Array calls in Handle order: Handle 5's bytes are the first call. Handle 0x10 takes the
    // second (strings) and third (bytes), and 0x20 takes the fourth and fifth. The fifth is the
    // last byte array, whose failure leaves rc failed. A failed path or instance call drops that
    // record; a failed array drops a property.
    probe.failNth(GetParam().fault, GetParam().nth);
    const Response r = enumerate();
    EXPECT_EQ(r.rc, GetParam().rc) << r.message;
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(handles(r.instances), GetParam().served);
    ASSERT_FALSE(r.instances.empty());
    EXPECT_EQ(propertyNames(r.instances[0]), GetParam().firstProperties);
}

// Broker calls per record: path, instance, then the string array with one string per entry and
// the byte array. Handle 5 has no strings.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailingBroker,
    ::testing::Values(
        BrokerFault{"FirstPath", Fault::NewObjectPath, 1, {0x10, 0x20}, kAllProperties, CMPI_RC_OK},
        BrokerFault{"SecondInstance", Fault::NewInstance, 2, {0x05, 0x20}, kWithoutStrings, CMPI_RC_OK},
        BrokerFault{"FirstByteArray", Fault::NewArray, 1, {0x05, 0x10, 0x20}, kWithoutTables, CMPI_RC_OK},
        BrokerFault{"LastByteArray", Fault::NewArray, 5, {0x05, 0x10, 0x20}, kWithoutStrings, CMPI_RC_ERR_FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

// The second array call is Handle 0x10's string array. Its failure drops both table properties for
// that record and logs a level-6000 MESSAGE from the factory.
TEST_F(RawSmbiosProvider, StringArrayFailureLeavesBothTablesOut)
{
    addServerNodes();
    probe.failNth(Fault::NewArray, 2); // the string array of Handle 0x10
    const Response r = enumerate();
    ASSERT_EQ(r.instances.size(), 3u);
    EXPECT_EQ(propertyNames(r.instances[1]), kWithoutTables);
    bool logged = false;
    for (const auto& e : log.events()) {
        logged |= e.line == 333 && e.level == 6000 && e.component == kLogComponent &&
                  e.message == "MESSAGE [File: RawSmbiosObjectFactory, Line: 333]: Create Array for Property "
                               "StringTable failed.";
    }
    EXPECT_TRUE(logged);
}

// Handle 5 has no strings, so the second string call is Handle 0x10's empty "". That element
// becomes NULL while "Acme" stays.
TEST_F(RawSmbiosProvider, FailedStringLeavesItsElementEmpty)
{
    addServerNodes();
    probe.failNth(Fault::NewString, 2); // the empty string of Handle 0x10
    const Response r = enumerate();
    ASSERT_EQ(r.instances.size(), 3u);
    EXPECT_EQ(valueText(*r.instances[1].property("StringTable")), "{\"Acme\", NULL}");
}

TEST_F(RawSmbiosProvider, EnumerationIsTracedWithEntryAndExit)
{
    addServerNodes();
    ASSERT_TRUE(enumerate().ok());
    const auto events = log.events();
    ASSERT_GE(events.size(), 4u);
    for (const auto& e : events) {
        EXPECT_EQ(e.component, kLogComponent);
    }
    // A separator of 78 '=' characters opens the request. The entry comes next, then the class
    // name variable.
    EXPECT_EQ(events[0].message, std::string(78, '='));
    EXPECT_EQ(events[1].message,
              "ENTERING: RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstances() in RawSmbiosProvider [Line: 72]");
    EXPECT_EQ(events[2].message,
              "VARIABLE: 'classname' has Value 'QvoLMR_RawSMBIOSTable' at line 80 in RawSmbiosProvider");
    // The function's exit is the second-to-last event.
    EXPECT_EQ(events[events.size() - 2].message,
              "EXITING: RQ::RawSmbiosComposite::CompositeRawSmbios_EnumInstances() in RawSmbiosProvider [Line: 119]");
    EXPECT_EQ(events.back().line, 349);
}

// The formatted area and the strings of each structure of a raw table, by Handle.
std::map<unsigned, std::pair<std::vector<unsigned>, std::vector<std::string>>>
structures(const std::vector<std::uint8_t>& table)
{
    // Parses a raw table: byte 1 is the formatted length, and bytes 2-3 form the little-endian
    // Handle. NUL-terminated strings follow the formatted area.
    std::map<unsigned, std::pair<std::vector<unsigned>, std::vector<std::string>>> out;
    size_t at = 0;
    while (at + 4 <= table.size()) {
        const unsigned length = table[at + 1];
        const unsigned handle = table[at + 2] | (table[at + 3] << 8);
        auto& entry = out[handle];
        entry.first.assign(table.begin() + static_cast<std::ptrdiff_t>(at),
                           table.begin() + static_cast<std::ptrdiff_t>(at + length));
        size_t s = at + length;
        // Collects strings until the NUL that ends the set. An empty string never appears, since a
        // leading NUL ends the loop.
        while (s < table.size() && table[s] != 0) {
            std::string text;
            while (s < table.size() && table[s] != 0) {
                text += static_cast<char>(table[s++]);
            }
            entry.second.push_back(text);
            ++s;
        }
        // Type 127 marks the last structure, and parsing stops after it.
        const bool last = table[at] == 127;
        // With no strings, two NULs follow the formatted area, so the next structure starts at
        // s+2. For example, length 4 at 0 gives s == 4 and next 6. Otherwise s is already past the
        // last string's NUL, and the extra +1 skips the closing NUL.
        at = (s == at + length ? s + 2 : s + 1);
        if (last) {
            break;
        }
    }
    return out;
}

// Each served instance must match the parsed sample table. DataTable equals the formatted area
// byte for byte, and StringTable equals the strings, with an absent StringTable meaning none. The
// instance count equals the number of distinct Handles.
TEST_F(RawSmbiosProvider, SampleTableRoundTrips)
{
    tree.addSmbiosFile(RAWSMBIOS_SAMPLE);
    const auto expected = structures(RQ::testing::sampleServer().table());
    const Response r = enumerate();
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), expected.size());
    for (const InstanceData& instance : r.instances) {
        const unsigned handle = static_cast<unsigned>(*instance.property("Handle")->asUnsigned());
        const auto& want = expected.at(handle);
        std::vector<unsigned> bytes;
        for (const Value& b : instance.property("DataTable")->elements) {
            bytes.push_back(b.scalar.uint8);
        }
        EXPECT_EQ(bytes, want.first) << handle;
        std::vector<std::string> strings;
        if (const Value* table = instance.property("StringTable")) {
            for (const Value& s : table->elements) {
                strings.push_back(s.text);
            }
        }
        EXPECT_EQ(strings, want.second) << handle;
    }
}

} // namespace
