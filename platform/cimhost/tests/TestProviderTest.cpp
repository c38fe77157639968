// The CIM host loads the test provider by its factory exports and drives every interface kind.
#include "TestProviderHost.h"

#include <cimhost/testing/HostTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cimhost {
namespace {

using testing::classPath;
using testing::Fault;

// The namespace of every test class and of the provider's fixed "root/test" paths.
constexpr char kNs[] = "root/test";

class TestProvider : public TestProviderHost {
protected:
    // A key-only widget path, enough for getInstance, methods and associations.
    static ObjectPathData widgetPath(const std::string& name)
    {
        return classPath(kNs, "Test_Widget", {{"Name", Value::ofString(name)}});
    }
};

// A fresh host per case means that one failed load cannot affect the next.
TEST(ProviderLoading, BadLibrariesGiveClearErrors)
{
    struct Case {
        std::string name;
        std::string path;
        std::string message;
    };
    // The first library cannot be opened at all. The second opens but has no
    // Nope_Create_InstanceMI export.
    const Case cases[] = {
        {"TestProvider", "/nonexistent/libnothing.so", "provider library /nonexistent/libnothing.so cannot be loaded"},
        {"Nope", CIMHOST_TEST_PROVIDER,
         std::string("provider library ") + CIMHOST_TEST_PROVIDER + " lacks the factory export Nope_Create_InstanceMI"},
    };
    for (const Case& c : cases) {
        CimHost host;
        try {
            host.loadProvider(c.name, c.path);
            ADD_FAILURE() << "loaded " << c.path;
        } catch (const HostError& e) {
            // rfind at position 0 checks that the error text starts with the expected message,
            // which allows further detail to follow it.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        // A failed load leaves no interface registered under that name.
        EXPECT_FALSE(host.hasInterface(c.name, MIKind::Instance));
    }
}

TEST_F(TestProvider, FactoriesGiveEveryExportedInterface)
{
    EXPECT_TRUE(host.hasInterface("TestProvider", MIKind::Instance));
    EXPECT_TRUE(host.hasInterface("TestProvider", MIKind::Method));
    EXPECT_TRUE(host.hasInterface("TestProvider", MIKind::Association));
    EXPECT_TRUE(host.hasInterface("TestProvider", MIKind::Indication));
    EXPECT_FALSE(host.hasInterface("TestProvider", MIKind::Property));
    // A second load under the same provider name is refused.
    EXPECT_THROW(host.loadProvider("TestProvider", CIMHOST_TEST_PROVIDER), HostError);
}

TEST_F(TestProvider, InstancesComeBackThroughTheBroker)
{
    const Response r = host.enumerateInstances(classPath(kNs, "Test_Widget"));
    ASSERT_TRUE(r.ok()) << r.message;
    // One instance per entry of kWidgets, then exactly one Done as the last item.
    ASSERT_EQ(r.instances.size(), 3u);
    EXPECT_EQ(r.doneCount, 1u);
    EXPECT_EQ(r.afterDone, 0u);
    EXPECT_EQ(r.sequence.back(), Response::Item::Done);
    const InstanceData& alpha = r.instances[0];
    EXPECT_EQ(alpha.path.toString(), "root/test:Test_Widget.Name=\"alpha\"");
    EXPECT_EQ(valueText(*alpha.property("Tags")), "{\"red\", \"small\"}");
    EXPECT_EQ(valueText(*alpha.property("Parts")), "{1, 2}");
    EXPECT_EQ(valueText(*alpha.property("Created")), "20240131120000.000000+000");
    // Alpha's size is 10, and the provider enables only sizes above 10.
    EXPECT_EQ(valueText(*alpha.property("Enabled")), "false");
    // Gamma has no tags, so its Tags array is present but empty.
    EXPECT_EQ(r.instances[2].property("Tags")->elements.size(), 0u);
    const auto traces = probe.traces();
    // One trace, which shows that the host itself adds none to an enumeration.
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].component, "TestProvider");
    EXPECT_EQ(traces[0].text, "enumInstances");
}

TEST_F(TestProvider, PropertyListReachesTheProvider)
{
    // With the list {"Size"}, beta comes back as Name (the key, always set) followed by Size = 20.
    const Response r = host.enumerateInstances(classPath(kNs, "Test_Widget"), std::vector<std::string>{"Size"});
    ASSERT_EQ(r.instances.size(), 3u);
    ASSERT_EQ(r.instances[1].properties.size(), 2u);
    EXPECT_EQ(r.instances[1].properties[0].name, "Name");
    EXPECT_EQ(valueText(r.instances[1].properties[1].value), "20");
}

TEST_F(TestProvider, InstanceNamesCarryTheClassKeys)
{
    const Response r = host.enumerateInstanceNames(classPath(kNs, "Test_Widget"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.names.size(), 3u);
    EXPECT_EQ(r.names[2].toString(), "root/test:Test_Widget.Name=\"gamma\"");
    EXPECT_EQ(r.doneCount, 1u);
}

TEST_F(TestProvider, GetInstance)
{
    Response r = host.getInstance(widgetPath("beta"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(valueText(*r.instances[0].property("Size")), "20");

    r = host.getInstance(widgetPath("delta"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_NOT_FOUND);
    EXPECT_EQ(r.message, "no such widget");

    probe.clearTraces();
    // No keys: the provider hands Done before failing, so doneCount is 1 and failed() leaves one
    // warning trace.
    r = host.getInstance(classPath(kNs, "Test_Widget"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "At least one key should be passed");
    EXPECT_EQ(r.doneCount, 1u);
    ASSERT_EQ(probe.traces().size(), 1u);
    EXPECT_EQ(probe.traces()[0].level, 2);
}

// nth counts the calls to one broker function across the whole enumeration, and instancesBefore is
// what was handed before the failing call.
struct ProviderFault {
    const char* name;
    Fault fault;
    unsigned nth;
    size_t instancesBefore; // instances handed before the failure
};

class FailingBroker : public TestProvider, public ::testing::WithParamInterface<ProviderFault> {};

// For example, string arrays are made in the order alpha tags (1), alpha parts (2), beta tags (3),
// beta parts (4), gamma tags (5). The fifth therefore fails gamma after two instances. Strings run
// red (1), small (2), blue (3), so the third fails beta after one instance.
TEST_P(FailingBroker, ProviderReportsTheFailureWithoutCompletion)
{
    probe.failNth(GetParam().fault, GetParam().nth);
    const Response r = host.enumerateInstances(classPath(kNs, "Test_Widget"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "cannot build Test_Widget");
    EXPECT_EQ(r.instances.size(), GetParam().instancesBefore);
    // failed() returns in the middle of the loop, so Done is never handed.
    EXPECT_EQ(r.doneCount, 0u);
}

// Per widget: one path, one instance, one string array (with a string per tag), one byte array.
INSTANTIATE_TEST_SUITE_P(Faults, FailingBroker,
                         ::testing::Values(ProviderFault{"FirstPath", Fault::NewObjectPath, 1, 0},
                                           ProviderFault{"SecondInstance", Fault::NewInstance, 2, 1},
                                           ProviderFault{"ThirdStringArray", Fault::NewArray, 5, 2},
                                           ProviderFault{"FirstByteArray", Fault::NewArray, 2, 0},
                                           ProviderFault{"SecondTag", Fault::NewString, 2, 0},
                                           ProviderFault{"LastTag", Fault::NewString, 3, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// result holds the return value's text on success and the status message on failure.
struct MethodCase {
    const char* method;
    std::vector<NamedValue> in;
    CMPIrc rc;
    std::string result; // return value text, or the status message on failure
};

class Methods : public TestProvider, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(Methods, AnswerThroughResultAndUpCalls)
{
    const MethodCase& c = GetParam();
    // Every case is invoked on alpha.
    const Response r = host.invokeMethod(widgetPath("alpha"), c.method, c.in);
    ASSERT_EQ(r.rc, c.rc) << r.message;
    if (r.ok()) {
        ASSERT_EQ(r.data.size(), 1u);
        EXPECT_EQ(valueText(r.data[0]), c.result);
        EXPECT_EQ(r.doneCount, 1u);
    } else {
        EXPECT_EQ(r.message, c.result);
    }
}

// Echo "hello" gives 5. Nested echoes "nested" (6 characters) and multiplies by 100, giving 600.
// The counts 2 and 12 come from the Test_Part instances the host serves.
INSTANTIATE_TEST_SUITE_P(Cases, Methods,
                         ::testing::Values(MethodCase{"Echo", {{"Text", Value::ofString("hello")}}, CMPI_RC_OK, "5"},
                                           MethodCase{"Echo", {}, CMPI_RC_ERR_INVALID_PARAMETER, "Text is missing"},
                                           MethodCase{"CountParts", {}, CMPI_RC_OK, "2"},
                                           MethodCase{"SumWeights", {}, CMPI_RC_OK, "12"},
                                           MethodCase{"Nested", {}, CMPI_RC_OK, "600"},
                                           MethodCase{"Explode", {}, CMPI_RC_ERR_METHOD_NOT_FOUND, "Unknown method"}));

TEST_F(TestProvider, MethodOutArgumentsComeBack)
{
    Response r = host.invokeMethod(widgetPath("alpha"), "Echo", {{"Text", Value::ofString("hi")}});
    ASSERT_EQ(r.outArgs.size(), 1u);
    EXPECT_EQ(r.outArgs[0].value.text, "hi");
    // Describe's out argument is the broker's rendering of alpha with every property, in the
    // provider's order.
    r = host.invokeMethod(widgetPath("alpha"), "Describe", {});
    ASSERT_EQ(r.outArgs.size(), 1u);
    EXPECT_EQ(r.outArgs[0].value.text, "instance of Test_Widget { Name = alpha; Size = 10; Enabled = false; "
                                       "Tags = {\"red\", \"small\"}; Parts = {1, 2}; Created = "
                                       "20240131120000.000000+000; }");
}

TEST_F(TestProvider, FailedUpCallReachesTheProviderUnchanged)
{
    // The first name enumeration is the CountParts up-call. The provider returns the broker's
    // status as it stands, so the injected message arrives without a Done.
    probe.failNth(Fault::EnumerateInstanceNames, 1);
    const Response r = host.invokeMethod(widgetPath("alpha"), "CountParts", {});
    EXPECT_EQ(r.rc, CMPI_RC_ERR_FAILED);
    EXPECT_EQ(r.message, "injected failure");
    EXPECT_EQ(r.doneCount, 0u);
}

TEST_F(TestProvider, Associations)
{
    const ObjectPathData alpha = widgetPath("alpha");
    // Alpha has two parts, and the second is p2.
    Response r = host.associators(alpha, "Test_WidgetPart", "", "", "");
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(r.instances.size(), 2u);
    EXPECT_EQ(r.instances[1].path.toString(), "root/test:Test_Part.PartID=\"p2\"");

    r = host.associatorNames(alpha, "Test_WidgetPart", "", "", "");
    ASSERT_EQ(r.names.size(), 2u);

    r = host.references(alpha, "Test_WidgetPart", "");
    ASSERT_EQ(r.instances.size(), 2u);
    EXPECT_EQ(valueText(*r.instances[0].property("Widget")), "root/test:Test_Widget.Name=\"alpha\"");
    // A Test_WidgetPart path carries just the two reference keys.
    EXPECT_EQ(r.instances[0].path.keys.size(), 2u);

    r = host.referenceNames(alpha, "Test_WidgetPart", "");
    ASSERT_EQ(r.names.size(), 2u);
    EXPECT_EQ(valueText(*r.names[1].key("Part")), "root/test:Test_Part.PartID=\"p2\"");
}

TEST_F(TestProvider, IndicationsFromTheProvidersOwnThread)
{
    const ObjectPathData alert = classPath(kNs, "Test_Alert");
    // Before enableIndications, the provider refuses activation.
    EXPECT_EQ(host.activateFilter(alert, true).rc, CMPI_RC_ERR_FAILED);

    ASSERT_TRUE(host.enableIndications("Test_Alert").ok());
    ASSERT_TRUE(host.activateFilter(alert, true).ok());
    // The deactivation joins the delivery thread and carries the delivery's status.
    const Response off = host.deActivateFilter(alert, true);
    EXPECT_TRUE(off.ok()) << off.message;
    ASSERT_TRUE(host.disableIndications("Test_Alert").ok());

    const auto delivered = host.deliveredIndications();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].first, kNs);
    EXPECT_EQ(delivered[0].second.path.className, "Test_Alert");
    EXPECT_EQ(delivered[0].second.property("Message")->text, "widget alpha is hot");
    // No thread is left attached, which shows that the delivery thread detached.
    EXPECT_EQ(probe.attachedThreads(), 0u);
}

// What the class definitions rule out is refused by the host, as by a CIM server, without calling
// the provider.
ObjectPathData alpha()
{
    return classPath(kNs, "Test_Widget", {{"Name", Value::ofString("alpha")}});
}

// Each case is a request function, so each one can exercise a different host operation.
struct RuledOutCase {
    const char* name;
    std::function<Response(CimHost&)> request;
    CMPIrc rc;
    const char* message;
};

class RuledOut : public TestProvider, public ::testing::WithParamInterface<RuledOutCase> {};

TEST_P(RuledOut, IsRefusedByTheHost)
{
    const Response r = GetParam().request(host);
    EXPECT_EQ(r.rc, GetParam().rc);
    EXPECT_EQ(r.message, GetParam().message);
    // An empty sequence and no traces show that the provider was never reached.
    EXPECT_TRUE(r.sequence.empty());
    EXPECT_TRUE(probe.traces().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RuledOut,
    ::testing::Values(
        RuledOutCase{"UndeclaredMethod", [](CimHost& h) { return h.invokeMethod(alpha(), "Vanish", {}); },
                     CMPI_RC_ERR_METHOD_NOT_FOUND, "no method Vanish in class Test_Widget"},
        RuledOutCase{"AssociatorsOfAClass", [](CimHost& h) { return h.associators(alpha(), "test_part", "", "", ""); },
                     CMPI_RC_ERR_INVALID_PARAMETER, "Test_Part is not an association"},
        RuledOutCase{"ReferenceNamesOfAClass", [](CimHost& h) { return h.referenceNames(alpha(), "Test_Widget", ""); },
                     CMPI_RC_ERR_INVALID_PARAMETER, "Test_Widget is not an association"},
        RuledOutCase{"FilterOfAClass", [](CimHost& h) { return h.activateFilter(classPath(kNs, "Test_Widget"), true); },
                     CMPI_RC_ERR_NOT_SUPPORTED, "Test_Widget is not an indication class"},
        RuledOutCase{"IndicationsOfAClass", [](CimHost& h) { return h.enableIndications("Test_Part"); },
                     CMPI_RC_ERR_NOT_SUPPORTED, "Test_Part is not an indication class"}),
    [](const auto& info) { return std::string(info.param.name); });

// A subscription to a superclass is served by the providers of its subclasses: each is asked, and
// the first refusal is the answer.
TEST_F(TestProvider, SubscriptionToASuperclassReachesTheProvidersOfItsSubclasses)
{
    // The superclass name is given in lower case. Only TestProvider is loaded here, so a single
    // enable trace comes back.
    ASSERT_TRUE(host.enableIndications("cim_indication").ok());
    ASSERT_EQ(probe.traces().size(), 1u);
    EXPECT_EQ(probe.traces()[0].text, "indications enabled");
    // The test provider takes only filters that name its own class.
    const Response r = host.activateFilter(classPath(kNs, "CIM_Indication"), true);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    // The provider's refusal comes from CMReturn, which carries no message.
    EXPECT_FALSE(r.hasMessage);
    EXPECT_TRUE(host.disableIndications("CIM_Indication").ok());
}

TEST_F(TestProvider, ClassesWithoutProvider)
{
    // An undeclared class is refused by the host itself.
    Response r = host.enumerateInstances(classPath(kNs, "No_Such_Class"));
    EXPECT_EQ(r.rc, CMPI_RC_ERR_INVALID_CLASS);
    EXPECT_EQ(r.message, "unknown class No_Such_Class");
    // A known class in a namespace that has no provider for it gives an empty success.
    r = host.enumerateInstances(classPath("root/other", "Test_Part"));
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.instances.empty());
    // An empty property list leaves only the key on the returned part.
    r = host.getInstance(classPath(kNs, "Test_Part", {{"PartID", Value::ofString("p2")}}), std::vector<std::string>{});
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(r.instances[0].properties.size(), 1u); // the key only
}

} // namespace
} // namespace cimhost
