// Test hooks of the CIM host: fault injection into broker operations and the record of broker
// traces. Linked only by tests (target cimhost_testing).
#ifndef CIMHOST_TESTING_HOSTTESTING_H
#define CIMHOST_TESTING_HOSTTESTING_H

#include <cimhost/CimHost.h>
#include <cimhost/Journal.h>

#include <chrono>
#include <string>
#include <vector>

namespace cimhost::testing {

// The broker operations that can be made to fail, and the record of one trace (see Journal.h).
using Fault = BrokerOp;
using Trace = TraceRecord;

// How up-calls hand the elements of the enumerations they return.
struct UpCallElements {
    // Every element carries the null-value state flag (CMPI_nullValue) beside its valid reference
    // or instance, as OpenPegasus's broker hands them.
    bool nullValueFlag = false;
    // Each enumeration starts with a null element: no reference or instance, CMPI_nullValue set.
    bool leadingNullElement = false;
};

class HostProbe {
public:
    explicit HostProbe(CimHost& host) : host_(host) {}

    // The nth call of `op` from now on fails (1: the next one); counting restarts here.
    void failNth(Fault op, unsigned n);
    // The nth call of `op` from now on throws std::runtime_error instead of returning, as a broker
    // built in C++ might; counting restarts here (clearFaults ends it).
    void throwNth(Fault op, unsigned n);
    void clearFaults();
    // Up-calls hand their enumerations' elements so from now on (the default: plain elements).
    void handUpCallElements(UpCallElements how);
    // Calls of `op` since the last failNth/clearFaults for it.
    unsigned calls(Fault op) const;

    // Calls of `op` (an up-call or DeliverIndication) wait from now on until release(op), at most
    // the answer limit of the host's ServerBehaviour (then they fail "no answer within N ms: the
    // call is held"); the end of the host lets them fail at once.
    void hold(Fault op);
    void release(Fault op);
    // Waits until `count` calls of `op` wait (held, or kept back by the server model); false when
    // the limit passed first.
    bool awaitWaiting(Fault op, unsigned count, std::chrono::milliseconds limit);

    std::vector<Trace> traces() const;
    std::vector<Trace> logMessages() const;
    void clearTraces();
    size_t attachedThreads() const;
    // Contexts made by prepareAttachThread that the provider still holds (neither released nor
    // detached from).
    size_t preparedContexts() const;
    // What the server model took as a provider's fault, in order: under sfcb, each object a
    // provider's own thread left unreleased when it detached, by its kind ("CMPIEnumeration not
    // released before detachThread").
    std::vector<std::string> providerFaults() const;

    // The function a loaded provider library exports under `name` (a seam the library offers its
    // tests), or null.
    void* providerExport(const std::string& providerName, const std::string& name) const;

private:
    CimHost& host_;
};

// A path of a class in a namespace, with keys.
ObjectPathData classPath(const std::string& nameSpace, const std::string& className, std::vector<NamedValue> keys = {});

} // namespace cimhost::testing

#endif
