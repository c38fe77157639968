/*
 * Checks that several threads, each with its own store object on one shared file, can create
 * instances at the same time without losing records. The file is created first and closed. Then
 * four threads each write ten names of their own and try ten contested "shared" names. A fresh
 * read-only object checks the final count.
 */
#include "StoreFixture.h"

#include <Pegasus/Common/Exception.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Pegasus;

namespace {

using CimObjectFileConcurrency = StoreFixture;

// Threads with their own store objects on one file: no create is lost, and of the threads that
// create the same path exactly one succeeds.
TEST_F(CimObjectFileConcurrency, ThreadsCreateWithoutLosingRecords)
{
    {
        // The file is created in its own scope so that this object is closed before the workers
        // open the file ReadWrite without Create.
        RQ::CimObjectFile store(fileName());
        ASSERT_TRUE(store.open(RQ::File::ReadWrite | RQ::File::Create));
    }
    // With 4 threads of 10 each, the file should end with 40 unique records plus 10 shared ones,
    // 50 in all. Of the 40 shared attempts, 10 succeed and 30 are refused.
    constexpr int threads = 4;
    constexpr int each = 10;
    std::atomic<int> created{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            RQ::CimObjectFile store(fileName());
            store.open(RQ::File::ReadWrite);
            for (int n = 0; n < each; ++n) {
                std::string const name = "t" + std::to_string(t) + "n" + std::to_string(n);
                store.createInstance(fan("root/qvorq", "Qvo_Fan", name.c_str()));
                try {
                    store.createInstance(fan("root/qvorq", "Qvo_Fan", ("shared" + std::to_string(n)).c_str()));
                    ++created;
                } catch (const CIMException& e) {
                    if (e.getCode() == CIM_ERR_ALREADY_EXISTS) {
                        ++refused;
                    }
                }
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    RQ::CimObjectFile store(fileName());
    ASSERT_TRUE(store.open(RQ::File::Read));
    EXPECT_EQ(store.size(), static_cast<std::size_t>(threads * each + each));
    EXPECT_EQ(created.load(), each);
    EXPECT_EQ(refused.load(), (threads - 1) * each);
    EXPECT_EQ(store.enumerateInstances(CIMObjectPath()).size(), static_cast<Uint32>(threads * each + each));
}

} // namespace
