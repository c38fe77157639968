// The fabric failover indication: the module's indication state and the steps that activation,
// enabling and disabling run on it.
#ifndef ZARNFAILOVER_ZARNFAILOVERINDICATION_H
#define ZARNFAILOVER_ZARNFAILOVERINDICATION_H

#include <providercommon/Interface.h>

#include <cstdint>
#include <string>

RQ_DECLARE_PROVIDER(ZarnFailoverAdapterProvider)

namespace RQ {

// The logger component of every trace of the library.
extern std::string const ZarnFailoverLogComponent;

namespace ZarnFailoverAdapterComposite {

// The identifier of the one supported indication class, and of every other (not supported).
constexpr std::uint16_t ZarnFailoverIndicationId = 1;
constexpr std::uint16_t UnsupportedIndicationId = 15;

// The identifier of an indication class: 1 for "QvoLMR_ZarnFailoverAdapter" (exactly), 15 for
// any other name. True when supported.
bool getZarnFailoverIndicationId(const char* className, std::uint16_t& id);

// Keeps the broker and the context prepared from an activation's context for the later up-call
// and delivery; a context kept before is given back to the broker once nothing uses it.
void saveIndicationContext(const CMPIBroker* broker, CMPIContext* prepared);
// Gives back the kept context and forgets the pair (the library's cleanup).
void clearIndicationContext();
void subscribeforEvent(std::uint16_t id);
void UnsubscribeforEvent(std::uint16_t id);

// Enables indications and, once a filter was activated, starts the check of the computer system's
// UUID on a thread of the library's own (a check still running is stopped) and returns: after a
// short wait the thread compares the UUID with the cached one, and a changed UUID is delivered as
// one indication and then cached.
void setZarnFailoverEnable();
// Disables indications, stops the check and waits for its thread: nothing is delivered after it.
void disableZarnFailoverIndication();
// Stops the check and waits for its thread (the library's cleanup).
void stopZarnFailoverCheck();

// From now on every disable calls `hook(argument)` once it has cleared the enabled flag and before
// it stops the check (null: nothing). A seam for the library's tests.
void beforeDisableStopsTheCheck(void (*hook)(void*), void* argument);

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

#endif
