// cmpibluelight loaded by the CIM host through its factory exports, over a tree the test builds and
// QvoRQ_BlueLight instances the host serves to the provider's up-call; assertions on what comes
// back through the broker, on the tree's writes and on the log events.
#include <cimhost/testing/HostTesting.h>
#include <instrenvelope/TestTree.h>
#include <provcommon/ProvCommon.h>
#include <providercommon/testing/LogEvents.h>
#include <providercommon/testing/ProviderTest.h>

#include <gtest/gtest.h>

#include <functional>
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
using RQ::testing::Events;
using RQ::testing::propertyNames;
using RQ::testing::TestNode;

// The request's namespace and class, and the names under which traces and log events are expected
// to arrive.
constexpr char kNs[] = "root/qvose";
constexpr char kClass[] = "Qvox_MgmtHwSystemIdentificationLight";
constexpr char kTraceComponent[] = "CompositeBlueLightProvider";
constexpr char kLogComponent[] = "Corvane.CompositeBlueLightProvider";
// The trace text expected at level 1 once for each light served.
constexpr char kReturning[] = "***Returning One BlueLight instance***";

// The three lights of the test tree: node path, description, and the device identifier they give.
struct Light {
    const char* path;
    const char* description;
    // Joins description and node path, so the first light gives "Front LED:/Root/Chassis/Front";
    // upstream fixtures use the same form so the provider can join them.
    std::string deviceID() const { return std::string(description) + ":" + path; }
};
const Light kLights[] = {
    {"/Root/Chassis/Front", "Front LED"}, {"/Root/Chassis/Rear", "Rear LED"}, {"/Root/Planar/Light", "Planar LED"}};

// The node's AlarmState starts at 1, so a test can tell a write from the untouched value, and can
// tell the node's state from the upstream value that served instances show.
TestNode lightNode(const Light& light)
{
    TestNode node;
    node.path = light.path;
    node.kind = RQ::NodeLexicon::BlueLight;
    node.description = light.description;
    node.properties[RQ::NodeLexicon::AlarmState] = 1u;
    return node;
}

// A QvoRQ_BlueLight instance; no DeviceID when deviceID is empty.
InstanceData upstream(const std::string& deviceID, CMPIUint16 alarmState)
{
    InstanceData i;
    i.path.nameSpace = "root/qvose";
    i.path.className = "QvoRQ_BlueLight";
    if (!deviceID.empty()) {
        i.path.keys.push_back({"DeviceID", Value::ofString(deviceID)});
        i.properties.push_back({"DeviceID", Value::ofString(deviceID)});
    }
    i.properties.push_back({"Caption", Value::ofString("Caption of " + deviceID)});
    i.properties.push_back({"Description", Value::ofString("Description of " + deviceID)});
    i.properties.push_back({"Name", Value::ofString("Name of " + deviceID)});
    i.properties.push_back({"SystemName", Value::ofString("server-1")});
    i.properties.push_back({"AudibleAlarm", Value::ofBoolean(false)});
    i.properties.push_back({"VisibleAlarm", Value::ofBoolean(true)});
    i.properties.push_back({"MotionAlarm", Value::ofBoolean(false)});
    i.properties.push_back({"AlarmState", Value::ofUint16(alarmState)});
    return i;
}

// Every instance passed must carry a DeviceID property, since each one's text is read without a
// check.
std::vector<std::string> deviceIDs(const std::vector<InstanceData>& instances)
{
    std::vector<std::string> out;
    for (const InstanceData& i : instances) {
        out.push_back(i.property("DeviceID")->text);
    }
    return out;
}

class BlueLightProvider : public RQ::testing::ProviderTest<> {
protected:
    // Loads the class files and the provider library under the provider's name before each test.
    void SetUp() override { load(BLUELIGHT_CLASSES, BLUELIGHT_PROVIDER, {"CompositeBlueLightProvider"}); }

    // Three light nodes, their upstream instances (in another order), one upstream instance that
    // names no light and one without a DeviceID.
    void addServer()
    {
        for (const Light& light : kLights) {
            tree.add(lightNode(light));
        }
        host.addFixture(upstream(kLights[2].deviceID(), 2));
        host.addFixture(upstream("Gone LED:/Root/Gone", 1));
        host.addFixture(upstream(kLights[0].deviceID(), 3));
        host.addFixture(upstream("", 1));
        host.addFixture(upstream(kLights[1].deviceID(), 1));
        // Cleared after setup so that traces and log events come only from the request under test.
        probe.clearTraces();
        log.clear();
    }

    // Names a light by all four keys, as an enumerated instance's path does.
    static ObjectPathData lightPath(const std::string& deviceID)
    {
        return classPath(kNs, kClass,
                         {{"SystemCreationClassName", Value::ofString("QvoLMR_ComputerSystem")},
                          {"DeviceID", Value::ofString(deviceID)},
                          {"CreationClassName", Value::ofString(kClass)},
                          {"SystemName", Value::ofString("server-1")}});
    }

    Response setAlarmState(const ObjectPathData& path, std::vector<NamedValue> in,
                           const std::string& method = "SetAlarmState")
    {
        return host.invokeMethod(path, method, in);
    }

    // Turns each trace into "level text" and checks that every trace comes from the provider's
    // component.
    std::vector<std::string> traceTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& t : probe.traces()) {
            EXPECT_EQ(t.component, kTraceComponent);
            texts.push_back(std::to_string(t.level) + " " + t.text);
        }
        return texts;
    }

    RQ::testing::TestTree tree;
};

TEST_F(BlueLightProvider, JoinsLightNodesWithTheirUpstreamInstances)
{
    addServer();
    const Response r = host.enumerateInstances(classPath(kNs, kClass));
    ASSERT_TRUE(r.ok()) << r.message;
    // In the order of the upstream enumeration; the instance naming no light and the one without a
    // DeviceID are not served.
    EXPECT_EQ(deviceIDs(r.instances),
              (std::vector<std::string>{kLights[2].deviceID(), kLights[0].deviceID(), kLights[1].deviceID()}));
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(r.sequence.back(), Response::Item::Done);
    EXPECT_EQ(traceTexts(), std::vector<std::string>(3, std::string("1 ") + kReturning));

    // Index 1 holds the front light, because it was the second matching fixture.
    const InstanceData& front = r.instances[1];
    // SystemCreationClassName and Urgency lead, ahead of the upstream properties.
    EXPECT_EQ(propertyNames(front),
              (std::vector<std::string>{"SystemCreationClassName", "Urgency", "DeviceID", "CreationClassName",
                                        "Caption", "Description", "Name", "SystemName", "AudibleAlarm", "VisibleAlarm",
                                        "MotionAlarm", "AlarmState"}));
    EXPECT_EQ(front.property("SystemCreationClassName")->text, "QvoLMR_ComputerSystem");
    EXPECT_EQ(valueText(*front.property("Urgency")), "3");
    EXPECT_EQ(front.property("CreationClassName")->text, kClass);
    EXPECT_EQ(front.property("Caption")->text, "Caption of " + kLights[0].deviceID());
    EXPECT_EQ(front.property("Name")->text, "Name of " + kLights[0].deviceID());
    EXPECT_EQ(front.property("SystemName")->text, "server-1");
    EXPECT_EQ(valueText(*front.property("VisibleAlarm")), "true");
    EXPECT_EQ(valueText(*front.property("AudibleAlarm")), "false");
    // 3 is the front light's upstream AlarmState; the node holds 1, so the value comes from the
    // QvoRQ_BlueLight instance.
    EXPECT_EQ(valueText(*front.property("AlarmState")), "3");
    EXPECT_EQ(front.path.nameSpace, kNs);
    // The host part of the path is the provider's system name, not taken from the request.
    EXPECT_EQ(front.path.host, RQ::getSystemName());
    EXPECT_EQ(*front.path.key("DeviceID"), Value::ofString(kLights[0].deviceID()));
}

TEST_F(BlueLightProvider, InstanceNamesCarryTheFourKeys)
{
    addServer();
    const Response r = host.enumerateInstanceNames(classPath(kNs, kClass));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.names.size(), 3u);
    const ObjectPathData& name = r.names[1];
    EXPECT_EQ(name.nameSpace, kNs);
    EXPECT_EQ(name.host, RQ::getSystemName());
    // Each of the three names carries exactly the four keys.
    EXPECT_EQ(name.keys.size(), 4u);
    EXPECT_EQ(*name.key("DeviceID"), Value::ofString(kLights[0].deviceID()));
    EXPECT_EQ(*name.key("SystemName"), Value::ofString("server-1"));
    EXPECT_EQ(r.doneCount, 1u);
}

// served lists the property names expected, in order, on every instance when the enumeration is
// filtered by list.
struct PropertyListCase {
    const char* name;
    std::vector<std::string> list;
    std::vector<std::string> served;
};

class PropertyLists : public BlueLightProvider, public ::testing::WithParamInterface<PropertyListCase> {};

// The property list filters every property but the four keys, so each instance keeps its name.
TEST_P(PropertyLists, KeepTheKeys)
{
    addServer();
    const Response r = host.enumerateInstances(classPath(kNs, kClass), GetParam().list);
    ASSERT_EQ(r.instances.size(), 3u);
    for (const InstanceData& instance : r.instances) {
        EXPECT_EQ(propertyNames(instance), GetParam().served);
    }
}

const std::vector<std::string> kKeys = {"SystemCreationClassName", "DeviceID", "CreationClassName", "SystemName"};

// An empty list leaves only the keys; asking for AlarmState and Urgency adds those two in their
// usual places among the keys.
INSTANTIATE_TEST_SUITE_P(Cases, PropertyLists,
                         ::testing::Values(PropertyListCase{"Empty", {}, kKeys},
                                           PropertyListCase{"AlarmStateAndUrgency",
                                                            {"AlarmState", "Urgency"},
                                                            {"SystemCreationClassName", "Urgency", "DeviceID",
                                                             "CreationClassName", "SystemName", "AlarmState"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// found holds the DeviceID expected back; nullopt means success with no instance.
struct GetCase {
    const char* name;
    std::string deviceID;
    std::optional<std::string> found;
};

class GetInstance : public BlueLightProvider, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetInstance, ServesTheInstanceItsKeysName)
{
    addServer();
    // The list asks only for AlarmState, so a match must still be found through the kept keys; "1"
    // is the second light's upstream value.
    const Response r = host.getInstance(lightPath(GetParam().deviceID), std::vector<std::string>{"AlarmState"});
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.doneCount, 1u);
    if (!GetParam().found) {
        EXPECT_TRUE(r.instances.empty());
        return;
    }
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(r.instances[0].property("DeviceID")->text, *GetParam().found);
    EXPECT_EQ(valueText(*r.instances[0].property("AlarmState")), "1");
}

// UpstreamOnly has an upstream instance but no node; NoSuchLight has a known description with a
// node path that differs.
INSTANTIATE_TEST_SUITE_P(Cases, GetInstance,
                         ::testing::Values(GetCase{"SecondLight", kLights[1].deviceID(), kLights[1].deviceID()},
                                           GetCase{"UpstreamOnly", "Gone LED:/Root/Gone", std::nullopt},
                                           GetCase{"NoSuchLight", "Front LED:/Root/Other", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlueLightProvider, GetInstanceWithoutKeysIsRefused)
{
    addServer();
    // A class path with no keys at all, which the provider refuses before the walk.
    const Response r = host.getInstance(classPath(kNs, kClass));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "At least one key should be passed");
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(traceTexts(), std::vector<std::string>{"1 At least one key should be passed"});
}

struct UpCallCase {
    const char* name;
    Fault fault;
};

class FailedUpCall : public BlueLightProvider, public ::testing::WithParamInterface<UpCallCase> {};

// The up-call's failure (or the failure to make its path) is the request's, after completion.
TEST_P(FailedUpCall, FailsTheRequestWithNothingServed)
{
    addServer();
    // One instance request of each kind, run in turn against the same fault.
    const std::function<Response()> requests[] = {
        [&] { return host.enumerateInstances(classPath(kNs, kClass)); },
        [&] { return host.enumerateInstanceNames(classPath(kNs, kClass)); },
        [&] { return host.getInstance(lightPath(kLights[0].deviceID())); },
    };
    for (const auto& request : requests) {
        // The fault is armed again before each request, so each one meets a failure of its own.
        probe.failNth(GetParam().fault, 1);
        const Response r = request();
        EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
        EXPECT_TRUE(r.instances.empty());
        EXPECT_TRUE(r.names.empty());
        EXPECT_EQ(r.doneCount, 1u);
    }
    // A failed up-call leaves no provider trace, not even per-light lines.
    EXPECT_TRUE(probe.traces().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedUpCall,
                         ::testing::Values(UpCallCase{"Enumeration", Fault::EnumerateInstances},
                                           UpCallCase{"UpstreamPath", Fault::NewObjectPath}),
                         [](const auto& info) { return std::string(info.param.name); });

// A light whose instance the broker cannot make is left out; the others are served.
TEST_F(BlueLightProvider, LightWithoutInstanceIsLeftOut)
{
    addServer();
    // Fails the second instance creation, which is the front light's given the fixture order, so
    // lights 2 and 1 remain.
    probe.failNth(Fault::NewInstance, 2);
    const Response r = host.enumerateInstances(classPath(kNs, kClass));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(deviceIDs(r.instances), (std::vector<std::string>{kLights[2].deviceID(), kLights[1].deviceID()}));
}

// Every event of an enumeration, in order, with the fixed lines of the log format.
TEST_F(BlueLightProvider, EnumerationLogsEveryEventInOrder)
{
    using namespace RQ::testing;
    // One light and one fixture keep the expected sequence short: one walk, one up-call and one
    // make.
    tree.add(lightNode(kLights[0]));
    host.addFixture(upstream(kLights[0].deviceID(), 1));
    log.clear();
    host.enumerateInstances(classPath(kNs, kClass));
    const std::string ns = "RQ::BlueLightComposite::";
    const std::string fn = ns + "CompositeBlueLight_EnumInstances";
    const std::string factory = ns + "BlueLightObjectFactory::BlueLightObjectFactory";
    const std::string walk = ns + "getBlueLightInstances";
    const std::string all = ns + "BlueLightObjectFactory::getAllCompositeBlueLightCMPIInstances";
    const std::string make = ns + "makeBlueLightInstance";
    const std::string file = "BlueLightObjectFactory";
    // The walk runs inside the factory's constructor, between its entry and exit, and the
    // up-call's two messages come before the single make of the one light.
    const Events expected = providerEntry(fn, "BlueLightProvider", 71) +
                            Events{variable(fn, "BlueLightProvider", 79, "classname", kClass),
                                   entering(factory, file, 53),
                                   entering(walk, "BlueLight", 70),
                                   exiting(walk, "BlueLight", 127),
                                   exiting(factory, file, 63),
                                   entering(all, file, 118),
                                   message(all, file, 131, kFlow, "Before CB call to CLASS_QVORQ_BlueLight"),
                                   message(all, file, 146, kFlow, "CB call to CLASS_QVORQ_BlueLight Success"),
                                   entering(make, file, 237),
                                   exiting(make, file, 365),
                                   exiting(all, file, 204)} +
                            providerExit(fn, "BlueLightProvider", 113);
    // Every log event, not just those checked below, must come from the provider's log component.
    for (const auto& e : log.events()) {
        EXPECT_EQ(e.component, kLogComponent);
    }
    EXPECT_EQ(loggedEvents(log.events()), expected);
}

// A walk ended by an exception after the first light still joins that light (and only it), and
// says so in the log.
TEST_F(BlueLightProvider, WalkEndedByAnExceptionServesTheLightsReadBefore)
{
    addServer();
    // The test expects the thrown exception to stop the walk after the first light.
    tree.throwOn(EnvelopeCall::GetNodeDescription, 1);
    const Response r = host.enumerateInstances(classPath(kNs, kClass));
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(deviceIDs(r.instances), std::vector<std::string>{kLights[0].deviceID()});
    EXPECT_EQ(r.doneCount, 1u);
    bool logged = false;
    for (const auto& e : log.events()) {
        // Searches for this one event because the whole sequence is not compared here.
        logged |=
            e.line == 122 && e.level == 6000 && e.message == "MESSAGE [File: BlueLight, Line: 122]: Exception Caught";
    }
    EXPECT_TRUE(logged);
}

TEST_F(BlueLightProvider, SetAlarmStateWritesTheMatchingLightOnly)
{
    addServer();
    // Recording starts after setup, so only the method's writes are counted.
    tree.recordWrites();
    const Response r = setAlarmState(lightPath(kLights[1].deviceID()), {{"RequestedAlarmState", Value::ofUint16(3)}});
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.data, std::vector<Value>{Value::ofUint32(0)});
    EXPECT_EQ(r.doneCount, 1u);
    const auto writes = tree.writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].path, kLights[1].path);
    EXPECT_EQ(writes[0].property, unsigned{RQ::NodeLexicon::AlarmState});
    EXPECT_EQ(writes[0].value, RQ::testing::PropertyValue{3u});
    // The front light keeps its initial 1, which shows the write went to the matching node alone.
    EXPECT_EQ(tree.value(kLights[0].path, RQ::NodeLexicon::AlarmState), RQ::testing::PropertyValue{1u});
}

// Each case gives the request, the fault to apply to the tree, and the return value and message
// expected back.
struct MethodFailure {
    const char* name;
    std::string deviceID; // empty: the request path has no DeviceID key
    std::vector<NamedValue> in;
    void (*fault)(RQ::testing::TestTree&); // on the tree of the three lights; null: none
    // When true, neither nodes nor fixtures are added, so the walk reads no light.
    bool noLights;
    CMPIUint32 returned;
    std::string message;
};

// Lets gtest show a case by its name instead of dumping its bytes.
void PrintTo(const MethodFailure& c, std::ostream* out)
{
    *out << c.name;
}

class SetAlarmStateFailure : public BlueLightProvider, public ::testing::WithParamInterface<MethodFailure> {};

// Each failure writes nothing and is reported: a nonzero return value and status 1 with a message.
TEST_P(SetAlarmStateFailure, WritesNothingAndSaysWhy)
{
    const MethodFailure& c = GetParam();
    if (!c.noLights) {
        addServer();
    }
    if (c.fault != nullptr) {
        c.fault(tree);
    }
    tree.recordWrites();
    // A case without a DeviceID uses a path whose only key is SystemName.
    const ObjectPathData path = c.deviceID.empty()
                                    ? classPath(kNs, kClass, {{"SystemName", Value::ofString("server-1")}})
                                    : lightPath(c.deviceID);
    const Response r = setAlarmState(path, c.in);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.data, std::vector<Value>{Value::ofUint32(c.returned)});
    EXPECT_EQ(r.doneCount, 1u);
    // Each failure must leave the tree unwritten.
    EXPECT_TRUE(tree.writes().empty());
}

const std::vector<NamedValue> kRequestSteady = {{"RequestedAlarmState", Value::ofUint16(2)}};

// Each case maps a cause to the code and text of SetAlarmStateResult, except NoDeviceIDKey, which
// uses the provider's own 6; both a tree that throws and a missing node give 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetAlarmStateFailure,
    ::testing::Values(MethodFailure{"ArgumentNamedOtherwise",
                                    kLights[0].deviceID(),
                                    {{"State", Value::ofUint16(2)}},
                                    nullptr,
                                    false,
                                    4,
                                    "The argument is not RequestedAlarmState"},
                      MethodFailure{"NoArgument",
                                    kLights[0].deviceID(),
                                    {},
                                    nullptr,
                                    false,
                                    5,
                                    "RequestedAlarmState is missing or not a uint16"},
                      MethodFailure{"StateNotUint16",
                                    kLights[0].deviceID(),
                                    {{"RequestedAlarmState", Value::ofUint32(2)}},
                                    nullptr,
                                    false,
                                    5,
                                    "RequestedAlarmState is missing or not a uint16"},
                      MethodFailure{"NullState",
                                    kLights[0].deviceID(),
                                    {{"RequestedAlarmState", Value::null(CMPI_uint16)}},
                                    nullptr,
                                    false,
                                    5,
                                    "RequestedAlarmState is missing or not a uint16"},
                      MethodFailure{"NoLightNode", kLights[0].deviceID(), kRequestSteady, nullptr, true, 1,
                                    "No identification light could be read"},
                      MethodFailure{"DeviceIDOfNoLight", "Front LED:/Root/Elsewhere", kRequestSteady, nullptr, false, 2,
                                    "No identification light has this DeviceID"},
                      MethodFailure{"LightRefusesTheState", kLights[0].deviceID(), kRequestSteady,
                                    [](RQ::testing::TestTree& t) { t.refuseSet(RQ::NodeLexicon::AlarmState); }, false,
                                    3, "The identification light did not take the alarm state"},
                      MethodFailure{"TreeThrows", kLights[0].deviceID(), kRequestSteady,
                                    [](RQ::testing::TestTree& t) { t.throwOn(EnvelopeCall::SelectNode); }, false, 1,
                                    "No identification light could be read"},
                      MethodFailure{"NoDeviceIDKey", "", kRequestSteady, nullptr, false, 6,
                                    "DeviceID key is not present"}),
    [](const auto& info) { return std::string(info.param.name); });

// A class the provider does not serve (the server routed it here all the same): the instance
// requests answer success with nothing and no completion; SetAlarmState writes nothing.
TEST_F(BlueLightProvider, OtherClassIsNotServed)
{
    addServer();
    // A class with a DeviceID key and a SetAlarmState method, served by this provider, so the host
    // routes both kinds of request to it.
    cimhost::ClassDef acme{"Acme_Light", "", {{"DeviceID", CMPI_string, true}}};
    acme.methods.push_back({"SetAlarmState"});
    host.classes().add(acme);
    host.serveClass("Acme_Light", "CompositeBlueLightProvider");
    tree.recordWrites();
    const Response r = host.enumerateInstances(classPath(kNs, "Acme_Light"));
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(r.instances.empty());
    EXPECT_EQ(r.doneCount, 0u);
    // The only trace is at level 2, and no completion is sent.
    EXPECT_EQ(traceTexts(), std::vector<std::string>{"2 ***No instance found***"});
    const Response set = setAlarmState(
        classPath(kNs, "Acme_Light", {{"DeviceID", Value::ofString(kLights[0].deviceID())}}), kRequestSteady);
    EXPECT_TRUE(set.ok()) << set.message;
    // The method answers 0 with an OK status, although it wrote nothing.
    EXPECT_EQ(set.data, std::vector<Value>{Value::ofUint32(0)});
    EXPECT_TRUE(tree.writes().empty());
}

// Class names compare without case: a client that spells the class otherwise is answered as one
// that spells it as declared, and SetAlarmState writes the light.
TEST_F(BlueLightProvider, ClassNameInAnySpellingIsServed)
{
    addServer();
    const std::vector<std::string> all = {kLights[2].deviceID(), kLights[0].deviceID(), kLights[1].deviceID()};
    // The declared spelling, all lower case, and all upper case.
    for (const char* spelling : {"Qvox_MgmtHwSystemIdentificationLight", "qvox_mgmthwsystemidentificationlight",
                                 "QVOX_MGMTHWSYSTEMIDENTIFICATIONLIGHT"}) {
        const Response listed = host.enumerateInstances(classPath(kNs, spelling));
        ASSERT_TRUE(listed.ok()) << spelling << ": " << listed.message;
        EXPECT_EQ(deviceIDs(listed.instances), all) << spelling;
        EXPECT_EQ(listed.doneCount, 1u) << spelling;
        EXPECT_EQ(host.enumerateInstanceNames(classPath(kNs, spelling)).names.size(), 3u) << spelling;

        ObjectPathData path = lightPath(kLights[1].deviceID());
        path.className = spelling;
        const Response got = host.getInstance(path);
        ASSERT_TRUE(got.ok()) << spelling << ": " << got.message;
        ASSERT_EQ(got.instances.size(), 1u) << spelling;
        EXPECT_EQ(got.instances[0].property("DeviceID")->text, kLights[1].deviceID()) << spelling;

        // Armed again for each spelling, so the size check sees only this spelling's write.
        tree.recordWrites();
        const Response set = setAlarmState(path, {{"RequestedAlarmState", Value::ofUint16(4)}});
        ASSERT_TRUE(set.ok()) << spelling << ": " << set.message;
        EXPECT_EQ(set.data, std::vector<Value>{Value::ofUint32(0)}) << spelling;
        const auto writes = tree.writes();
        ASSERT_EQ(writes.size(), 1u) << spelling;
        EXPECT_EQ(writes[0].path, kLights[1].path) << spelling;
        EXPECT_EQ(writes[0].value, RQ::testing::PropertyValue{4u}) << spelling;
    }
}

// Only "SetAlarmState", exactly, is a method of the class: the name in another case reaches the
// provider (CIM names ignore case) and is not found there; a name the class does not declare is
// refused by the server without calling the provider.
TEST_F(BlueLightProvider, OtherMethodNamesAreNotFound)
{
    addServer();
    tree.recordWrites();
    // The lower-case name passes the host but fails the provider's exact comparison, so the reply
    // has no return value.
    const Response r = setAlarmState(lightPath(kLights[0].deviceID()), kRequestSteady, "setalarmstate");
    EXPECT_EQ(r.rc, CMPI_RC_ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(r.message, "MethodName is not present");
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.doneCount, 1u);
    // Names the class does not declare are refused by the host itself, with its own message and no
    // completion from the provider.
    for (const char* method : {"SetAlarmStates", "RequestStateChange"}) {
        const Response refused = setAlarmState(lightPath(kLights[0].deviceID()), kRequestSteady, method);
        EXPECT_EQ(refused.rc, CMPI_RC_ERR_METHOD_NOT_FOUND) << method;
        EXPECT_EQ(refused.message,
                  std::string("no method ") + method + " in class Qvox_MgmtHwSystemIdentificationLight");
        EXPECT_EQ(refused.doneCount, 0u) << method;
    }
    EXPECT_TRUE(tree.writes().empty());
}

} // namespace
