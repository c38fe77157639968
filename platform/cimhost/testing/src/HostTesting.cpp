/*
 * HostProbe gives tests a handle into the host's private state so they can make chosen operations
 * fail or throw, hold operations at a gate, and read what the host recorded. Each Fault value
 * picks one slot in several parallel per-operation arrays. faultMutex guards the call counters and
 * fault triggers. orderMutex and the orderChanged condition variable guard the held and waiting
 * flags. journalMutex guards the recorded traces, log messages, attached threads, prepared
 * contexts and provider faults, and each reader returns a copy taken under that lock.
 */
#include <cimhost/testing/HostTesting.h>

#include "../../src/HostImpl.h"

namespace cimhost::testing {

namespace {

// Turns a Fault enumerator into its slot in the per-operation arrays.
size_t index(Fault op)
{
    return static_cast<size_t>(op);
}

} // namespace

// Restarting the counter makes n count from the next call: with n = 2 the broker tests see the
// first call succeed, the second fail and the third succeed, with calls() then reporting 3.
void HostProbe::failNth(Fault op, unsigned n)
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.faultMutex);
    impl.calls[index(op)] = 0;
    impl.failAt[index(op)] = n;
}

// Shares the calls slot with failNth, so arming either one for an operation restarts counting for
// both.
void HostProbe::throwNth(Fault op, unsigned n)
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.faultMutex);
    impl.calls[index(op)] = 0;
    impl.throwAt[index(op)] = n;
}

// Zeroes the counters and both triggers for every operation in one locked pass.
void HostProbe::clearFaults()
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.faultMutex);
    for (size_t i = 0; i < impl.calls.size(); ++i) {
        impl.calls[i] = 0;
        impl.failAt[i] = 0;
        impl.throwAt[i] = 0;
    }
}

// Per the broker tests, {true, true} makes enumerations hand a leading null element and flag every
// element null; an empty value restores normal elements.
void HostProbe::handUpCallElements(UpCallElements how)
{
    detail::HostImpl& impl = host_.impl();
    impl.flagUpCallElements = how.nullValueFlag;
    impl.leadingNullElement = how.leadingNullElement;
}

void HostProbe::hold(Fault op)
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.orderMutex);
    impl.held[index(op)] = true;
}

// notify_all wakes every thread waiting on orderChanged, including awaitWaiting callers, so each
// can recheck its own condition.
void HostProbe::release(Fault op)
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.orderMutex);
    impl.held[index(op)] = false;
    impl.orderChanged.notify_all();
}

// The predicate runs under orderMutex on each wake-up; the result is false if waiting[op] has not
// reached count when limit expires.
bool HostProbe::awaitWaiting(Fault op, unsigned count, std::chrono::milliseconds limit)
{
    detail::HostImpl& impl = host_.impl();
    std::unique_lock<std::mutex> lock(impl.orderMutex);
    return impl.orderChanged.wait_for(lock, limit, [&] { return impl.waiting[index(op)] >= count; });
}

unsigned HostProbe::calls(Fault op) const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.faultMutex);
    return impl.calls[index(op)];
}

// Returned by value, so the caller gets a snapshot that later host writes do not change.
std::vector<Trace> HostProbe::traces() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return impl.traces;
}

std::vector<Trace> HostProbe::logMessages() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return impl.logMessages;
}

// Empties traces and log messages together under one lock.
void HostProbe::clearTraces()
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    impl.traces.clear();
    impl.logMessages.clear();
}

// Counts threadArenas entries: the broker tests expect 1 while a worker is attached and 0 after it
// detaches.
size_t HostProbe::attachedThreads() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return impl.threadArenas.size();
}

size_t HostProbe::preparedContexts() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return impl.preparedContexts.size();
}

std::vector<std::string> HostProbe::providerFaults() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return impl.providerFaults;
}

// Yields nullptr when no loaded provider has that name; otherwise the result is whatever the
// provider's library returns for the symbol.
void* HostProbe::providerExport(const std::string& providerName, const std::string& name) const
{
    const detail::LoadedProvider* provider = host_.impl().providerNamed(providerName);
    return provider != nullptr ? provider->library->symbol(name) : nullptr;
}

// Builds a path from its parts; the key list is moved in rather than copied.
ObjectPathData classPath(const std::string& nameSpace, const std::string& className, std::vector<NamedValue> keys)
{
    ObjectPathData path;
    path.nameSpace = nameSpace;
    path.className = className;
    path.keys = std::move(keys);
    return path;
}

} // namespace cimhost::testing
