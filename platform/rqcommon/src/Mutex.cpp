#include <rqcommon/Mutex.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace RQ {

// The mutex is a flag guarded by a standard mutex, so that a lock can wait with a time-out.
struct Mutex::Impl {
    std::mutex guard;
    std::condition_variable released;
    bool held = false;
};

Mutex::Mutex() : impl_(new Impl) {}

Mutex::Mutex(const Mutex&) : impl_(new Impl) {}

Mutex& Mutex::operator=(const Mutex&)
{
    return *this;
}

Mutex::~Mutex()
{
    delete impl_;
}

bool Mutex::lock(unsigned long timeout)
{
    std::unique_lock<std::mutex> guard(impl_->guard);
    const auto free = [this] { return !impl_->held; };
    if (timeout == WaitForever) {
        impl_->released.wait(guard, free);
    } else if (!impl_->released.wait_for(guard, std::chrono::milliseconds(timeout), free)) {
        return false;
    }
    impl_->held = true;
    return true;
}

// Notifies while the guard is held: once another thread can take the mutex, this one no longer
// touches it, so whoever takes it next may destroy it at once.
void Mutex::unlock()
{
    std::lock_guard<std::mutex> guard(impl_->guard);
    impl_->held = false;
    impl_->released.notify_one();
}

} // namespace RQ
