// The CIM servers the host behaves as: what becomes of an up-call and a delivery that a provider
// makes inside enableIndications, and which deliveries reach a subscription.
#include "TestProviderHost.h"

#include <cimhost/testing/HostTesting.h>
#include <cmpi/CmpiMacros.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace cimhost {
namespace {

using namespace std::chrono_literals;
using testing::Fault;
using testing::HostProbe;

constexpr char kNs[] = "root/test";
// How long a test waits at most for a call to wait or a thread to end; a test that passes never
// waits for it.
constexpr std::chrono::seconds kLimit{30};

class ServerOrder : public TestProviderHost {
protected:
    // Delivers an alert through the broker, as a provider's thread does.
    CMPIrc deliverAlert(const char* className = "Test_Alert")
    {
        CMPIObjectPath* op = CMNewObjectPath(mb, kNs, className, nullptr);
        CMPIInstance* alert = CMNewInstance(mb, op, nullptr);
        CMSetProperty(alert, "Message", "hot", CMPI_chars);
        return CBDeliverIndication(mb, nullptr, kNs, alert).rc;
    }
};

// The eager provider up-calls and delivers inside enableIndications and traces what each gave.
struct InsideEnable {
    const char* label;
    ServerModel model;
    const char* upCall;
    const char* delivery;
    size_t delivered;
    size_t dropped;
};

class WorkInsideEnable : public ServerOrder, public ::testing::WithParamInterface<InsideEnable> {
protected:
    void SetUp() override
    {
        ServerOrder::SetUp();
        host.loadProvider("EagerProvider", CIMHOST_TEST_PROVIDER);
    }
};

TEST_P(WorkInsideEnable, FaresAsUnderThatServer)
{
    const InsideEnable& c = GetParam();
    host.serveAs({c.model, 100ms});
    ASSERT_TRUE(host.enableIndications("Test_EagerAlert").ok());
    const std::vector<testing::Trace> traces = probe.traces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].text, c.upCall);
    EXPECT_EQ(traces[1].text, c.delivery);
    EXPECT_EQ(host.deliveredIndications().size(), c.delivered);
    EXPECT_EQ(host.droppedIndications().size(), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Models, WorkInsideEnable,
    ::testing::Values(
        InsideEnable{"Plain", ServerModel::Plain, "up-call: 0", "delivery: 0", 1, 0},
        // Out of process, the up-call gets no answer until the enable it is made in has returned.
        InsideEnable{"Pegasus", ServerModel::Pegasus,
                     "up-call: 1 no answer within 100 ms: the CIM server is enabling indications", "delivery: 0", 0, 1},
        // Before the enable has returned no subscription matches: dropped, with success.
        InsideEnable{"PegasusInProcess", ServerModel::PegasusInProcess, "up-call: 0", "delivery: 0", 0, 1},
        InsideEnable{"Sfcb", ServerModel::Sfcb, "up-call: 0",
                     "delivery: 1 no answer within 100 ms: enableIndications holds the lock the delivery needs", 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Out of process, an up-call from another thread made while an enable runs is answered once the
// enable has returned: by then the enable's own up-call has failed.
TEST_F(WorkInsideEnable, UpCallDuringAnEnableIsAnsweredAfterIt)
{
    host.serveAs({ServerModel::Pegasus, 1000ms});
    std::thread enabling([this] { host.enableIndications("Test_EagerAlert"); });
    ASSERT_TRUE(probe.awaitWaiting(Fault::EnumerateInstances, 1, 30s));
    // This up-call may wait longer than the enable's own.
    host.serveAs({ServerModel::Pegasus, 60000ms});
    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_FAILED);
    CMPIObjectPath* parts = CMNewObjectPath(mb, kNs, "Test_Part", nullptr);
    CMPIEnumeration* found = CBEnumInstances(mb, nullptr, parts, nullptr, &st);
    EXPECT_EQ(st.rc, CMPI_RC_OK) << (st.msg != nullptr ? CMGetCharsPtr(st.msg, nullptr) : "");
    EXPECT_NE(found, nullptr);
    const std::vector<testing::Trace> traces = probe.traces();
    ASSERT_FALSE(traces.empty()) << "answered before the enable returned";
    EXPECT_EQ(traces[0].text, "up-call: 1 no answer within 1000 ms: the CIM server is enabling indications");
    enabling.join();
}

// One kind of up-call the broker offers, made by a thread of the test: what it asks of the test
// provider and what the answer holds (instances or names, or the method's return value).
struct UpCallKind {
    const char* label;
    Fault op; // how the hooks count its calls
    unsigned (*ask)(const CMPIBroker* mb, CMPIStatus* st);
    unsigned answer;
};

void PrintTo(const UpCallKind& c, std::ostream* os)
{
    *os << c.label;
}

CMPIObjectPath* widgetAlpha(const CMPIBroker* mb)
{
    CMPIObjectPath* op = CMNewObjectPath(mb, kNs, "Test_Widget", nullptr);
    CMAddKey(op, "Name", "alpha", CMPI_chars);
    return op;
}

unsigned countOf(CMPIEnumeration* items)
{
    unsigned n = 0;
    while (items != nullptr && CMHasNext(items, nullptr) != 0) {
        CMGetNext(items, nullptr);
        ++n;
    }
    return n;
}

const UpCallKind kUpCallKinds[] = {
    {"EnumerateInstances", Fault::EnumerateInstances,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         return countOf(CBEnumInstances(mb, nullptr, CMNewObjectPath(mb, kNs, "Test_Widget", nullptr), nullptr, st));
     },
     3},
    {"EnumerateInstanceNames", Fault::EnumerateInstanceNames,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         return countOf(CBEnumInstanceNames(mb, nullptr, CMNewObjectPath(mb, kNs, "Test_Widget", nullptr), st));
     },
     3},
    {"GetInstance", Fault::GetInstance,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         return CBGetInstance(mb, nullptr, widgetAlpha(mb), nullptr, st) != nullptr ? 1u : 0u;
     },
     1},
    {"InvokeMethod", Fault::InvokeMethod,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         CMPIArgs* in = CMNewArgs(mb, nullptr);
         CMAddArg(in, "Text", "four", CMPI_chars);
         const CMPIData length = CBInvokeMethod(mb, nullptr, widgetAlpha(mb), "Echo", in, CMNewArgs(mb, nullptr), st);
         return length.type == CMPI_uint32 ? length.value.uint32 : 0u;
     },
     4},
    {"Associators", Fault::Associators,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         return countOf(
             mb->bft->associators(mb, nullptr, widgetAlpha(mb), nullptr, nullptr, nullptr, nullptr, nullptr, st));
     },
     2},
    {"AssociatorNames", Fault::Associators,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         return countOf(mb->bft->associatorNames(mb, nullptr, widgetAlpha(mb), nullptr, nullptr, nullptr, nullptr, st));
     },
     2},
    {"References", Fault::Associators,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         return countOf(mb->bft->references(mb, nullptr, widgetAlpha(mb), nullptr, nullptr, nullptr, st));
     },
     2},
    {"ReferenceNames", Fault::Associators,
     [](const CMPIBroker* mb, CMPIStatus* st) {
         return countOf(mb->bft->referenceNames(mb, nullptr, widgetAlpha(mb), nullptr, nullptr, st));
     },
     2},
};

class UpCallWhileEnabling : public ServerOrder, public ::testing::WithParamInterface<UpCallKind> {
protected:
    void SetUp() override
    {
        ServerOrder::SetUp();
        host.loadProvider("GatedProvider", CIMHOST_TEST_PROVIDER);
    }
};

// Out of process, an up-call of any kind that another thread makes while an enable runs waits
// until the enable has returned and is then answered in full. The enable is kept running by
// holding the delivery it makes.
TEST_P(UpCallWhileEnabling, IsAnsweredOnlyAfterTheEnableReturns)
{
    const UpCallKind& c = GetParam();
    host.serveAs({ServerModel::Pegasus, 60000ms});
    probe.hold(Fault::DeliverIndication);
    Response enabled;
    std::thread enabling([&] { enabled = host.enableIndications("Test_GatedAlert"); });
    const bool enableRuns = probe.awaitWaiting(Fault::DeliverIndication, 1, kLimit);

    CMPIStatus st = cmpiStatus(CMPI_RC_ERR_FAILED);
    std::string message;
    unsigned answer = 0;
    bool enableHadReturned = false;
    std::thread asking([&] {
        answer = c.ask(mb, &st);
        if (st.msg != nullptr) {
            message = CMGetCharsPtr(st.msg, nullptr);
        }
        const std::vector<testing::Trace> traces = probe.traces();
        enableHadReturned = std::any_of(traces.begin(), traces.end(),
                                        [](const testing::Trace& t) { return t.text == "gated enable returns"; });
    });
    const bool heldBack = probe.awaitWaiting(c.op, 1, kLimit);
    probe.release(Fault::DeliverIndication);
    enabling.join();
    asking.join();

    ASSERT_TRUE(enableRuns);
    EXPECT_TRUE(heldBack) << "the up-call did not wait for the enable";
    EXPECT_TRUE(enableHadReturned) << "answered before the enable returned";
    EXPECT_EQ(st.rc, CMPI_RC_OK) << message;
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(enabled.ok()) << enabled.message;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UpCallWhileEnabling, ::testing::ValuesIn(kUpCallKinds),
                         [](const auto& info) { return std::string(info.param.label); });

// A subscription the provider of its class, or of one class derived from it, refuses: the first
// refusal is the answer, and an indication delivered afterwards is dropped, with success. The
// context the provider prepared for a thread and gave back is not waited for.
struct Refusal {
    const char* label;
    const char* subscription;
    const char* indication;
};

void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.label;
}

class RefusedEnable : public ServerOrder, public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override
    {
        ServerOrder::SetUp();
        host.loadProvider("RefusingProvider", CIMHOST_TEST_PROVIDER);
        host.loadProvider("ThreadProvider", CIMHOST_TEST_PROVIDER);
    }
};

TEST_P(RefusedEnable, LeavesTheSubscriptionNotEnabled)
{
    const Refusal& c = GetParam();
    const Response r = host.enableIndications(c.subscription);
    EXPECT_EQ(r.rc, CMPI_RC_ERR_ACCESS_DENIED);
    EXPECT_EQ(r.message, "subscription refused");
    EXPECT_TRUE(host.awaitEnableThreads(0ms)) << "a context given back is still waited for";

    EXPECT_EQ(deliverAlert(c.indication), CMPI_RC_OK);
    EXPECT_TRUE(host.deliveredIndications().empty());
    const auto dropped = host.droppedIndications();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].second.path.className, c.indication);
}

INSTANTIATE_TEST_SUITE_P(Subscriptions, RefusedEnable,
                         ::testing::Values(Refusal{"ItsClass", "Test_RefusedAlert", "Test_RefusedAlert"},
                                           // The test provider accepts, the refusing one refuses;
                                           // the thread provider, asked after it, would accept.
                                           Refusal{"Superclass", "CIM_Indication", "Test_Alert"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The threads a provider starts in an enable: the thread provider's thread up-calls and delivers,
// then detaches; the provider's cleanup joins it.
class EnableThreads : public ServerOrder {
protected:
    void SetUp() override
    {
        ServerOrder::SetUp();
        host.loadProvider("ThreadProvider", CIMHOST_TEST_PROVIDER);
    }
};

// A thread whose context was prepared in an enable is waited for until it has detached.
TEST_F(EnableThreads, AreWaitedForUntilTheyDetach)
{
    probe.hold(Fault::DeliverIndication);
    ASSERT_TRUE(host.enableIndications("Test_ThreadAlert").ok());
    ASSERT_TRUE(probe.awaitWaiting(Fault::DeliverIndication, 1, kLimit));
    EXPECT_FALSE(host.awaitEnableThreads(0ms)) << "the enable's thread was not counted";
    EXPECT_EQ(probe.attachedThreads(), 1u);

    probe.release(Fault::DeliverIndication);
    ASSERT_TRUE(host.awaitEnableThreads(kLimit));
    EXPECT_EQ(probe.attachedThreads(), 0u) << "waited for before the thread detached";
    ASSERT_EQ(host.deliveredIndications().size(), 1u);
    EXPECT_EQ(host.deliveredIndications()[0].second.path.className, "Test_ThreadAlert");
}

// A thread started by another request (here the test provider's, when its filter is activated)
// is not one of the enable's.
TEST_F(EnableThreads, OnlyThoseOfAnEnableAreCounted)
{
    ASSERT_TRUE(host.enableIndications("Test_Alert").ok());
    probe.hold(Fault::DeliverIndication);
    ASSERT_TRUE(host.activateFilter(testing::classPath(kNs, "Test_Alert"), true).ok());
    ASSERT_TRUE(probe.awaitWaiting(Fault::DeliverIndication, 1, kLimit));
    EXPECT_TRUE(host.awaitEnableThreads(0ms));
    probe.release(Fault::DeliverIndication);
    EXPECT_TRUE(host.deActivateFilter(testing::classPath(kNs, "Test_Alert"), true).ok());
}

// When the host ends, a call the hooks still hold fails at once, before the providers' cleanup
// joins the thread that waits in it; the rest of the thread's work goes on. The thread's traces
// are read where the host echoes them, on the error stream.
struct HeldAtTheEnd {
    const char* label;
    Fault held;
    const char* traced;
};

void PrintTo(const HeldAtTheEnd& c, std::ostream* os)
{
    *os << c.label;
}

class HostEnd : public ::testing::TestWithParam<HeldAtTheEnd> {};

TEST_P(HostEnd, ReleasesHeldCallsBeforeTheCleanup)
{
    const HeldAtTheEnd& c = GetParam();
    auto host = std::make_unique<CimHost>();
    host->loadClasses(std::string(CIMHOST_TEST_DATA) + "/test-classes.json");
    host->loadProvider("ThreadProvider", CIMHOST_TEST_PROVIDER);
    // An answer limit no suite waits for: only the end lets the held call go.
    host->serveAs({ServerModel::Pegasus, std::chrono::hours(1)});
    HostProbe probe(*host);
    probe.hold(c.held);
    ASSERT_TRUE(host->enableIndications("Test_ThreadAlert").ok());
    ASSERT_TRUE(probe.awaitWaiting(c.held, 1, kLimit));
    host->echoTraces(true);
    ::testing::internal::CaptureStderr();
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread ending([&] {
        host.reset();
        ended.set_value();
    });
    const bool endedAtOnce = end.wait_for(kLimit) == std::future_status::ready;
    if (!endedAtOnce) {
        probe.release(c.held); // lets a host that kept the call end after all
    }
    ending.join();
    const std::string traced = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(endedAtOnce) << "the host's end waited for the held call";
    EXPECT_EQ(traced, c.traced);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, HostEnd,
    ::testing::Values(HeldAtTheEnd{"Delivery", Fault::DeliverIndication,
                                   "trace 1 TestProvider: delivery: 1 the CIM server is shutting down\n"},
                      HeldAtTheEnd{"UpCall", Fault::EnumerateInstances,
                                   "trace 1 TestProvider: up-call: 1 the CIM server is shutting down\n"
                                   "trace 1 TestProvider: delivery: 0\n"}),
    [](const auto& info) { return std::string(info.param.label); });

// An indication reaches a subscription from the return of its enable (of the class or a
// superclass) to the start of its disable; before and after it is dropped, with success.
TEST_F(ServerOrder, DeliveriesReachOnlyAnEnabledSubscription)
{
    EXPECT_EQ(deliverAlert(), CMPI_RC_OK);
    ASSERT_TRUE(host.enableIndications("cim_indication").ok());
    EXPECT_EQ(deliverAlert(), CMPI_RC_OK);
    ASSERT_TRUE(host.disableIndications("CIM_Indication").ok());
    EXPECT_EQ(deliverAlert(), CMPI_RC_OK);
    EXPECT_EQ(host.deliveredIndications().size(), 1u);
    EXPECT_EQ(host.droppedIndications().size(), 2u);

    host.serveAs({ServerModel::Plain, 100ms});
    EXPECT_EQ(deliverAlert(), CMPI_RC_OK);
    EXPECT_EQ(host.deliveredIndications().size(), 2u);
}

// A held call waits for its release, and fails at the answer limit or at the host's end.
TEST_F(ServerOrder, HeldCallsWaitForTheirRelease)
{
    host.serveAs({ServerModel::Plain, 100ms});
    probe.hold(Fault::DeliverIndication);
    EXPECT_EQ(deliverAlert(), CMPI_RC_ERR_FAILED);
    std::thread delivering([this] {
        host.serveAs({ServerModel::Plain, 60000ms});
        EXPECT_EQ(deliverAlert(), CMPI_RC_OK);
    });
    ASSERT_TRUE(probe.awaitWaiting(Fault::DeliverIndication, 1, 30s));
    probe.release(Fault::DeliverIndication);
    delivering.join();
    EXPECT_EQ(host.deliveredIndications().size(), 1u);
}

// The names the program takes.
TEST(ServerModelNames, NameEachModel)
{
    for (const char* name : {"plain", "pegasus", "pegasus-inprocess", "sfcb"}) {
        const std::optional<ServerModel> model = serverModelNamed(name);
        ASSERT_TRUE(model) << name;
        EXPECT_EQ(serverModelName(*model), name);
    }
    EXPECT_FALSE(serverModelNamed("Pegasus"));
}

} // namespace
} // namespace cimhost
