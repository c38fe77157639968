#include <cimhost/testing/HostTesting.h>

#include "../../src/HostImpl.h"

namespace cimhost::testing {

namespace {

// The tests' names of the broker operations index the host's own counters: both lists keep one order.
static_assert(static_cast<unsigned>(Fault::NewObjectPath) == static_cast<unsigned>(detail::FaultOp::NewObjectPath));
static_assert(static_cast<unsigned>(Fault::NewInstance) == static_cast<unsigned>(detail::FaultOp::NewInstance));
static_assert(static_cast<unsigned>(Fault::NewArray) == static_cast<unsigned>(detail::FaultOp::NewArray));
static_assert(static_cast<unsigned>(Fault::NewString) == static_cast<unsigned>(detail::FaultOp::NewString));
static_assert(static_cast<unsigned>(Fault::NewArgs) == static_cast<unsigned>(detail::FaultOp::NewArgs));
static_assert(static_cast<unsigned>(Fault::NewDateTime) == static_cast<unsigned>(detail::FaultOp::NewDateTime));
static_assert(static_cast<unsigned>(Fault::EnumerateInstances) == static_cast<unsigned>(detail::FaultOp::EnumerateInstances));
static_assert(static_cast<unsigned>(Fault::EnumerateInstanceNames) == static_cast<unsigned>(detail::FaultOp::EnumerateInstanceNames));
static_assert(static_cast<unsigned>(Fault::GetInstance) == static_cast<unsigned>(detail::FaultOp::GetInstance));
static_assert(static_cast<unsigned>(Fault::InvokeMethod) == static_cast<unsigned>(detail::FaultOp::InvokeMethod));
static_assert(static_cast<unsigned>(Fault::Associators) == static_cast<unsigned>(detail::FaultOp::Associators));
static_assert(static_cast<unsigned>(Fault::DeliverIndication) == static_cast<unsigned>(detail::FaultOp::DeliverIndication));
static_assert(static_cast<unsigned>(Fault::ObjectPathToString) == static_cast<unsigned>(detail::FaultOp::ObjectPathToString));
static_assert(static_cast<unsigned>(Fault::ObjectPathToString) + 1 == static_cast<unsigned>(detail::FaultOp::Count));

size_t index(Fault op)
{
    return static_cast<size_t>(op);
}

std::vector<Trace> copyTraces(const std::vector<detail::TraceRecord>& records)
{
    std::vector<Trace> out;
    for (const detail::TraceRecord& r : records) {
        out.push_back({r.level, r.component, r.text, r.string, r.hasString});
    }
    return out;
}

}  // namespace

void HostProbe::failNth(Fault op, unsigned n)
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.faultMutex);
    impl.calls[index(op)] = 0;
    impl.failAt[index(op)] = n;
}

void HostProbe::throwNth(Fault op, unsigned n)
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.faultMutex);
    impl.calls[index(op)] = 0;
    impl.throwAt[index(op)] = n;
}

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

unsigned HostProbe::calls(Fault op) const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.faultMutex);
    return impl.calls[index(op)];
}

std::vector<Trace> HostProbe::traces() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return copyTraces(impl.traces);
}

std::vector<Trace> HostProbe::logMessages() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return copyTraces(impl.logMessages);
}

void HostProbe::clearTraces()
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    impl.traces.clear();
    impl.logMessages.clear();
}

size_t HostProbe::attachedThreads() const
{
    detail::HostImpl& impl = host_.impl();
    std::lock_guard<std::mutex> lock(impl.journalMutex);
    return impl.threadArenas.size();
}

ObjectPathData classPath(const std::string& nameSpace, const std::string& className,
                         std::vector<NamedValue> keys)
{
    ObjectPathData path;
    path.nameSpace = nameSpace;
    path.className = className;
    path.keys = std::move(keys);
    return path;
}

}  // namespace cimhost::testing
