// How a provider meets the CMPI interface: its broker handle, the shared stubs, a status with a
// message, the key guard of getInstance, and the declarations that make a provider's factory
// exports and interface tables.
//
// A provider named P declares its broker handle once in a header that its sources share:
//     RQ_DECLARE_PROVIDER(P)          // then RQ::ProviderBroker::P().get() gives the broker
// and, in one source file, defines it and its interface tables, each entry named by its slot
// (Tables.h):
//     RQ_DEFINE_PROVIDER(P)
//     RQ_INSTANCE_MI(P, RQ::Instance::EnumInstanceNames{names}, RQ::Instance::GetInstance{get}, ...)
//     RQ_METHOD_MI(P, RQ::Method::InvokeMethod{invoke})
// Each RQ_*_MI makes the static interface object (function-table and interface version 200, the
// name "instance", "method", "association" or "Indication" followed by P) and the export
// P_Create_<Kind>MI, which stores the broker in P's one handle (the last call wins), leaves
// context and status untouched and returns the object.
#ifndef PROVIDERCOMMON_INTERFACE_H
#define PROVIDERCOMMON_INTERFACE_H

#include <cmpi/CmpiFunctions.h>
#include <qv/export.h>

#include <atomic>
#include <functional>

namespace RQ {

// The broker a provider's factory exports were last called with; null before.
class BrokerHandle {
public:
    constexpr BrokerHandle() : broker_(nullptr) {}
    BrokerHandle(const BrokerHandle&) = delete;
    BrokerHandle& operator=(const BrokerHandle&) = delete;
    const CMPIBroker* get() const { return broker_.load(std::memory_order_acquire); }
    void set(const CMPIBroker* broker) { broker_.store(broker, std::memory_order_release); }

private:
    std::atomic<const CMPIBroker*> broker_;
};

// Function-table and interface version of every interface table.
constexpr int InterfaceVersion = 200;

// The text of the key guard.
extern const char* const KeyMissingText;

// A status with the code and, through the broker, the message; no message without a broker.
CMPIStatus statusWithMessage(const CMPIBroker* broker, CMPIrc code, const char* text);

// True when the request path has at least one key.
bool requestHasKeys(const CMPIObjectPath* path);

// The key guard of getInstance for a request path without keys: the status {1, "At least one key
// should be passed"}, that text as a broker trace at the level given, then (after beforeDone, if
// any) the completion signal. Returns the status for the caller to return.
CMPIStatus rejectKeylessRequest(const CMPIBroker* broker, const char* traceComponent, CMPILevel level,
                                const CMPIResult* result, const std::function<void()>& beforeDone = {});

} // namespace RQ

// Cleanup of every kind of interface table: success, nothing released.
template <typename MI>
CMPIStatus Provider_Cleanup(MI*, const CMPIContext*, CMPIBoolean)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

// Any interface function a provider does not support: {7, no message}.
template <typename MI, typename... Args>
CMPIStatus Provider_NotSupported(MI*, Args...)
{
    return CMPIStatus{CMPI_RC_ERR_NOT_SUPPORTED, nullptr};
}

#define RQ_DECLARE_PROVIDER(P)                                                                                         \
    namespace RQ {                                                                                                     \
    namespace ProviderBroker {                                                                                         \
    ::RQ::BrokerHandle& P();                                                                                           \
    }                                                                                                                  \
    }

#define RQ_DEFINE_PROVIDER(P)                                                                                          \
    RQ_DECLARE_PROVIDER(P)                                                                                             \
    ::RQ::BrokerHandle& RQ::ProviderBroker::P()                                                                        \
    {                                                                                                                  \
        static ::RQ::BrokerHandle handle;                                                                              \
        return handle;                                                                                                 \
    }

#include <providercommon/Tables.h>

#endif
