// SPUserConfigProvider through the CIM host: the accounts, their modification and
// RequestStateChange, with the entries' traces.
#include "SpConfigFixture.h"

#include <providercommon/testing/LogEvents.h>

#include <algorithm>
#include <functional>
#include <map>

namespace spcfg_test {
namespace {

using RQ::testing::Event;
using RQ::testing::Events;
using RQ::testing::loggedEvents;

// The trace level at which every entry's traces are expected to be logged.
constexpr int kDetail = 3000;
constexpr char kFile[] = "UserConfigProvider";
// The function names under which each interface entry traces. A trace counts as matching only
// under the name of the entry that made it.
constexpr char kEnumNames[] = "RQ::SPConfigComposite::SPUserConfigProviderEnumInstanceNames";
constexpr char kEnum[] = "RQ::SPConfigComposite::SPUserConfigProviderEnumInstances";
constexpr char kGet[] = "RQ::SPConfigComposite::SPUserConfigProviderGetInstance";
constexpr char kModify[] = "RQ::SPConfigComposite::SPUserConfigProviderModifyInstance";
constexpr char kInvoke[] = "RQ::SPConfigComposite::SPUserConfigProviderInvokeMethod";

// A trace of an interface entry as a log reader sees it: the entry's name, the source file, the
// level and the text. Where a trace point sits in the source is not part of what the entries
// promise, so the lines are left out of the comparison (0 on both sides).
Event trace(const char* function, const std::string& text)
{
    return {function, kFile, 0, kDetail, text};
}

// Sets each captured event's line to 0 so that comparisons against trace(), which also uses 0,
// never depend on where a trace point sits.
template <typename Captured>
Events traced(const Captured& captured)
{
    Events events = loggedEvents(captured);
    for (Event& e : events) {
        e.line = 0;
    }
    return events;
}

// Adds helpers that wrap host calls for the account provider, plus a way to read values back from
// the tree after a write.
class Accounts : public SpConfigHost {
protected:
    // The instance's path equals the target path, and it carries only the properties the caller
    // lists. The provider therefore sees exactly the properties a case names, and can tell an
    // absent property from a null one.
    Response modify(const ObjectPathData& path, std::vector<NamedValue> properties)
    {
        InstanceData instance;
        instance.path = path;
        instance.properties = std::move(properties);
        return host.modifyInstance(path, instance);
    }

    // The method name is passed exactly as "RequestStateChange"; OtherMethodNamesAreRefused shows
    // that a different case of the same name is refused.
    Response requestStateChange(const ObjectPathData& path, std::vector<NamedValue> in)
    {
        return host.invokeMethod(path, "RequestStateChange", in);
    }

    // Returns empty when the node lacks the property. std::get throws bad_variant_access if the
    // property holds something other than unsigned.
    std::optional<unsigned> nodeUnsigned(const std::string& path, Prop::Properties id)
    {
        auto value = tree.value(path, id);
        return value ? std::optional<unsigned>(std::get<unsigned>(*value)) : std::nullopt;
    }
};

TEST_F(Accounts, EnumerateServesEveryAccountNodeWithItsValues)
{
    addServiceProcessor();
    // Not accounts: a description that differs by a trailing blank or by case.
    tree.add(userNode({"/Root/Bmc/User4", "GHOST", "5", 1, 4, "", "", "BMC User "}));
    tree.add(userNode({"/Root/Bmc/User5", "GHOST2", "6", 1, 4, "", "", "bmc user"}));
    // The two ghost nodes are excluded, so only the three accounts from addServiceProcessor come
    // back.
    const Response r = host.enumerateInstances(classPath(kNs, kAccount));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 3u);
    // The provider completes the result exactly once, and only after handing all the instances.
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(r.sequence.back(), Response::Item::Done);

    const InstanceData& first = r.instances[0];
    // The four keys come first, then the other values. CustomAuthorityBitmap is missing from the
    // list because USERID's bitmap is empty.
    EXPECT_EQ(propertyNames(first),
              (std::vector<std::string>{"CreationClassName", "SystemCreationClassName", "Name", "SystemName",
                                        "EnabledState", "UserID", "Authority", "OtherAuthorityDescription"}));
    EXPECT_EQ(shown(first, "CreationClassName"), kAccount);
    EXPECT_EQ(shown(first, "SystemCreationClassName"), "CIM_Account");
    EXPECT_EQ(shown(first, "SystemName"), "BMC:-1");
    EXPECT_EQ(shown(first, "Name"), "USERID");
    // The node's status 1 is served as EnabledState 2.
    EXPECT_EQ(shown(first, "EnabledState"), "2");
    EXPECT_EQ(shown(first, "UserID"), "2");
    EXPECT_EQ(shown(first, "Authority"), "4");
    // An empty OtherAuthorityDescription is served; an empty CustomAuthorityBitmap is not.
    EXPECT_EQ(shown(first, "OtherAuthorityDescription"), "");
    EXPECT_EQ(shown(first, "CustomAuthorityBitmap"), "<absent>");
    EXPECT_EQ(first.path.nameSpace, kNs);
    // The provider sets no host on the paths it serves.
    EXPECT_EQ(first.path.host, "");

    const InstanceData& second = r.instances[1];
    EXPECT_EQ(shown(second, "Name"), "OPERATOR");
    // OPERATOR's status 16 is served as EnabledState 0.
    EXPECT_EQ(shown(second, "EnabledState"), "0");
    EXPECT_EQ(shown(second, "CustomAuthorityBitmap"), "0x1F");
    EXPECT_EQ(shown(second, "OtherAuthorityDescription"), "Operator");
    EXPECT_EQ(shown(r.instances[2], "Name"), "MONITOR");

    // A successful enumeration logs only its entry and exit traces, with nothing per account.
    EXPECT_EQ(traced(log.events()),
              (Events{trace(kEnum, "EnumInstances: entry"), trace(kEnum, "EnumInstances: exiting")}));
}

TEST_F(Accounts, NamesCarryTheFourKeysInTheRequestNamespace)
{
    addServiceProcessor();
    // The request uses a namespace other than kNs, and the served names carry that namespace.
    const Response r = host.enumerateInstanceNames(classPath("root/other", kAccount));
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.names.size(), 3u);
    // The keys appear in the order the provider adds them, and SystemName is always "BMC:-1",
    // whatever the node.
    EXPECT_EQ(r.names[1].toString(), "root/other:Qvox_MgmtHwAccount.CreationClassName=\"Qvox_MgmtHwAccount\","
                                     "SystemCreationClassName=\"CIM_Account\",SystemName=\"BMC:-1\",Name=\"OPERATOR\"");
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(traced(log.events()),
              (Events{trace(kEnumNames, "EnumInstanceNames: entry"), trace(kEnumNames, "EnumInstanceNames: exit")}));
}

struct AuthorityCase {
    const char* name;
    std::optional<unsigned> node;
    const char* served;
};

class AuthorityShown : public Accounts, public ::testing::WithParamInterface<AuthorityCase> {};

// An Authority from 2 to 5 is served as stored; any other stored value is served as 0, and an
// unset one is not served at all.
TEST_P(AuthorityShown, AsTheNodeHoldsItWhenItIsTwoToFive)
{
    // This test adds only the user node, without the BMC parent, and enumeration still serves it.
    tree.add(userNode({"/Root/Bmc/User1", "USERID", "2", 1, GetParam().node, "", ""}));
    const Response r = host.enumerateInstances(classPath(kNs, kAccount));
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(shown(r.instances[0], "Authority"), GetParam().served);
}

// One and Six lie just outside the range on either side, while Two and Five are its ends.
INSTANTIATE_TEST_SUITE_P(Cases, AuthorityShown,
                         ::testing::Values(AuthorityCase{"One", 1u, "0"}, AuthorityCase{"Two", 2u, "2"},
                                           AuthorityCase{"Five", 5u, "5"}, AuthorityCase{"Six", 6u, "0"},
                                           AuthorityCase{"Unread", std::nullopt, "<absent>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Accounts, PropertyListKeepsTheKeys)
{
    addServiceProcessor();
    // Asking only for UserID still yields the four keys in key order, followed by UserID.
    const Response r = host.enumerateInstances(classPath(kNs, kAccount), std::vector<std::string>{"UserID"});
    ASSERT_EQ(r.instances.size(), 3u);
    EXPECT_EQ(propertyNames(r.instances[0]), (std::vector<std::string>{"CreationClassName", "SystemCreationClassName",
                                                                       "Name", "SystemName", "UserID"}));
}

struct BrokerFailureCase {
    const char* name;
    Fault fault;
    bool names; // enumerate instance names, else instances
    const char* message;
};

class BrokerFailures : public Accounts, public ::testing::WithParamInterface<BrokerFailureCase> {};

TEST_P(BrokerFailures, HandWhatWasMadeBeforeThenFail)
{
    addServiceProcessor();
    const BrokerFailureCase& c = GetParam();
    // The second call of the chosen broker factory fails. The first account is made and handed
    // before that, so exactly one result arrives, followed by a single completion despite the
    // error.
    probe.failNth(c.fault, 2);
    const Response r = c.names ? host.enumerateInstanceNames(classPath(kNs, kAccount))
                               : host.enumerateInstances(classPath(kNs, kAccount));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    // Only one of the two vectors is filled, depending on the mode, so their sum counts the handed
    // results in either mode.
    EXPECT_EQ(r.names.size() + r.instances.size(), 1u);
    EXPECT_EQ(r.doneCount, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokerFailures,
    ::testing::Values(BrokerFailureCase{"PathOfNames", Fault::NewObjectPath, true, "Create CMPIObjectPath failed."},
                      BrokerFailureCase{"PathOfInstances", Fault::NewObjectPath, false,
                                        "Create CMPIObjectPath failed."},
                      BrokerFailureCase{"Instance", Fault::NewInstance, false, "Create CMPIInstance failed."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Accounts, AWalkThatThrowsFailsWithItsReason)
{
    addServiceProcessor();
    // The second GetProperty call on the tree throws. Unlike a broker failure, this hands no
    // instance at all, even though an earlier read succeeded. The thrown text is appended to the
    // error message, and the result still completes once.
    tree.throwOn(EnvelopeCall::GetProperty, 2, "tree gone");
    const Response r = host.enumerateInstances(classPath(kNs, kAccount));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "Reading the BMC user nodes failed: tree gone");
    EXPECT_TRUE(r.instances.empty());
    EXPECT_EQ(r.doneCount, 1u);
}

TEST_F(Accounts, WithoutUserNodes)
{
    // With no user nodes, listing the names succeeds and is empty, while every entry that needs
    // one particular account fails.
    const Response names = host.enumerateInstanceNames(classPath(kNs, kAccount));
    EXPECT_TRUE(names.ok());
    EXPECT_TRUE(names.names.empty());
    EXPECT_EQ(names.doneCount, 1u);

    const Response get = host.getInstance(accountPath("USERID"));
    EXPECT_EQ(get.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(get.message, "Could not create instance SPUserConfigProviderGetInstance");

    // The failure to find a node is reported in the message and still completes once.
    const Response modified = modify(accountPath("USERID"), {{"UserID", Value::ofString("9")}});
    EXPECT_EQ(modified.message, "Could not find corresponding BMCUser node: SPUserConfigProviderModifyInstance");
    EXPECT_EQ(modified.doneCount, 1u);

    const Response changed = requestStateChange(accountPath("USERID"), {{"RequestedState", Value::ofUint16(2)}});
    EXPECT_EQ(changed.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(changed.message, "RequestStateChangeMethod Failed");
}

TEST_F(Accounts, GetInstanceSelectsByNameOnly)
{
    addServiceProcessor();
    ObjectPathData path = accountPath("OPERATOR");
    // keys[1] is SystemCreationClassName and keys[2] is SystemName. Changing them does not affect
    // the match, and the served instance shows the provider's own values rather than those from
    // the request.
    path.keys[1].value = Value::ofString("Other_Class");
    path.keys[2].value = Value::ofString("elsewhere");
    const Response r = host.getInstance(path);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(shown(r.instances[0], "SystemCreationClassName"), "CIM_Account");
    EXPECT_EQ(shown(r.instances[0], "UserID"), "3");
    EXPECT_EQ(shown(r.instances[0], "CustomAuthorityBitmap"), "0x1F");
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(traced(log.events()), (Events{trace(kGet, "SPUserConfigProviderGetInstance: entry"),
                                            trace(kGet, "SPUserConfigProviderGetInstance: exiting")}));
}

struct GetFailureCase {
    const char* name;
    ObjectPathData path;
    const char* message;
    const char* trace;
};

class GetFailures : public Accounts, public ::testing::WithParamInterface<GetFailureCase> {};

// A failed GetInstance sends neither an instance nor a completion. An empty sequence shows this,
// which is unlike the failures in enumeration.
TEST_P(GetFailures, HandNothingAndSignalNoCompletion)
{
    addServiceProcessor();
    const GetFailureCase& c = GetParam();
    const Response r = host.getInstance(c.path);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(r.sequence.empty());
    EXPECT_EQ(traced(log.events()),
              (Events{trace(kGet, "SPUserConfigProviderGetInstance: entry"), trace(kGet, c.trace)}));
}

// A Name key that is not a string is treated, and traced, like a missing one. An unknown name
// passes the key check and fails only when the instance is built.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetFailures,
    ::testing::Values(GetFailureCase{"NoNameKey",
                                     classPath(kNs, kAccount, {{"CreationClassName", Value::ofString(kAccount)}}),
                                     "Could not get Name in SPUserConfigProviderGetInstance",
                                     "SPUserConfigProviderGetInstance: name == NULL"},
                      GetFailureCase{"NameNotAString", classPath(kNs, kAccount, {{"Name", Value::ofUint32(7)}}),
                                     "Could not get Name in SPUserConfigProviderGetInstance",
                                     "SPUserConfigProviderGetInstance: name == NULL"},
                      GetFailureCase{"UnknownName", accountPath("NOBODY"),
                                     "Could not create instance SPUserConfigProviderGetInstance",
                                     "SPUserConfigProviderGetInstance: ci is NULL"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- modifyInstance -------------------------------------------------------------------------

struct ModifyCase {
    const char* name;
    std::vector<NamedValue> properties;
    // An optional hook that runs on the tree after writes start being recorded and before the
    // call; an empty hook means no fault.
    std::function<void(RQ::testing::TestTree&)> fault;
    CMPIrc rc;
    const char* message;
    // Maps each node property id to the value last written to it. An empty map means nothing
    // reached the node.
    std::map<unsigned, RQ::testing::PropertyValue> written; // on /Root/Bmc/User2
};

class Modify : public Accounts, public ::testing::WithParamInterface<ModifyCase> {};

// Each step is attempted even after an earlier step fails. The response carries the last failure,
// or the status of reading Authority when nothing failed.
TEST_P(Modify, WritesEachStepAndReturnsTheLastFailure)
{
    addServiceProcessor();
    const ModifyCase& c = GetParam();
    tree.recordWrites();
    if (c.fault) {
        c.fault(tree);
    }
    const Response r = modify(accountPath("OPERATOR"), c.properties);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.doneCount, 1u);
    std::map<unsigned, RQ::testing::PropertyValue> written;
    // Every write must land on OPERATOR's node. If a property were written twice, the later value
    // would replace the earlier one in the map.
    for (const auto& w : tree.writes()) {
        EXPECT_EQ(w.path, "/Root/Bmc/User2");
        written[w.property] = w.value;
    }
    EXPECT_EQ(written, c.written);
}

std::function<void(RQ::testing::TestTree&)> refuse(Prop::Properties id)
{
    return [id](RQ::testing::TestTree& t) { t.refuseSet(id); };
}

// after is the number of SetProperty calls that pass before one throws. For example, 0 throws on
// the UserID write, and 2 throws on the third write, Authority, after UserID and Status.
std::function<void(RQ::testing::TestTree&)> throwFromWrite(unsigned after)
{
    return [after](RQ::testing::TestTree& t) { t.throwOn(EnvelopeCall::SetProperty, after); };
}

NamedValue userId(const char* text)
{
    return {"UserID", Value::ofString(text)};
}

NamedValue enabledState(Value value)
{
    return {"EnabledState", std::move(value)};
}

NamedValue authority(Value value)
{
    return {"Authority", std::move(value)};
}

constexpr char kUserIdFailed[] = "Could not set UserID in SPUserConfigProviderModifyInstance";
constexpr char kStatusFailed[] = "Could not set Status in SPUserConfigProviderModifyInstance";
constexpr char kAuthorityFailed[] = "Could not set Authority in SPUserConfigProviderModifyInstance";
// As the cases show, only Authority values 3, 4 and 5 can be written. Values 1, 2 and 6 produce
// this message and leave Authority unwritten, although 2 is still served when a node holds it.
constexpr char kNotIpmi[] =
    "Setting requested Authority is not supported by IPMI: In SPUserConfigProviderModifyInstance";

// Writes happen in the order UserID, Status, Authority. EnabledState 2 becomes Status 1, and 0 or
// 3 become 16. A wider EnabledState is cut to its low 16 bits, so 0x10002 becomes 2. A null value
// skips its write without failing. A missing Authority yields CMPI_RC_ERR_NO_SUCH_PROPERTY with no
// message, while a null one yields OK.
INSTANTIATE_TEST_SUITE_P(
    Cases, Modify,
    ::testing::Values(ModifyCase{"AllThree",
                                 {userId("7"), enabledState(Value::ofUint16(2)), authority(Value::ofUint16(5))},
                                 {},
                                 CMPI_RC_OK,
                                 "",
                                 {{Prop::UserID, std::string("7")}, {Prop::Status, 1u}, {Prop::Authority, 5u}}},
                      ModifyCase{"StateThreeDisables",
                                 {enabledState(Value::ofUint16(3)), authority(Value::null(CMPI_uint16))},
                                 {},
                                 CMPI_RC_OK,
                                 "",
                                 {{Prop::Status, 16u}}},
                      ModifyCase{"StateZeroDisables",
                                 {enabledState(Value::ofUint16(0)), authority(Value::ofUint16(4))},
                                 {},
                                 CMPI_RC_OK,
                                 "",
                                 {{Prop::Status, 16u}, {Prop::Authority, 4u}}},
                      ModifyCase{"StateLow16BitsOfWiderValue",
                                 {enabledState(Value::ofUint32(0x10002)), authority(Value::ofUint16(3))},
                                 {},
                                 CMPI_RC_OK,
                                 "",
                                 {{Prop::Status, 1u}, {Prop::Authority, 3u}}},
                      ModifyCase{"AuthorityTwoIsRefused",
                                 {userId("8"), authority(Value::ofUint16(2))},
                                 {},
                                 CMPI_RC_ERR_FAILED,
                                 kNotIpmi,
                                 {{Prop::UserID, std::string("8")}}},
                      ModifyCase{"NoAuthorityGivesTheReadStatus",
                                 {userId("8")},
                                 {},
                                 CMPI_RC_ERR_NO_SUCH_PROPERTY,
                                 "",
                                 {{Prop::UserID, std::string("8")}}},
                      ModifyCase{"NullUserIdWritesNothing",
                                 {{"UserID", Value::null(CMPI_string)}, authority(Value::ofUint16(4))},
                                 {},
                                 CMPI_RC_OK,
                                 "",
                                 {{Prop::Authority, 4u}}},
                      ModifyCase{"UserIdRefusedOthersWritten",
                                 {userId("9"), enabledState(Value::ofUint16(2)), authority(Value::ofUint16(4))},
                                 refuse(Prop::UserID),
                                 CMPI_RC_ERR_FAILED,
                                 kUserIdFailed,
                                 {{Prop::Status, 1u}, {Prop::Authority, 4u}}},
                      ModifyCase{"StatusRefused",
                                 {enabledState(Value::ofUint16(2)), authority(Value::ofUint16(4))},
                                 refuse(Prop::Status),
                                 CMPI_RC_ERR_FAILED,
                                 kStatusFailed,
                                 {{Prop::Authority, 4u}}},
                      ModifyCase{"AuthorityRefused",
                                 {authority(Value::ofUint16(4))},
                                 refuse(Prop::Authority),
                                 CMPI_RC_ERR_FAILED,
                                 kAuthorityFailed,
                                 {}},
                      ModifyCase{"LaterFailureReplacesEarlier",
                                 {userId("9"), authority(Value::ofUint16(6))},
                                 refuse(Prop::UserID),
                                 CMPI_RC_ERR_FAILED,
                                 kNotIpmi,
                                 {}},
                      // A write that throws is a failure like a refused one.
                      ModifyCase{"UserIdWriteThrows",
                                 {userId("9"), authority(Value::null(CMPI_uint16))},
                                 throwFromWrite(0),
                                 CMPI_RC_ERR_FAILED,
                                 kUserIdFailed,
                                 {}},
                      ModifyCase{"AuthorityWriteThrows",
                                 {userId("9"), enabledState(Value::ofUint16(2)), authority(Value::ofUint16(4))},
                                 throwFromWrite(2),
                                 CMPI_RC_ERR_FAILED,
                                 kAuthorityFailed,
                                 {{Prop::UserID, std::string("9")}, {Prop::Status, 1u}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The full sequence is compared exactly, including the odd text of some traces. The changed UserID
// is appended directly to the CMGetCharsPtr trace. The in-loop trace appears twice before the
// match on OPERATOR.
TEST_F(Modify, TracesEveryStepOfASuccessfulChange)
{
    addServiceProcessor();
    const Response r = modify(accountPath("OPERATOR"),
                              {userId("12"), enabledState(Value::ofUint16(2)), authority(Value::ofUint16(4))});
    ASSERT_TRUE(r.ok()) << r.message;
    const auto inLoop = trace(kModify, "ModifyInstance: inside loop, calling getNodeDescription");
    EXPECT_EQ(traced(log.events()),
              (Events{trace(kModify, "ModifyInstance: entry"), trace(kModify, "ModifyInstance: calling CMGetKey"),
                      trace(kModify, "ModifyInstance: calling keyNameString"),
                      trace(kModify, "ModifyInstance: keyNameString = OPERATOR"),
                      trace(kModify, "ModifyInstance: iterating for matching instance"), inLoop, inLoop,
                      trace(kModify, "ModifyInstance: got matching instance - exiting while loop"),
                      trace(kModify, "ModifyInstance: instrumentation node found - calling CMGetProperty for UserID"),
                      trace(kModify, "ModifyInstance: calling CMGetCharsPtr"),
                      trace(kModify, "ModifyInstance: returned from CMGetCharsPtr12"),
                      trace(kModify, "ModifyInstance: rc.rc == OK"),
                      trace(kModify, "ModifyInstance: calling instrumentation.setProperty for Name"),
                      trace(kModify, "ModifyInstance: Authority"),
                      trace(kModify, "ModifyInstance: calling CMGetProperty Authority"),
                      trace(kModify, "ModifyInstance: calling switch case"),
                      trace(kModify, "ModifyInstance: setProperty() successful for Authority"),
                      trace(kModify, "ModifyInstance: exiting")}));
}

TEST_F(Modify, TracesRefusedAndThrowingWrites)
{
    addServiceProcessor();
    // UserID and Status are refused, and the third SetProperty call, which is Authority's, throws.
    // Each failure is traced on its own, and the message reports the last one.
    tree.refuseSet(Prop::UserID);
    tree.refuseSet(Prop::Status);
    tree.throwOn(EnvelopeCall::SetProperty, 2, "node locked");
    const Response r =
        modify(accountPath("USERID"), {userId("12"), enabledState(Value::ofUint16(3)), authority(Value::ofUint16(4))});
    EXPECT_EQ(r.message, kAuthorityFailed);
    const Events events = traced(log.events());
    const auto has = [&](const Event& e) { return std::find(events.begin(), events.end(), e) != events.end(); };
    EXPECT_TRUE(has(trace(kModify, "ModifyInstance: setProperty failed for Name")));
    EXPECT_TRUE(has(trace(kModify, "ModifyInstance: setProperty failed for Status")));
    EXPECT_TRUE(
        has(trace(kModify, "ModifyInstanc: Exception caught for setProperty(Authority). Exception msg: node locked")));
    // When the Authority write throws, only the exception trace is emitted, not the trace used for
    // a refused Authority write.
    EXPECT_FALSE(
        has(trace(kModify, "ModifyInstance: setProperty called for Authority and failed...........................")));
}

TEST_F(Modify, TracesAnAuthorityThatCannotBeSet)
{
    addServiceProcessor();
    // Authority 1 falls to the switch's default case, so no Authority write is attempted.
    const Response r = modify(accountPath("USERID"), {authority(Value::ofUint16(1))});
    EXPECT_EQ(r.message, kNotIpmi);
    const Events events = traced(log.events());
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(Events(events.end() - 4, events.end()),
              (Events{trace(kModify, "ModifyInstance: calling switch case"),
                      trace(kModify, "ModifyInstance: switch case: default"),
                      trace(kModify, "ModifyInstance: 0 == authority"), trace(kModify, "ModifyInstance: exiting")}));
}

TEST_F(Modify, WithoutANameKeyFailsAndWritesNothing)
{
    addServiceProcessor();
    // Writes are recorded so the test can show that a missing Name key stops the call before any
    // node is touched.
    tree.recordWrites();
    const ObjectPathData path = classPath(kNs, kAccount, {{"CreationClassName", Value::ofString(kAccount)}});
    const Response r = modify(path, {userId("12")});
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "Could not get Name in SPUserConfigProviderModifyInstance");
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_TRUE(tree.writes().empty());
    EXPECT_EQ(traced(log.events()),
              (Events{trace(kModify, "ModifyInstance: entry"), trace(kModify, "ModifyInstance: calling CMGetKey"),
                      trace(kModify, "ModifyInstance: name == NULL"), trace(kModify, "ModifyInstance: exiting")}));
}

TEST_F(Modify, OfAnUnknownAccountFindsNoNode)
{
    addServiceProcessor();
    const Response r = modify(accountPath("NOBODY"), {userId("12")});
    EXPECT_EQ(r.message, "Could not find corresponding BMCUser node: SPUserConfigProviderModifyInstance");
    EXPECT_EQ(r.doneCount, 1u);
    const Events events = traced(log.events());
    ASSERT_GE(events.size(), 2u);
    // The "zero instance" trace comes just before the closing trace, once the search has found no
    // node with that name.
    EXPECT_EQ(events[events.size() - 2], trace(kModify, "ModifyInstance: zero instance"));
}

// ---- RequestStateChange ---------------------------------------------------------------------

class StateChange : public Accounts {
protected:
    // Two nodes named USERID under the service processor and one elsewhere. The change looks at the
    // parent's description, not at the node's own: the second one is described otherwise than an
    // account and is changed all the same.
    void SetUp() override
    {
        // The base SetUp must run first, because it loads the providers before any nodes are
        // added.
        Accounts::SetUp();
        addServiceProcessor();
        // Under the BMC parent, with the same name but a description other than an account's. It
        // is changed because only the parent's description is checked.
        tree.add(userNode({"/Root/Bmc/User9", "USERID", "9", 16, 4, "", "", "Spare BMC Slot"}));
        tree.add(plainNode("/Root/Other", kBmc, "Other"));
        // Under a parent whose description is not "BMC", so this USERID is never changed.
        tree.add(userNode({"/Root/Other/User1", "USERID", "1", 16, 4, "", ""}));
    }

    // The statuses come in the order BMC USERID, BMC User9, Other USERID, OPERATOR; untouched,
    // they are {1, 16, 16, 16}.
    std::vector<std::optional<unsigned>> statuses()
    {
        return {nodeUnsigned("/Root/Bmc/User1", Prop::Status), nodeUnsigned("/Root/Bmc/User9", Prop::Status),
                nodeUnsigned("/Root/Other/User1", Prop::Status), nodeUnsigned("/Root/Bmc/User2", Prop::Status)};
    }
};

struct StateChangeCase {
    const char* name;
    std::vector<NamedValue> in;
    std::optional<unsigned> status; // of both service-processor USERID nodes; none: a failure
};

class StateChanges : public StateChange, public ::testing::WithParamInterface<StateChangeCase> {};

TEST_P(StateChanges, ChangeEveryMatchingAccountOrFail)
{
    const StateChangeCase& c = GetParam();
    const Response r = requestStateChange(accountPath("USERID"), c.in);
    if (!c.status) {
        EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
        EXPECT_EQ(r.message, "RequestStateChangeMethod Failed");
        EXPECT_TRUE(r.sequence.empty());
        // A refused request leaves every node's status as it was set up.
        EXPECT_EQ(statuses(), (std::vector<std::optional<unsigned>>{1u, 16u, 16u, 16u}));
        return;
    }
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.data.size(), 1u);
    // On success, the method returns 0 as a uint32 alongside a single completion.
    EXPECT_EQ(r.data[0], Value::ofUint32(0));
    EXPECT_EQ(r.doneCount, 1u);
    // Both USERID nodes under the BMC parent take the new status, while the other parent's USERID
    // and OPERATOR keep 16.
    EXPECT_EQ(statuses(), (std::vector<std::optional<unsigned>>{c.status, c.status, 16u, 16u}));
}

// Any integer type is accepted if its value is 2 or 3. Among duplicates, the last argument counts.
// The argument name must match exactly. A value beyond 32 bits, such as 0x100000002, is refused
// rather than cut to 2, unlike EnabledState in ModifyInstance.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateChanges,
    ::testing::Values(
        StateChangeCase{"TwoEnables", {{"RequestedState", Value::ofUint16(2)}}, 1u},
        StateChangeCase{"ThreeDisables", {{"RequestedState", Value::ofUint16(3)}}, 16u},
        // Read by the declared type, whatever integer type that is.
        StateChangeCase{"Uint8", {{"RequestedState", Value::ofUint8(2)}}, 1u},
        StateChangeCase{"Sint64", {{"RequestedState", Value::ofSint64(3)}}, 16u},
        StateChangeCase{"Uint64", {{"RequestedState", Value::ofUint64(2)}}, 1u},
        StateChangeCase{
            "LastArgumentWins", {{"RequestedState", Value::ofUint16(3)}, {"RequestedState", Value::ofUint16(2)}}, 1u},
        StateChangeCase{"Four", {{"RequestedState", Value::ofUint16(4)}}, std::nullopt},
        StateChangeCase{"Missing", {}, std::nullopt},
        StateChangeCase{"OtherCase", {{"requestedstate", Value::ofUint16(2)}}, std::nullopt},
        // An argument that is no integer, or out of range, is refused.
        StateChangeCase{"Text", {{"RequestedState", Value::ofString("2")}}, std::nullopt},
        StateChangeCase{"Negative", {{"RequestedState", Value::ofSint32(-2)}}, std::nullopt},
        StateChangeCase{"Beyond32Bits", {{"RequestedState", Value::ofUint64(0x100000002ull)}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateChange, TracesASuccessfulChange)
{
    const Response r = requestStateChange(accountPath("USERID"), {{"RequestedState", Value::ofUint16(2)}});
    ASSERT_TRUE(r.ok()) << r.message;
    // A successful invocation traces only its entering and exiting lines, under the same function
    // name.
    EXPECT_EQ(traced(log.events()), (Events{trace(kInvoke, "SPUserConfigProviderInvokeMethod: entering"),
                                            trace(kInvoke, "InvokeMethod: exiting")}));
}

TEST_F(StateChange, OfANameNoAccountCarriesFails)
{
    const Response r = requestStateChange(accountPath("NOBODY"), {{"RequestedState", Value::ofUint16(2)}});
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "RequestStateChangeMethod Failed");
    EXPECT_EQ(traced(log.events()),
              (Events{trace(kInvoke, "SPUserConfigProviderInvokeMethod: entering"),
                      trace(kInvoke, "SPUserConfigProviderInvokeMethod: RequestStateChangeMethod() failed"),
                      trace(kInvoke, "InvokeMethod: exiting")}));
    // An unknown name is a failure, not an empty success, and it changes no node.
    EXPECT_EQ(statuses(), (std::vector<std::optional<unsigned>>{1u, 16u, 16u, 16u}));
}

TEST_F(StateChange, WithoutANameKeyFails)
{
    // A null Name key counts as no Name, and the call fails before it sends any result.
    const Response r = requestStateChange(classPath(kNs, kAccount, {{"Name", Value::null(CMPI_string)}}),
                                          {{"RequestedState", Value::ofUint16(2)}});
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "Could not get Name in SPUserConfigProviderInvokeMethod");
    EXPECT_TRUE(r.sequence.empty());
    EXPECT_EQ(statuses(), (std::vector<std::optional<unsigned>>{1u, 16u, 16u, 16u}));
}

TEST_F(StateChange, OtherMethodNamesAreRefused)
{
    // Only the method name's case differs here, and the call is refused before any state change is
    // attempted.
    const Response r =
        host.invokeMethod(accountPath("USERID"), "requestStateChange", {{"RequestedState", Value::ofUint16(2)}});
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "Only RequestStateChange method is supported");
    EXPECT_TRUE(r.sequence.empty());
    EXPECT_EQ(
        traced(log.events()),
        (Events{trace(kInvoke, "SPUserConfigProviderInvokeMethod: entering"),
                trace(kInvoke, "SPUserConfigProviderInvokeMethod: Method name is different than RequestStateChange")}));
}

TEST_F(StateChange, AWriteTheNodeRefusesFails)
{
    // Only User9 refuses Status writes. The earlier BMC USERID is already changed from 1 to 16
    // when the refusal stops the call, and that change is kept.
    tree.refuseSet(Prop::Status, "/Root/Bmc/User9");
    const Response r = requestStateChange(accountPath("USERID"), {{"RequestedState", Value::ofUint16(3)}});
    EXPECT_EQ(r.message, "RequestStateChangeMethod Failed");
    // The first matching node was changed before the refusal.
    EXPECT_EQ(statuses(), (std::vector<std::optional<unsigned>>{16u, 16u, 16u, 16u}));
}

TEST_F(Accounts, ANameThatIsNotUtf8IsServedAndFoundAsUtf8)
{
    tree.add(plainNode("/Root/Bmc", kBmc, "BMC"));
    // The node's name is not valid UTF-8. The provider serves it converted to UTF-8, and each
    // entry looks the node up by that converted name.
    tree.add(userNode({"/Root/Bmc/User1", "J\xE9r\xF4me", "2", 16, 4, "", ""}));
    std::string const served = "J\xC3\xA9r\xC3\xB4me";
    const Response names = host.enumerateInstanceNames(classPath(kNs, kAccount));
    ASSERT_EQ(names.names.size(), 1u);
    EXPECT_EQ(keyText(names.names[0], "Name"), served);

    const Response get = host.getInstance(accountPath(served));
    ASSERT_EQ(get.instances.size(), 1u);
    EXPECT_EQ(shown(get.instances[0], "UserID"), "2");
    // ModifyInstance and RequestStateChange both find the node by the converted name. Afterwards
    // Authority is 3, and Status is 1 because state 2 was requested.
    EXPECT_TRUE(modify(accountPath(served), {userId("5"), authority(Value::ofUint16(3))}).ok());
    EXPECT_TRUE(requestStateChange(accountPath(served), {{"RequestedState", Value::ofUint16(2)}}).ok());
    EXPECT_EQ(nodeUnsigned("/Root/Bmc/User1", Prop::Authority), 3u);
    EXPECT_EQ(nodeUnsigned("/Root/Bmc/User1", Prop::Status), 1u);
}

TEST_F(Accounts, NoSecretOfAnAccountReachesTheLog)
{
    tree.add(plainNode("/Root/Bmc", kBmc, "BMC"));
    // Every bitmap and description value here contains "secret", so logging any stored or
    // requested value makes the check below fail.
    tree.add(userNode({"/Root/Bmc/User1", "USERID", "2", 1, 4, "bitmap-secret", "description-secret"}));
    host.enumerateInstances(classPath(kNs, kAccount));
    host.getInstance(accountPath("USERID"));
    modify(accountPath("USERID"), {{"CustomAuthorityBitmap", Value::ofString("new-bitmap-secret")},
                                   {"OtherAuthorityDescription", Value::ofString("new-description-secret")},
                                   authority(Value::ofUint16(4))});
    // The check covers the raw messages of every event from the enumeration, the get and the
    // modify, not only those that pass through traced().
    for (const auto& event : log.events()) {
        EXPECT_EQ(event.message.find("secret"), std::string::npos) << event.message;
    }
}

} // namespace
} // namespace spcfg_test
