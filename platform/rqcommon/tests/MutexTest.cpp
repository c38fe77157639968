/*
 * Tests RQ::Mutex: a timed lock that fails while another thread holds the mutex, a waiting lock
 * that returns once the mutex is released, copies and assignments that leave each mutex
 * independent, and MutexLock holding the mutex for its scope.
 */
#include <rqcommon/Mutex.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(MutexTest, TimedLockFailsWhileAnotherThreadHoldsIt)
{
    RQ::Mutex mutex;
    ASSERT_TRUE(mutex.lock(RQ::Mutex::WaitForever));
    // Starts as true, so a false result can only come from the timed lock failing.
    bool gotIt = true;
    std::thread other([&] { gotIt = mutex.lock(20); });
    other.join();
    EXPECT_FALSE(gotIt);
    mutex.unlock();
    // A time-out of 0 still succeeds at once when the mutex is free.
    EXPECT_TRUE(mutex.lock(0));
    mutex.unlock();
}

TEST(MutexTest, WaitForeverReturnsOnceReleased)
{
    RQ::Mutex mutex;
    std::atomic<bool> released(false);
    mutex.lock(0xFFFFFFFF);
    std::thread other([&] {
        mutex.lock(0xFFFFFFFF);
        EXPECT_TRUE(released.load());
        mutex.unlock();
    });
    // The sleep gives the other thread time to block. released is set before unlock, so the other
    // thread must see true once it gets the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    released = true;
    mutex.unlock();
    other.join();
}

TEST(MutexTest, CopiesAndAssignmentsLeaveEachMutexUsableOnItsOwn)
{
    RQ::Mutex original;
    original.lock(RQ::Mutex::WaitForever);
    RQ::Mutex copy(original);
    EXPECT_TRUE(copy.lock(0)) << "a copy of a held mutex is fresh";
    RQ::Mutex assigned;
    assigned = original;
    EXPECT_TRUE(assigned.lock(0));
    // Assignment changes neither mutex's state, so original is still held here and each unlock
    // below releases that mutex's own lock.
    original = copy;
    original.unlock();
    copy.unlock();
    assigned.unlock();
    EXPECT_TRUE(original.lock(0));
    original.unlock();
}

TEST(MutexTest, MutexLockHoldsForItsScope)
{
    RQ::Mutex mutex;
    {
        RQ::MutexLock lock(mutex);
        bool gotIt = true;
        // The other thread's 10 ms lock times out because MutexLock still holds the mutex.
        std::thread other([&] { gotIt = mutex.lock(10); });
        other.join();
        EXPECT_FALSE(gotIt);
    }
    EXPECT_TRUE(mutex.lock(0));
    mutex.unlock();
}

} // namespace
