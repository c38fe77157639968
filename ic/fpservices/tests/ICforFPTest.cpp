/*
 * Checks that each ICforFP service forwards its arguments to the right framework function and
 * returns that function's Error unchanged. Stub framework functions record their arguments in the
 * global recorded and answer a result built from their own name. A parameterized suite runs every
 * service through forwarding, through copying and assignment, and through exceptions. Separate
 * tests cover the logging order in mapNewNode, availableMis, the getters and the default
 * placeholder. The globals recorded, capture and throwFromFramework are shared by all stubs, so
 * each test resets them before use.
 */
#include <ic/ICforFP.h>

#include <ktlogger/LogCapture.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>

namespace {

using IC::Alert;
using IC::Error;
using IC::ICforFP;

// What the framework functions below were called with.
struct Recorded {
    std::string function;
    IC::AlertCallBack callBack = nullptr;
    std::list<std::string> names;
    IC::Node::SensorType sensor = IC::Node::AnySensor;
    const void* context = nullptr;
    std::list<Alert> alerts;
    // Address of the reference the stub received, used to check that mapNewNode passes the
    // caller's pointer on by reference.
    IC::Node* const* node = nullptr;
    // Log event count at the moment the stub ran; one event here means the log was written before
    // the forward.
    std::size_t eventsBefore = 0;
};

Recorded recorded;
KTLog::testing::LogCapture* capture = nullptr;
bool throwFromFramework = false;

// Each framework function answers its own result, so that a forward to the wrong one shows.
Error answer(const std::string& function)
{
    recorded.function = function;
    if (throwFromFramework) {
        throw std::runtime_error("framework failure in " + function);
    }
    // Status is 40 plus the name length: registerByNames (15) gives 55 and
    // deRegisterBySensorFunction (26) gives 66. throwAlertFunction and mapNewNodeFunction both
    // give 58, so the message is what tells those two apart.
    return Error(static_cast<std::uint8_t>(40 + function.size()), IC::Number(7u), "from " + function);
}

Error registerByNames(IC::AlertCallBack callBack, const std::list<std::string>& names, const void* context)
{
    recorded.callBack = callBack;
    recorded.names = names;
    recorded.context = context;
    return answer("registerByNames");
}

Error deRegisterByNames(IC::AlertCallBack callBack, const std::list<std::string>& names, const void* context)
{
    recorded.callBack = callBack;
    recorded.names = names;
    recorded.context = context;
    return answer("deRegisterByNames");
}

Error throwAlertFunction(const std::list<Alert>& alerts)
{
    recorded.alerts = alerts;
    return answer("throwAlertFunction");
}

Error assertAlertFunction(const std::list<Alert>& alerts)
{
    recorded.alerts = alerts;
    return answer("assertAlert");
}

Error mapNewNodeFunction(IC::Node* const& node)
{
    recorded.node = &node;
    // Zero when no capture is installed, as in the parameterized tests.
    recorded.eventsBefore = capture != nullptr ? capture->events().size() : 0;
    return answer("mapNewNodeFunction");
}

Error registerBySensor(IC::AlertCallBack callBack, IC::Node::SensorType sensor, const void* context)
{
    recorded.callBack = callBack;
    recorded.sensor = sensor;
    recorded.context = context;
    return answer("registerBySensor");
}

Error deRegisterBySensor(IC::AlertCallBack callBack, IC::Node::SensorType sensor, const void* context)
{
    recorded.callBack = callBack;
    recorded.sensor = sensor;
    recorded.context = context;
    return answer("deRegisterBySensorFunction");
}

Error alertCallBack(const std::list<Alert>&, const void*)
{
    return Error();
}

// The services only store and hand back these pointers, so the tests compare them and never
// dereference them.
IC::InstrumentationControl* const framework = reinterpret_cast<IC::InstrumentationControl*>(0x1000);
IC::ManagementInterface* const firstMi = reinterpret_cast<IC::ManagementInterface*>(0x2000);
IC::ManagementInterface* const secondMi = reinterpret_cast<IC::ManagementInterface*>(0x3000);

ICforFP makeServices(const std::list<IC::ManagementInterface*>& mis = {firstMi, secondMi})
{
    return ICforFP(mis, registerByNames, deRegisterByNames, throwAlertFunction, assertAlertFunction, IC::Number(3u),
                   IC::Number(4u), mapNewNodeFunction, framework, registerBySensor, deRegisterBySensor);
}

// Two results count as the same only when status, message, number kind and number value all match.
void expectSame(const Error& a, const Error& b)
{
    EXPECT_EQ(a.getStatus(), b.getStatus());
    EXPECT_EQ(a.getMessage(), b.getMessage());
    EXPECT_EQ(a.getNumber().getKind(), b.getNumber().getKind());
    EXPECT_EQ(a.getNumber().getValue(), b.getNumber().getValue());
}

// One service: how to call it, which framework function it must reach, and what that function
// must have received.
struct ServiceCase {
    const char* service;
    std::function<Error(ICforFP&)> call;
    const char* function;
    std::function<void()> checkArguments;
};

const std::list<std::string> names{"Fan 1", "Fan 2"};
// Only its address is used, as the context pointer whose identity each registration must keep.
const int context = 0;
IC::Node::SensorType const sensor = static_cast<IC::Node::SensorType>(12);
// Two default alerts; expectAlerts checks only that the count arrives.
const std::list<Alert> alerts(2);
IC::Node* const node = reinterpret_cast<IC::Node*>(0x4000);

void expectNamesCall()
{
    EXPECT_EQ(recorded.callBack, &alertCallBack);
    EXPECT_EQ(recorded.names, names);
    EXPECT_EQ(recorded.context, &context);
}

void expectSensorCall()
{
    EXPECT_EQ(recorded.callBack, &alertCallBack);
    EXPECT_EQ(recorded.sensor, sensor);
    EXPECT_EQ(recorded.context, &context);
}

void expectAlerts()
{
    EXPECT_EQ(recorded.alerts.size(), alerts.size());
}

const std::vector<ServiceCase> serviceCases{
    {"registerForAlertsByNames", [](ICforFP& s) { return s.registerForAlerts(alertCallBack, names, &context); },
     "registerByNames", expectNamesCall},
    {"deRegisterForAlertsByNames", [](ICforFP& s) { return s.deRegisterForAlerts(alertCallBack, names, &context); },
     "deRegisterByNames", expectNamesCall},
    {"registerForAlertsBySensor", [](ICforFP& s) { return s.registerForAlerts(alertCallBack, sensor, &context); },
     "registerBySensor", expectSensorCall},
    {"deRegisterForAlertsBySensor", [](ICforFP& s) { return s.deRegisterForAlerts(alertCallBack, sensor, &context); },
     "deRegisterBySensorFunction", expectSensorCall},
    {"throwAlert", [](ICforFP& s) { return s.throwAlert(alerts); }, "throwAlertFunction", expectAlerts},
    {"assertAlert", [](ICforFP& s) { return s.assertAlert(alerts); }, "assertAlert", expectAlerts},
    {"mapNewNode", [](ICforFP& s) { return s.mapNewNode(node); }, "mapNewNodeFunction",
     [] { EXPECT_EQ(recorded.node, &node); }},
};

class ServiceTest : public ::testing::TestWithParam<ServiceCase> {
protected:
    void SetUp() override
    {
        // Clears what the previous case recorded, so a stale function name cannot satisfy the next
        // check.
        recorded = Recorded();
        throwFromFramework = false;
    }
    // Reset again so that a case which set it cannot leave later tests throwing.
    void TearDown() override { throwFromFramework = false; }
};

TEST_P(ServiceTest, ForwardsTheArgumentsAndReturnsTheFrameworkResultUnchanged)
{
    const ServiceCase& c = GetParam();
    ICforFP services = makeServices();
    const Error result = c.call(services);
    EXPECT_EQ(recorded.function, c.function);
    c.checkArguments();
    // Calling answer again rebuilds the expected Error from the same name; it also overwrites
    // recorded.function, which is why the function check comes first.
    expectSame(result, answer(c.function));
}

TEST_P(ServiceTest, CopyAndAssignmentForwardToTheSameFunctions)
{
    const ServiceCase& c = GetParam();
    const ICforFP original = makeServices();
    ICforFP copy(original);
    // Copying alone calls no framework function.
    EXPECT_EQ(recorded.function, "");
    expectSame(c.call(copy), answer(c.function));

    recorded = Recorded();
    // Starts as a placeholder with null functions; only the assignment below makes it callable.
    ICforFP assigned;
    assigned = original;
    expectSame(c.call(assigned), answer(c.function));
    EXPECT_EQ(recorded.function, c.function);
}

TEST_P(ServiceTest, WhatTheFrameworkThrowsPassesThrough)
{
    ICforFP services = makeServices();
    throwFromFramework = true;
    // The services catch nothing, so the stub's exception reaches the caller for every service.
    EXPECT_THROW(GetParam().call(services), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(ICforFP, ServiceTest, ::testing::ValuesIn(serviceCases),
                         [](const ::testing::TestParamInfo<ServiceCase>& info) { return info.param.service; });

TEST(ICforFPTest, MapNewNodeLogsTheAddressOnceBeforeItForwards)
{
    KTLog::testing::LogCapture log;
    capture = &log;
    recorded = Recorded();
    ICforFP services = makeServices();
    services.mapNewNode(node);
    // Cleared so that later stubs do not read a capture that goes out of scope at the end of this
    // test.
    capture = nullptr;

    // One event already recorded when the stub ran shows that the log precedes the forward.
    EXPECT_EQ(recorded.eventsBefore, 1u);
    const auto events = log.events();
    ASSERT_EQ(events.size(), 1u);
    std::ostringstream address;
    // Formats the address the same way mapNewNode does, so the messages compare exactly.
    address << static_cast<const void*>(node);
    EXPECT_EQ(events[0].function, "IC::ICforFP::mapNewNode");
    EXPECT_EQ(events[0].file, "ICforFP");
    EXPECT_EQ(events[0].line, 182);
    EXPECT_EQ(events[0].component, "Corvane.IC.ICforFP");
    EXPECT_EQ(events[0].level, 3000);
    EXPECT_EQ(events[0].message, "mapNewNode: " + address.str());
}

TEST(ICforFPTest, AvailableMisReplacesTheCallersListWithACopyAndSucceeds)
{
    // Prefilled with three entries to show that availableMis replaces the list instead of
    // appending to it.
    std::list<IC::ManagementInterface*> out{secondMi, secondMi, secondMi};
    const Error result = makeServices().availableMis(out);
    EXPECT_EQ(out, (std::list<IC::ManagementInterface*>{firstMi, secondMi}));
    expectSame(result, Error(0, IC::Number(0u), ""));

    out = {firstMi};
    // An empty MI list empties the caller's list and still succeeds.
    expectSame(makeServices({}).availableMis(out), Error(0, IC::Number(0u), ""));
    EXPECT_TRUE(out.empty());
}

TEST(ICforFPTest, HandsOutTheFrameworkAndCopiesOfTheVersions)
{
    const ICforFP services = makeServices();
    EXPECT_EQ(services.getIC(), framework);
    EXPECT_EQ(services.getInterfaceVersion().getValue(), 3u);
    EXPECT_EQ(services.getModuleVersion().getValue(), 4u);
    EXPECT_EQ(static_cast<std::string>(services), "ICforFP ");
    std::ostringstream stream;
    // The bar shows that operator<< writes the trailing space and nothing more.
    stream << services << '|';
    EXPECT_EQ(stream.str(), "ICforFP |");
}

TEST(ICforFPTest, ADefaultObjectIsAnEmptyPlaceholder)
{
    const ICforFP placeholder;
    EXPECT_EQ(placeholder.getIC(), nullptr);
    EXPECT_EQ(placeholder.getInterfaceVersion().getKind(), IC::Number::Empty);
    EXPECT_EQ(placeholder.getModuleVersion().getKind(), IC::Number::Empty);
    std::list<IC::ManagementInterface*> out{firstMi};
    // Even a placeholder answers availableMis, since it uses neither the control object nor any
    // function pointer.
    EXPECT_EQ(placeholder.availableMis(out).getStatus(), 0u);
    EXPECT_TRUE(out.empty());
}

} // namespace
