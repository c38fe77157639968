// The broker's operating-system services (xft): threads, thread keys, mutexes and conditions.
#include "HostImpl.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace cimhost::detail {

namespace {

// Holds a thread together with the value its start function returned, so that xJoinThread can hand
// that value back.
struct ThreadBox {
    std::thread thread;
    CMPI_THREAD_RETURN result = nullptr;
};

// Returns a malloc'd copy of the name unchanged, without resolving it. The caller frees the copy,
// and null comes back for null input or a failed allocation.
char* xResolveFileName(const char* filename)
{
    if (filename == nullptr) {
        return nullptr;
    }
    const size_t size = std::strlen(filename) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) {
        std::memcpy(copy, filename, size);
    }
    return copy;
}

CMPI_THREAD_TYPE xNewThread(CMPI_THREAD_RETURN(CMPI_THREAD_CDECL* start)(void*), void* parm, int detached)
{
    if (start == nullptr) {
        return nullptr;
    }
    auto* box = new ThreadBox;
    // The box is captured by pointer so the thread can store its result there. xJoinThread joins
    // before deleting it, so the box outlives the thread's write.
    box->thread = std::thread([box, start, parm] { box->result = start(parm); });
    if (detached != 0) {
        // Nothing will join it: the thread's box stays with the thread, and the caller gets a
        // token it must not join.
        box->thread.detach();
        static int detachedToken;
        return &detachedToken;
    }
    return box;
}

// Only a handle from a non-detached xNewThread is accepted. The box is freed after the join, so
// the handle must not be used again after a successful join.
int xJoinThread(CMPI_THREAD_TYPE thread, CMPI_THREAD_RETURN* retval)
{
    auto* box = static_cast<ThreadBox*>(thread);
    if (box == nullptr || !box->thread.joinable()) {
        return EINVAL;
    }
    box->thread.join();
    if (retval != nullptr) {
        *retval = box->result;
    }
    delete box;
    return 0;
}

// Exiting and cancelling threads are not offered; both report ENOTSUP.
int xExitThread(CMPI_THREAD_RETURN)
{
    return ENOTSUP;
}

int xCancelThread(CMPI_THREAD_TYPE)
{
    return ENOTSUP;
}

int xThreadSleep(CMPIUint32 msec)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
    return 0;
}

int xThreadOnce(int* once, void (*init)(void))
{
    // One process-wide mutex serialises every once-flag. The flag is set only after init returns,
    // so concurrent callers of the same flag wait and init runs once.
    static std::mutex onceMutex;
    if (once == nullptr || init == nullptr) {
        return EINVAL;
    }
    std::lock_guard<std::mutex> lock(onceMutex);
    if (*once == 0) {
        init();
        *once = 1;
    }
    return 0;
}

// Key numbers come from a shared counter under gKeyMutex and start at 1. Values live per thread in
// tThreadValues, so each thread sees only what it set itself.
std::mutex gKeyMutex;
CMPI_THREAD_KEY_TYPE gNextKey = 0;
thread_local std::map<CMPI_THREAD_KEY_TYPE, void*> tThreadValues;

// Cleanup functions of keys are not called at thread exit.
int xCreateThreadKey(CMPI_THREAD_KEY_TYPE* key, void (*)(void*))
{
    if (key == nullptr) {
        return EINVAL;
    }
    std::lock_guard<std::mutex> lock(gKeyMutex);
    *key = ++gNextKey;
    return 0;
}

int xDestroyThreadKey(CMPI_THREAD_KEY_TYPE)
{
    return 0;
}

void* xGetThreadSpecific(CMPI_THREAD_KEY_TYPE key)
{
    // A key the current thread never set reads as null.
    const auto it = tThreadValues.find(key);
    return it == tThreadValues.end() ? nullptr : it->second;
}

int xSetThreadSpecific(CMPI_THREAD_KEY_TYPE key, void* value)
{
    tThreadValues[key] = value;
    return 0;
}

// Every mutex is recursive, whatever the option argument says. The same thread may lock it again
// if it unlocks the same number of times.
CMPI_MUTEX_TYPE xNewMutex(int)
{
    return new std::recursive_mutex;
}

void xDestroyMutex(CMPI_MUTEX_TYPE m)
{
    delete static_cast<std::recursive_mutex*>(m);
}

void xLockMutex(CMPI_MUTEX_TYPE m)
{
    static_cast<std::recursive_mutex*>(m)->lock();
}

void xUnlockMutex(CMPI_MUTEX_TYPE m)
{
    static_cast<std::recursive_mutex*>(m)->unlock();
}

CMPI_COND_TYPE xNewCondition(int)
{
    return new std::condition_variable_any;
}

void xDestroyCondition(CMPI_COND_TYPE c)
{
    delete static_cast<std::condition_variable_any*>(c);
}

int xCondWait(CMPI_COND_TYPE c, CMPI_MUTEX_TYPE m)
{
    // Waits on the recursive mutex made by xNewMutex, which the caller must hold.
    static_cast<std::condition_variable_any*>(c)->wait(*static_cast<std::recursive_mutex*>(m));
    return 0;
}

int xTimedCondWait(CMPI_COND_TYPE c, CMPI_MUTEX_TYPE m, struct timespec* wait)
{
    // A null wait means waiting without a time limit.
    if (wait == nullptr) {
        return xCondWait(c, m);
    }
    using namespace std::chrono;
    // wait is an absolute time on the system clock, not a duration: tv_sec 10 and tv_nsec
    // 500000000 mean 10.5 s after the epoch.
    const auto deadline = system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(wait->tv_sec) + nanoseconds(wait->tv_nsec)));
    const std::cv_status status =
        static_cast<std::condition_variable_any*>(c)->wait_until(*static_cast<std::recursive_mutex*>(m), deadline);
    return status == std::cv_status::timeout ? ETIMEDOUT : 0;
}

int xSignalCondition(CMPI_COND_TYPE c)
{
    // Wakes at most one waiter.
    static_cast<std::condition_variable_any*>(c)->notify_one();
    return 0;
}

// The table is initialised by position, so entries must follow the order of the CMPIBrokerExtFT
// fields.
const CMPIBrokerExtFT kBrokerExtFT = {
    CMPIVersion200, xResolveFileName, xNewThread,       xJoinThread,       xExitThread,        xCancelThread,
    xThreadSleep,   xThreadOnce,      xCreateThreadKey, xDestroyThreadKey, xGetThreadSpecific, xSetThreadSpecific,
    xNewMutex,      xDestroyMutex,    xLockMutex,       xUnlockMutex,      xNewCondition,      xDestroyCondition,
    xCondWait,      xTimedCondWait,   xSignalCondition,
};

} // namespace

const CMPIBrokerExtFT* brokerExtFT()
{
    return &kBrokerExtFT;
}

} // namespace cimhost::detail
