// The CIM servers the host behaves as: what becomes of an up-call and a delivery that a provider
// makes inside enableIndications, and which deliveries reach a subscription.
#include <cimhost/testing/HostTesting.h>
#include <cmpi/CmpiMacros.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace cimhost {
namespace {

using namespace std::chrono_literals;
using testing::Fault;
using testing::HostProbe;

constexpr char kNs[] = "root/test";

class ServerOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.loadClasses(std::string(CIMHOST_TEST_DATA) + "/test-classes.json");
        host.loadProvider("TestProvider", CIMHOST_TEST_PROVIDER);
    }

    // Delivers a Test_Alert through the broker, as a provider's thread does.
    CMPIrc deliverAlert()
    {
        CMPIObjectPath* op = CMNewObjectPath(mb, kNs, "Test_Alert", nullptr);
        CMPIInstance* alert = CMNewInstance(mb, op, nullptr);
        CMSetProperty(alert, "Message", "hot", CMPI_chars);
        return CBDeliverIndication(mb, nullptr, kNs, alert).rc;
    }

    CimHost host;
    const CMPIBroker* mb = host.broker();
    HostProbe probe{host};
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
