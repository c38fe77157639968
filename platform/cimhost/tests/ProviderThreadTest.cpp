// What the CIM servers make of a provider's own thread: the broker objects it leaves unreleased
// when it detaches, and its delivery when a disable begins while the delivery is in the server.
#include "TestProviderHost.h"

#include <cimhost/testing/HostTesting.h>
#include <cmpi/CmpiMacros.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace cimhost {
namespace {

using namespace std::chrono_literals;
using testing::Fault;

constexpr char kNs[] = "root/test";

class ProviderThread : public TestProviderHost {
protected:
    // Runs `work` on a thread of its own attached to the broker, as a provider's thread runs.
    template <class Work>
    void onAttachedThread(Work work)
    {
        CMPIContext* context = CBPrepareAttachThread(mb, nullptr);
        std::thread thread([&] {
            ASSERT_EQ(CBAttachThread(mb, context).rc, CMPI_RC_OK);
            work(context);
            EXPECT_EQ(CBDetachThread(mb, context).rc, CMPI_RC_OK);
        });
        thread.join();
    }
};

// Under sfcb every object the broker handed to the thread (made by a factory, an up-call or a
// clone, or a text made for it) that the thread did not release is the provider's fault, named by
// its kind in the order made. Elements of an enumeration and status messages belong to the broker.
// The other servers take no note of them.
struct LeftoverCase {
    const char* label;
    ServerModel model;
    std::vector<std::string> faults;
};

class Leftovers : public ProviderThread, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(Leftovers, OfAThreadAreFaultsUnderSfcb)
{
    host.serveAs({GetParam().model, 20s});
    onAttachedThread([&](CMPIContext* context) {
        CMPIObjectPath* parts = CMNewObjectPath(mb, kNs, "Test_Part", nullptr);
        CMPIEnumeration* found = CBEnumInstances(mb, context, parts, nullptr, nullptr);
        ASSERT_NE(found, nullptr);
        while (CMHasNext(found, nullptr)) {
            EXPECT_NE(CMGetNext(found, nullptr).value.inst, nullptr);
        }
        CMPIInstance* kept = CMNewInstance(mb, parts, nullptr);
        CMPIString* text = parts->ft->toString(parts, nullptr);
        CMPIDateTime* now = CMNewDateTime(mb, nullptr);
        CMPIObjectPath* copy = CMClone(parts, nullptr);
        probe.failNth(Fault::EnumerateInstances, 1);
        CMPIStatus failed{CMPI_RC_OK, nullptr};
        EXPECT_EQ(CBEnumInstances(mb, context, parts, nullptr, &failed), nullptr);
        EXPECT_NE(failed.msg, nullptr);
        CMRelease(parts);
        CMRelease(text);
        CMRelease(now);
        (void)kept;
        (void)copy;
    });
    EXPECT_EQ(probe.providerFaults(), GetParam().faults);
}

INSTANTIATE_TEST_SUITE_P(ServerModels, Leftovers,
                         ::testing::Values(LeftoverCase{"Sfcb",
                                                        ServerModel::Sfcb,
                                                        {"CMPIEnumeration not released before detachThread",
                                                         "CMPIInstance not released before detachThread",
                                                         "CMPIObjectPath not released before detachThread"}},
                                           LeftoverCase{"Pegasus", ServerModel::Pegasus, {}},
                                           LeftoverCase{"PegasusInProcess", ServerModel::PegasusInProcess, {}},
                                           LeftoverCase{"Plain", ServerModel::Plain, {}}),
                         [](const ::testing::TestParamInfo<LeftoverCase>& info) {
                             return std::string(info.param.label);
                         });

// A thread that releases all it got leaves nothing behind, also under sfcb.
TEST_F(ProviderThread, ThreadThatReleasesAllLeavesNoFault)
{
    host.serveAs({ServerModel::Sfcb, 20s});
    onAttachedThread([&](CMPIContext* context) {
        CMPIObjectPath* parts = CMNewObjectPath(mb, kNs, "Test_Part", nullptr);
        CMPIEnumeration* found = CBEnumInstances(mb, context, parts, nullptr, nullptr);
        CMPIArray* none = CMNewArray(mb, 0, CMPI_string, nullptr);
        CMRelease(found);
        CMRelease(none);
        CMRelease(parts);
    });
    EXPECT_TRUE(probe.providerFaults().empty());
}

// A delivery held in the server while a disable of its subscription begins: the server drops it
// and still answers OK, except where every delivery is kept.
struct CrossingCase {
    const char* label;
    ServerModel model;
    size_t delivered;
    size_t dropped;
};

class DeliveryAcrossADisable : public ProviderThread, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(DeliveryAcrossADisable, IsAnsweredOkAndDroppedOnceTheDisableBegan)
{
    host.serveAs({GetParam().model, 60s});
    ASSERT_TRUE(host.enableIndications("Test_Alert").ok());
    probe.hold(Fault::DeliverIndication);
    CMPIrc answer = CMPI_RC_ERR_FAILED;
    std::thread delivering([&] {
        CMPIObjectPath* op = CMNewObjectPath(mb, kNs, "Test_Alert", nullptr);
        CMPIInstance* alert = CMNewInstance(mb, op, nullptr);
        CMSetProperty(alert, "Message", "door open", CMPI_chars);
        answer = CBDeliverIndication(mb, nullptr, kNs, alert).rc;
    });
    ASSERT_TRUE(probe.awaitWaiting(Fault::DeliverIndication, 1, 30s));
    ASSERT_TRUE(host.disableIndications("Test_Alert").ok());
    probe.release(Fault::DeliverIndication);
    delivering.join();
    EXPECT_EQ(answer, CMPI_RC_OK);
    EXPECT_EQ(host.deliveredIndications().size(), GetParam().delivered);
    EXPECT_EQ(host.droppedIndications().size(), GetParam().dropped);
}

INSTANTIATE_TEST_SUITE_P(ServerModels, DeliveryAcrossADisable,
                         ::testing::Values(CrossingCase{"Pegasus", ServerModel::Pegasus, 0, 1},
                                           CrossingCase{"PegasusInProcess", ServerModel::PegasusInProcess, 0, 1},
                                           CrossingCase{"Sfcb", ServerModel::Sfcb, 0, 1},
                                           CrossingCase{"Plain", ServerModel::Plain, 1, 0}),
                         [](const ::testing::TestParamInfo<CrossingCase>& info) {
                             return std::string(info.param.label);
                         });

} // namespace
} // namespace cimhost
