// The agent's mutex: locked with a time-out in milliseconds, WaitForever waits without limit.
// A mutex is not a value: a copy is a fresh, unlocked mutex, and assigning one mutex to another
// leaves the target's own state (and whoever holds it) untouched.
#ifndef RQCOMMON_MUTEX_H
#define RQCOMMON_MUTEX_H

#include <rqcommon/Api.h>

namespace RQ {

class RQCOMMON_API Mutex {
public:
    // lock() waits without limit when given this time-out.
    enum : unsigned long { WaitForever = 0xFFFFFFFFUL };

    Mutex();
    Mutex(const Mutex& other);
    Mutex& operator=(const Mutex& other);
    ~Mutex();

    // True once the calling thread holds the mutex; false when the time-out (milliseconds)
    // passed first. The mutex is not recursive: a thread that holds it must not lock it again.
    bool lock(unsigned long timeout);
    // Releases the mutex held by the calling thread. Once another thread can take the mutex,
    // unlock() no longer touches it: whoever takes it next may destroy it at once.
    void unlock();

    struct Impl;

private:
    Impl* impl_;
};

// Holds a mutex for its scope, waiting for it without limit.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.lock(Mutex::WaitForever); }
    ~MutexLock() { mutex_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

} // namespace RQ

#endif
