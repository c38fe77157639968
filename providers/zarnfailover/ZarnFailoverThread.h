// The thread of the library's own that checks the computer system's UUID once enableIndications
// has returned, and how it is stopped.
#ifndef ZARNFAILOVER_ZARNFAILOVERTHREAD_H
#define ZARNFAILOVER_ZARNFAILOVERTHREAD_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

// How the check's waits pass: by the steady clock, unless the library's tests let them pass.
class CheckTime {
public:
    virtual ~CheckTime() = default;
    // Waits on `wake`, its mutex held through `lock`, until `stopped()` is true or `time` has
    // passed; true when the time passed first.
    virtual bool pass(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds time,
                      const std::function<bool()>& stopped) = 0;
};

// The waits of every check from now on pass by `time` (null: the steady clock). A seam for the
// library's tests.
void useCheckTime(CheckTime* time);

// One check: told to stop by a disable, a later enable or the library's cleanup; its pauses end
// at once when it is.
class CheckRun {
public:
    void stop();
    bool stopped() const;
    // Waits for `time` unless stopped first; true when the time passed and the check goes on.
    bool pause(std::chrono::milliseconds time);

private:
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
};

// The library's one check thread. A later start stops the running check without waiting for it
// (the new thread waits for its end before it begins); stop() stops the check and waits for its
// thread to end. Destroyed at unload, it stops and waits the same way.
class CheckThread {
public:
    using Body = std::function<void(CheckRun&)>;

    CheckThread() = default;
    ~CheckThread();
    CheckThread(const CheckThread&) = delete;
    CheckThread& operator=(const CheckThread&) = delete;

    // Runs `body` on a new thread. Throws std::system_error when no thread can be started (the
    // running check is then stopped, and waited for by the next stop()).
    void start(Body body);
    // Stops the running check and waits for its thread (and those before it) to end, also when
    // another stop is waiting for it. Not called from the check's own thread.
    void stop();

private:
    std::mutex stopMutex_; // held by a stop while it waits; never taken by start()
    std::mutex mutex_;
    std::shared_ptr<CheckRun> run_;
    std::thread thread_;
};

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

#endif
