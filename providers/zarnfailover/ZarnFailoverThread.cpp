#include "ZarnFailoverThread.h"

#include <atomic>
#include <utility>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

namespace {

class SteadyTime : public CheckTime {
public:
    bool pass(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds time,
              const std::function<bool()>& stopped) override
    {
        return !wake.wait_for(lock, time, stopped);
    }
};

std::atomic<CheckTime*> gCheckTime{nullptr};

CheckTime& checkTime()
{
    static SteadyTime steadyTime;
    CheckTime* time = gCheckTime.load();
    return time != nullptr ? *time : steadyTime;
}

} // namespace

void useCheckTime(CheckTime* time)
{
    gCheckTime.store(time);
}

void CheckRun::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    stopping_.notify_all();
}

bool CheckRun::stopped() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

bool CheckRun::pause(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return checkTime().pass(stopping_, lock, time, [this] { return stopped_; });
}

CheckThread::~CheckThread()
{
    stop();
}

void CheckThread::start(Body body)
{
    auto run = std::make_shared<CheckRun>();
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_) {
        run_->stop();
    }
    // The earlier thread is joined by the new one, so that this call does not wait for a check
    // that may itself wait for the CIM server to finish this very enable.
    auto previous = std::make_shared<std::thread>(std::move(thread_));
    try {
        thread_ = std::thread([run, previous, body = std::move(body)] {
            if (previous->joinable()) {
                previous->join();
            }
            body(*run);
        });
    } catch (...) {
        thread_ = std::move(*previous);
        throw;
    }
    run_ = std::move(run);
}

void CheckThread::stop()
{
    // One stop at a time: a second stop (a disable beside a cleanup) waits for the thread the first
    // one is joining instead of returning while it still runs.
    std::lock_guard<std::mutex> stopping(stopMutex_);
    std::thread ending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (run_) {
            run_->stop();
        }
        ending = std::move(thread_);
    }
    if (ending.joinable()) {
        ending.join();
    }
}

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ
