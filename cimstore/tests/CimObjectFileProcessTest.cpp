/*
 * Runs the store from child processes to check crash safety and locking across processes. One test
 * fills a file with 60 records that carry 16000-byte notes. It then keeps starting a child that
 * modifies records without end and kills it after a random delay. Each read afterwards must show
 * every record once, with a note that matches its generation. The other test has two children
 * increment one counter under RQ::FileLock and checks that no increment is lost.
 */
#include "StoreFixture.h"

#include <rqcommon/ChildProcess.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

using namespace Pegasus;

namespace {

using CimObjectFileProcess = StoreFixture;

constexpr int records = 60;
constexpr std::size_t noteSize = 16000;

// Builds a generation's note from noteSize copies of one letter, cycling through a to z, so
// generation 27 gives all 'b'. The reader recomputes the note from the stored generation, so a
// torn record would not match.
std::string note(int generation)
{
    return std::string(noteSize, static_cast<char>('a' + generation % 26));
}

// A child rewrites a large record file again and again (modify); killed at random moments, it
// must leave the file whole, with every instance exactly once.
TEST_F(CimObjectFileProcess, KilledWriterLeavesTheFileWhole)
{
    {
        RQ::CimObjectFile store(fileName());
        ASSERT_TRUE(store.open(RQ::File::ReadWrite | RQ::File::Create));
        for (int r = 0; r < records; ++r) {
            store.createInstance(fan("root/qvorq", "Qvo_Fan", ("fan" + std::to_string(r)).c_str(), 0, note(0)));
        }
    }
    // The fixed seed makes the kill moments the same on every run; each delay falls between 50 and
    // 399 ms.
    std::mt19937 random(7);
    for (int round = 0; round < 8; ++round) {
        {
            RQ::testing::ChildProcess child([this] {
                RQ::CimObjectFile store(fileName());
                store.open(RQ::File::ReadWrite);
                for (int generation = 1;; ++generation) {
                    // Cycles through the records, so generation 61 rewrites fan1 again.
                    int const r = generation % records;
                    store.modifyInstance(fan("root/qvorq", "Qvo_Fan", ("fan" + std::to_string(r)).c_str(),
                                             static_cast<Uint32>(generation), note(generation)));
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 350));
            child.kill();
            // The test expects wait to report -9 for the killed child.
            EXPECT_EQ(child.wait(), -9);
        }
        RQ::CimObjectFile store(fileName());
        ASSERT_TRUE(store.open(RQ::File::Read));
        const Array<CIMInstance> all = store.enumerateInstances(CIMObjectPath());
        ASSERT_EQ(all.size(), static_cast<Uint32>(records)) << "round " << round;
        std::set<std::string> names;
        for (const CIMInstance& i : all.items()) {
            names.insert(i.getPath().toString().getCString().str());
            Uint32 generation = 0;
            // Property 1 holds the generation written with the record and property 2 its note.
            // They must agree, which shows that no record mixes two writes.
            i.getProperty(1).getValue().get(generation);

            String text;
            i.getProperty(2).getValue().get(text);
            EXPECT_EQ(text.getCString().str(), note(static_cast<int>(generation)));
        }
        EXPECT_EQ(names.size(), static_cast<std::size_t>(records));
    }
}

// Read-modify-write under the store's lock from two processes loses no update.
TEST_F(CimObjectFileProcess, LockExcludesOtherProcesses)
{
    const CIMInstance counter = fan("root/qvorq", "Qvo_Counter", "c", 0);
    {
        RQ::CimObjectFile store(fileName());
        ASSERT_TRUE(store.open(RQ::File::ReadWrite | RQ::File::Create));
        store.createInstance(counter);
    }
    constexpr int rounds = 30;
    // Each iteration reads, increments and writes back while it holds the lock. Two children doing
    // 30 rounds each must leave the value at 60.
    auto body = [&] {
        RQ::CimObjectFile store(fileName());
        store.open(RQ::File::ReadWrite);
        for (int n = 0; n < rounds; ++n) {
            RQ::FileLock lock(store);
            CIMInstance i = store.getInstance(counter.getPath());
            Uint32 value = 0;
            i.getProperty(i.findProperty("Speed")).getValue().get(value);
            RQ::setProperty(i, "Speed", CIMValue(value + 1));
            store.modifyInstance(i);
        }
    };
    RQ::testing::ChildProcess first(body);
    RQ::testing::ChildProcess second(body);
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);

    RQ::CimObjectFile store(fileName());
    ASSERT_TRUE(store.open(RQ::File::Read));
    const CIMInstance i = store.getInstance(counter.getPath());
    Uint32 value = 0;
    i.getProperty(i.findProperty("Speed")).getValue().get(value);
    EXPECT_EQ(value, 2u * rounds);
}

} // namespace
