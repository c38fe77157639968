// cmpispcfg answering requests from several threads at once, as a CIM server may call it.
#include "SpConfigFixture.h"

#include <atomic>
#include <thread>

namespace spcfg_test {
namespace {

// Before each test, loads the computer-system class definitions from SPCFG_DATA, then the
// account-on-system provider, then a service processor and one alert configuration node, so every
// request issued by the threads has data to answer from.
class Concurrent : public SpConfigHost {
protected:
    void SetUp() override
    {
        SpConfigHost::SetUp();
        host.loadClasses(std::string(SPCFG_DATA) + "/computer-systems.json");
        host.loadProvider("MgmtHwCSAcOnSystemProvider", SPCFG_PROVIDER);
        addServiceProcessor();
        // Without this node the fourth thread's getInstance of the alert service would fail, as
        // the empty-tree cases in the services test show.
        tree.add(alertNode("/Root/Bmc/Alert1", "192.0.2.10"));
    }
};

TEST_F(Concurrent, RequestsOfEveryKindKeepTheirOwnState)
{
    constexpr int kRounds = 20;
    // Checks count failures into this atomic instead of asserting inside the threads, and one
    // EXPECT after the joins reports the total; each round of the fourth thread makes two checks,
    // so 100 checks run in all.
    std::atomic<int> wrong{0};
    const auto check = [&](bool ok) {
        if (!ok) {
            ++wrong;
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            Response const r = host.enumerateInstances(classPath(kNs, kAccount));
            // Three accounts every round shows the concurrent modify of OPERATOR never adds or
            // drops an account.
            check(r.ok() && r.instances.size() == 3);
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            InstanceData instance;
            instance.path = accountPath("OPERATOR");
            // Authority cycles with the round: i=0 gives 3, i=1 gives 4, i=2 gives 5, i=3 gives 3
            // again.
            instance.properties = {{"UserID", Value::ofString(std::to_string(i))},
                                   {"Authority", Value::ofUint16(static_cast<CMPIUint16>(3 + i % 3))}};
            check(host.modifyInstance(instance.path, instance).ok());
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            Response const r = host.invokeMethod(accountPath("USERID"), "RequestStateChange",
                                                 {{"RequestedState", Value::ofUint16(i % 2 == 0 ? 2 : 3)}});
            check(r.ok() && r.data.size() == 1);
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            Response const r = host.enumerateInstanceNames(classPath(kNs, "Qvo_MgmtHwComputerSystemAccountOnSystem"));
            check(r.ok() && r.names.size() == 6);
            check(host.getInstance(
                          classPath(kNs, kAlertService, {{"Name", Value::ofString("Helmar Alert Service for BMC")}}))
                      .ok());
        }
    });
    // Every thread is joined before the counter is read, so all checks have finished.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace spcfg_test
