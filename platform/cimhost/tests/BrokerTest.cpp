// The broker's services called directly, as a provider calls them.
#include <cimhost/testing/HostTesting.h>
#include <cmpi/CmpiMacros.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace cimhost {
namespace {

using testing::Fault;
using testing::HostProbe;

// Loads the test class file before each test, so instances and paths are checked against declared
// classes, keys and types.
class Broker : public ::testing::Test {
protected:
    void SetUp() override { host.loadClasses(std::string(CIMHOST_TEST_DATA) + "/test-classes.json"); }

    // Builds a Test_Widget instance with only its key property Name set.
    CMPIInstance* widget(const char* name)
    {
        CMPIObjectPath* op = CMNewObjectPath(mb, "root/test", "Test_Widget", nullptr);
        CMPIInstance* inst = CMNewInstance(mb, op, nullptr);
        CMSetProperty(inst, "Name", name, CMPI_chars);
        return inst;
    }

    // Members initialise in declaration order, so host must come first: mb and probe are both
    // taken from it.
    CimHost host;
    const CMPIBroker* mb = host.broker();
    HostProbe probe{host};
};

TEST_F(Broker, ArraysCheckTypeAndBounds)
{
    // Starting from FAILED proves that CMNewArray itself wrote OK into the status.
    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_FAILED);
    CMPIArray* array = CMNewArray(mb, 2, CMPI_uint8, &st);
    ASSERT_EQ(st.rc, CMPI_RC_OK);
    EXPECT_EQ(CMGetArrayCount(array, nullptr), 2u);
    const CMPIUint8 byte = 0xFF;
    const CMPIUint16 word = 7;
    // Element 0 accepts a uint8. A uint16 is refused because the array was made for uint8. Index 2
    // is past the count of 2 and is reported as NO_SUCH_PROPERTY.
    EXPECT_EQ(CMSetArrayElementAt(array, 0, &byte, CMPI_uint8).rc, CMPI_RC_OK);
    EXPECT_EQ(CMSetArrayElementAt(array, 1, &word, CMPI_uint16).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    EXPECT_EQ(CMSetArrayElementAt(array, 2, &byte, CMPI_uint8).rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    const CMPIData first = CMGetArrayElementAt(array, 0, &st);
    EXPECT_EQ(first.type, CMPI_uint8);
    EXPECT_EQ(first.value.uint8, 0xFF);
    // Element 1 was never set, so it reads back as a null value.
    const CMPIData second = CMGetArrayElementAt(array, 1, &st);
    EXPECT_TRUE(CMIsNullValue(second));
    CMGetArrayElementAt(array, 5, &st);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
}

// Size is set but the path still has one key, because only Name is a key in Test_Widget's
// definition.
TEST_F(Broker, InstancePathTakesItsKeysFromTheClassDefinition)
{
    CMPIInstance* inst = widget("alpha");
    const CMPIUint32 size = 3;
    EXPECT_EQ(CMSetProperty(inst, "Size", &size, CMPI_uint32).rc, CMPI_RC_OK);
    CMPIObjectPath* op = CMGetObjectPath(inst, nullptr);
    ASSERT_EQ(CMGetKeyCount(op, nullptr), 1u);
    CMPIString* name = nullptr;
    const CMPIData key = CMGetKeyAt(op, 0, &name, nullptr);
    EXPECT_STREQ(cmpiChars(name), "Name");
    EXPECT_STREQ(cmpiChars(key.value.string), "alpha");
    EXPECT_TRUE(CMIsKeyValue(key));
    EXPECT_STREQ(cmpiChars(CDToString(mb, op, nullptr)), "root/test:Test_Widget.Name=\"alpha\"");
}

// A reference names an object of the class it declares (or of a subclass); the class of an object
// the host does not know cannot be told apart and passes.
TEST_F(Broker, ReferencesOfAnotherClassAreRefused)
{
    // Test_WidgetPart is the association whose Widget and Part references are checked against
    // their declared classes.
    CMPIInstance* link = CMNewInstance(mb, CMNewObjectPath(mb, "root/test", "Test_WidgetPart", nullptr), nullptr);
    CMPIObjectPath* widget = CMNewObjectPath(mb, "root/test", "Test_Widget", nullptr);
    // Written in lower case on purpose: it still counts as Test_Part, so the reference fits Part.
    CMPIObjectPath* part = CMNewObjectPath(mb, "root/test", "test_part", nullptr);
    CMPIObjectPath* unknown = CMNewObjectPath(mb, "root/test", "Acme_Widget", nullptr);
    EXPECT_EQ(CMSetProperty(link, "Widget", &widget, CMPI_ref).rc, CMPI_RC_OK);
    EXPECT_EQ(CMSetProperty(link, "Part", &part, CMPI_ref).rc, CMPI_RC_OK);
    EXPECT_EQ(CMSetProperty(link, "Widget", &part, CMPI_ref).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    EXPECT_EQ(CMSetProperty(link, "Part", &widget, CMPI_ref).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    // An unknown class cannot be ruled out, so the reference is kept as given, as the next check
    // shows.
    EXPECT_EQ(CMSetProperty(link, "Widget", &unknown, CMPI_ref).rc, CMPI_RC_OK);
    const CMPIData kept = CMGetProperty(link, "Widget", nullptr);
    ASSERT_EQ(kept.type, CMPI_ref);
    EXPECT_STREQ(cmpiChars(CMGetClassName(kept.value.ref, nullptr)), "Acme_Widget");
}

// className is the path's class, type is the class asked about, and expected is the answer
// classPathIsA should give.
struct IsACase {
    const char* className;
    const char* type;
    bool expected;
};

class ClassPathIsA : public Broker, public ::testing::WithParamInterface<IsACase> {};

// Answered from the class hierarchy, names without regard to case; a class the host does not know
// is only itself.
TEST_P(ClassPathIsA, FollowsTheClassHierarchy)
{
    const IsACase& c = GetParam();
    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_FAILED);
    CMPIObjectPath* op = CMNewObjectPath(mb, "root/test", c.className, nullptr);
    const CMPIBoolean answer = mb->eft->classPathIsA(mb, op, c.type, &st);
    EXPECT_EQ(st.rc, CMPI_RC_OK);
    EXPECT_EQ(answer != 0, c.expected);
}

// The cases cover an ancestor in mixed case, a class against itself, the reverse direction
// (false), an unrelated class, and an unknown class that matches only its own name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassPathIsA,
    ::testing::Values(IsACase{"Test_Alert", "CIM_Indication", true}, IsACase{"test_alert", "cim_INDICATION", true},
                      IsACase{"Test_Alert", "Test_Alert", true}, IsACase{"CIM_Indication", "Test_Alert", false},
                      IsACase{"Test_Part", "CIM_Indication", false}, IsACase{"Acme_Unknown", "acme_unknown", true},
                      IsACase{"Acme_Unknown", "CIM_Indication", false}));

// Size is declared uint32, so a uint16 is refused and Size stays unset. A name the class does not
// declare is accepted with whatever type it is given and can be read back under another case.
TEST_F(Broker, PropertiesOfTheWrongTypeAreRefused)
{
    CMPIInstance* inst = widget("alpha");
    const CMPIUint16 size = 3;
    EXPECT_EQ(CMSetProperty(inst, "Size", &size, CMPI_uint16).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    EXPECT_EQ(CMSetProperty(inst, "Undeclared", &size, CMPI_uint16).rc, CMPI_RC_OK);
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    CMGetProperty(inst, "Size", &st);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    EXPECT_EQ(CMGetProperty(inst, "undeclared", &st).value.uint16, 3);
}

// The filter is set before any property, so later sets pass through it. The key Name and the
// listed "size" survive; Enabled is dropped, leaving a count of 2.
TEST_F(Broker, PropertyFilterKeepsKeysAndNamedProperties)
{
    CMPIInstance* inst = widget("alpha");
    const char* wanted[] = {"size", nullptr};
    EXPECT_EQ(CMSetPropertyFilter(inst, wanted, nullptr).rc, CMPI_RC_OK);
    const CMPIUint32 size = 3;
    const CMPIBoolean on = 1;
    CMSetProperty(inst, "Size", &size, CMPI_uint32);
    CMSetProperty(inst, "Enabled", &on, CMPI_boolean);
    EXPECT_EQ(CMGetPropertyCount(inst, nullptr), 2u);
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    CMGetProperty(inst, "Enabled", &st);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
}

TEST_F(Broker, ObjectPathKeys)
{
    CMPIObjectPath* op = CMNewObjectPath(mb, "root/test", "Test_Part", nullptr);
    const CMPIUint16 five = 5;
    const CMPIUint16 six = 6;
    // Key names ignore case, so the second CMAddKey replaces the first: one key remains, holding
    // 6.
    CMAddKey(op, "Slot", &five, CMPI_uint16);
    CMAddKey(op, "slot", &six, CMPI_uint16);
    EXPECT_EQ(CMGetKeyCount(op, nullptr), 1u);
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    EXPECT_EQ(CMGetKey(op, "SLOT", &st).value.uint16, 6);
    // An absent key gives NOT_FOUND in the status and CMPI_notFound in the data's state.
    const CMPIData missing = CMGetKey(op, "Other", &st);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_NOT_FOUND);
    EXPECT_TRUE((missing.state & CMPI_notFound) != 0);
    // The clone is independent: setting its hostname leaves the original's hostname empty.
    CMPIObjectPath* copy = CMClone(op, &st);
    CMSetHostname(copy, "server1");
    EXPECT_STREQ(cmpiChars(CMGetHostname(copy, nullptr)), "server1");
    EXPECT_STREQ(cmpiChars(CMGetHostname(op, nullptr)), "");
}

TEST_F(Broker, DateTimes)
{
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    // The text round-trips unchanged. Its "+000" ending marks a point in time rather than an
    // interval, which is why isInterval answers 0 below.
    CMPIDateTime* dt = CMNewDateTimeFromChars(mb, "20240131120000.000000+000", &st);
    ASSERT_EQ(st.rc, CMPI_RC_OK);
    EXPECT_EQ(CMGetBinaryFormat(dt, nullptr), 1706702400000000ULL);
    EXPECT_STREQ(cmpiChars(CMGetStringFormat(dt, nullptr)), "20240131120000.000000+000");
    // Text that is not a CIM datetime yields no object and INVALID_PARAMETER.
    EXPECT_EQ(CMNewDateTimeFromChars(mb, "yesterday", &st), nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_INVALID_PARAMETER);
    CMPIDateTime* now = CMNewDateTime(mb, &st);
    // The current time must come out later than the fixed value parsed above.
    EXPECT_GT(CMGetBinaryFormat(now, nullptr), 1706702400000000ULL);
    EXPECT_EQ(dt->ft->isInterval(dt, nullptr), 0);
}

TEST_F(Broker, ObjectKindsAreKnownToToStringAndIsOfType)
{
    CMPIInstance* inst = widget("alpha");
    CMPIStatus st = cmpiStatus(CMPI_RC_OK);
    EXPECT_EQ(mb->eft->isOfType(mb, inst, "CMPIInstance", &st), 1);
    EXPECT_EQ(mb->eft->isOfType(mb, inst, "CMPIString", &st), 0);
    EXPECT_STREQ(cmpiChars(mb->eft->getType(mb, inst, &st)), "CMPIInstance");
    // The instance text lists only properties that have been set, so just Name appears.
    EXPECT_STREQ(cmpiChars(CDToString(mb, inst, &st)), "instance of Test_Widget { Name = alpha; }");
    // Two null pointers look like an encapsulated object's handle and function table, but the host
    // did not create them, so CDToString refuses them.
    void* notAnObject[2] = {nullptr, nullptr}; // the shape of an object, not one of ours
    EXPECT_EQ(CDToString(mb, notAnObject, &st), nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_INVALID_PARAMETER);
}

struct FactoryFault {
    Fault fault;
    // Used as the suffix of each instantiated test's name.
    const char* name;
};

class NthFactoryCall : public Broker, public ::testing::WithParamInterface<FactoryFault> {
protected:
    // Calls the factory matching the parameter; faults that are not factories give nullptr.
    void* make(CMPIStatus* st)
    {
        switch (GetParam().fault) {
        case Fault::NewObjectPath: return CMNewObjectPath(mb, "root/test", "Test_Part", st);
        // The inner CMNewObjectPath is counted under NewObjectPath, so it does not move the
        // NewInstance counter checked below.
        case Fault::NewInstance: return CMNewInstance(mb, CMNewObjectPath(mb, "root/test", "Test_Part", nullptr), st);
        case Fault::NewArray: return CMNewArray(mb, 1, CMPI_string, st);
        case Fault::NewString: return CMNewString(mb, "x", st);
        case Fault::NewArgs: return CMNewArgs(mb, st);
        case Fault::NewDateTime: return CMNewDateTime(mb, st);
        default: return nullptr;
        }
    }
};

// failNth(op, 2) traces as follows: call 1 succeeds, call 2 returns nullptr with FAILED and the
// injected message, call 3 succeeds, and the counter reads 3.
TEST_P(NthFactoryCall, FailsOnlyTheNthCall)
{
    probe.failNth(GetParam().fault, 2);
    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_FAILED);
    EXPECT_NE(make(&st), nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_OK);
    EXPECT_EQ(make(&st), nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
    EXPECT_STREQ(cmpiChars(st.msg), "injected failure");
    EXPECT_NE(make(&st), nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_OK);
    EXPECT_EQ(probe.calls(GetParam().fault), 3u);
}

INSTANTIATE_TEST_SUITE_P(Factories, NthFactoryCall,
                         ::testing::Values(FactoryFault{Fault::NewObjectPath, "NewObjectPath"},
                                           FactoryFault{Fault::NewInstance, "NewInstance"},
                                           FactoryFault{Fault::NewArray, "NewArray"},
                                           FactoryFault{Fault::NewString, "NewString"},
                                           FactoryFault{Fault::NewArgs, "NewArgs"},
                                           FactoryFault{Fault::NewDateTime, "NewDateTime"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Test_Part fixtures come back in file order, p1 then p2. Asking past the end gives NOT_FOUND.
TEST_F(Broker, UpCallsAreAnsweredFromFixtures)
{
    CMPIObjectPath* parts = CMNewObjectPath(mb, "root/test", "Test_Part", nullptr);
    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_FAILED);
    CMPIEnumeration* en = CBEnumInstances(mb, nullptr, parts, nullptr, &st);
    ASSERT_NE(en, nullptr);
    std::vector<std::string> ids;
    while (CMHasNext(en, nullptr) != 0) {
        const CMPIData item = CMGetNext(en, nullptr);
        ASSERT_EQ(item.type, CMPI_instance);
        ids.push_back(cmpiChars(CMGetProperty(item.value.inst, "PartID", nullptr).value.string));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"p1", "p2"}));
    CMGetNext(en, &st);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_NOT_FOUND);

    CMPIObjectPath* unknown = CMNewObjectPath(mb, "root/test", "No_Such", nullptr);
    // A class the host does not know is refused with INVALID_CLASS and no enumeration.
    EXPECT_EQ(CBEnumInstanceNames(mb, nullptr, unknown, &st), nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_INVALID_CLASS);

    // With n = 1 the very next enumeration fails.
    probe.failNth(Fault::EnumerateInstances, 1);
    EXPECT_EQ(CBEnumInstances(mb, nullptr, parts, nullptr, &st), nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
}

// The elements as the test hooks hand them: flagged null beside a valid object, as OpenPegasus
// hands them, after a null element; and a getNext that fails.
TEST_F(Broker, UpCallElementsCanBeHandedFlaggedAfterANullOne)
{
    probe.handUpCallElements({true, true});
    CMPIObjectPath* parts = CMNewObjectPath(mb, "root/test", "Test_Part", nullptr);
    // Both kinds of up-call are checked: instances, then instance names.
    for (const bool names : {false, true}) {
        CMPIEnumeration* en = names ? CBEnumInstanceNames(mb, nullptr, parts, nullptr)
                                    : CBEnumInstances(mb, nullptr, parts, nullptr, nullptr);
        ASSERT_NE(en, nullptr);
        std::vector<std::string> ids;
        while (CMHasNext(en, nullptr) != 0) {
            const CMPIData item = CMGetNext(en, nullptr);
            EXPECT_EQ(item.type, names ? CMPI_ref : CMPI_instance);
            // Every element, including the real ones, carries the nullValue flag, so only the
            // pointer tells the null element apart.
            EXPECT_NE(item.state & CMPI_nullValue, 0);
            // value.ref and value.inst share the union's storage, so one null check serves both
            // kinds.
            if (item.value.ref == nullptr) {
                ids.push_back("<null>");
            } else if (names) {
                ids.push_back(cmpiChars(CMGetKey(item.value.ref, "PartID", nullptr).value.string));
            } else {
                ids.push_back(cmpiChars(CMGetProperty(item.value.inst, "PartID", nullptr).value.string));
            }
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"<null>", "p1", "p2"})) << names;
    }

    // An empty value restores normal elements. Failing the second getNext leaves the first one
    // good and the second empty with FAILED.
    probe.handUpCallElements({});
    probe.failNth(Fault::EnumerationNext, 2);
    CMPIEnumeration* en = CBEnumInstances(mb, nullptr, parts, nullptr, nullptr);
    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_FAILED);
    EXPECT_EQ(CMGetNext(en, &st).state, CMPI_goodValue);
    EXPECT_EQ(st.rc, CMPI_RC_OK);
    EXPECT_EQ(CMGetNext(en, &st).value.inst, nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_FAILED);
    EXPECT_STREQ(cmpiChars(st.msg), "injected failure");
}

TEST_F(Broker, TracesAreRecorded)
{
    CMPIString* extra = CMNewString(mb, "detail", nullptr);
    CMTraceMessage(mb, CMPI_LEV_WARNING, "Comp", "something happened", extra);
    CMTraceMessage(mb, CMPI_LEV_INFO, "Comp", "plain", nullptr);
    // Traces keep call order. level holds the CMPI level's number, so WARNING reads as 2.
    // hasString is false when no string was passed.
    const std::vector<testing::Trace> traces = probe.traces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].level, 2);
    EXPECT_EQ(traces[0].component, "Comp");
    EXPECT_EQ(traces[0].text, "something happened");
    EXPECT_EQ(traces[0].string, "detail");
    EXPECT_TRUE(traces[0].hasString);
    EXPECT_FALSE(traces[1].hasString);
}

TEST_F(Broker, AttachedThreadsGetTheirOwnObjectsUntilDetached)
{
    // Every delivery is kept, without a subscription.
    host.serveAs({ServerModel::Plain});
    CMPIContext* ctx = CBPrepareAttachThread(mb, nullptr);
    ASSERT_NE(ctx, nullptr);
    CMPIStatus attached = cmpiStatus(CMPI_RC_ERR_FAILED);
    CMPIStatus delivered = cmpiStatus(CMPI_RC_ERR_FAILED);
    // Sampled inside the worker while it is attached. The checks read it only after join, so no
    // reads race with the worker.
    size_t whileAttached = 0;
    std::thread worker([&] {
        attached = CBAttachThread(mb, ctx);
        whileAttached = probe.attachedThreads();
        CMPIObjectPath* op = CMNewObjectPath(mb, "root/test", "Test_Alert", nullptr);
        CMPIInstance* alert = CMNewInstance(mb, op, nullptr);
        CMSetProperty(alert, "Message", "hot", CMPI_chars);
        delivered = CBDeliverIndication(mb, ctx, "root/test", alert);
        CBDetachThread(mb, ctx);
    });
    worker.join();
    EXPECT_EQ(attached.rc, CMPI_RC_OK);
    EXPECT_EQ(delivered.rc, CMPI_RC_OK);
    EXPECT_EQ(whileAttached, 1u);
    EXPECT_EQ(probe.attachedThreads(), 0u);
    // The indication is recorded with the namespace it was delivered to.
    const auto indications = host.deliveredIndications();
    ASSERT_EQ(indications.size(), 1u);
    EXPECT_EQ(indications[0].first, "root/test");
    EXPECT_EQ(indications[0].second.property("Message")->text, "hot");
}

// A prepared context is held by the provider until it releases it or a thread detaches from it;
// an attachment made to fail attaches nothing and leaves the context held.
TEST_F(Broker, PreparedContextsAreHeldUntilReleasedOrDetached)
{
    CMPIContext* released = CBPrepareAttachThread(mb, nullptr);
    CMPIContext* detached = CBPrepareAttachThread(mb, nullptr);
    // Each CBPrepareAttachThread adds one held context; CMRelease drops one.
    EXPECT_EQ(probe.preparedContexts(), 2u);
    CMRelease(released);
    EXPECT_EQ(probe.preparedContexts(), 1u);

    // The failed attach changes neither count, so the same context can be attached again.
    // Detaching then frees it, leaving none held.
    probe.failNth(Fault::AttachThread, 1);
    EXPECT_EQ(CBAttachThread(mb, detached).rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(probe.attachedThreads(), 0u);
    EXPECT_EQ(probe.preparedContexts(), 1u);
    EXPECT_EQ(CBAttachThread(mb, detached).rc, CMPI_RC_OK);
    EXPECT_EQ(CBDetachThread(mb, detached).rc, CMPI_RC_OK);
    EXPECT_EQ(probe.preparedContexts(), 0u);
}

} // namespace
} // namespace cimhost
