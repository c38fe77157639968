#include "ZarnFailoverIndication.h"

#include "ZarnFailoverCache.h"
#include "ZarnFailoverInstance.h"
#include "ZarnFailoverThread.h"

#include <providercommon/ClassName.h>
#include <providercommon/Road.h>
#include <providercommon/Trace.h>
#include <rqcommon/Mutex.h>
#include <cmpizarnfailover/Classes.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>

namespace RQ {

std::string const ZarnFailoverLogComponent = "Corvane.ZarnFailoverAdapterProvider";

namespace ZarnFailoverAdapterComposite {

namespace {

using ComputerSystem = Classes::QvoRQ_ComputerSystem;
using Indication = Classes::QvoLMR_ZarnFailoverAdapter;

constexpr char kFile[] = "ZarnFailoverIndication";
constexpr char kComputerSystemNamespace[] = "root/qvose";
constexpr char kElementType[] = "Computer";
constexpr char kEventText[] = "ZarnFailover Occured";
constexpr char kBrokerTraceComponent[] = "ZarnFailoverAdapterProvider";

// The fixed log lines of each step.
struct IdLines : TraceLines {
    int className;
    int id;
};
constexpr IdLines kIdLines{{40, 0}, 46, 52};
constexpr TraceLines kSaveLines{60, 0};
constexpr TraceLines kSubscribeLines{75, 0};
constexpr TraceLines kUnsubscribeLines{90, 0};
struct EnableLines : TraceLines {
    int enabled;
    int notStarted;
};
constexpr EnableLines kEnableLines{{110, 170}, 114, 117};
struct CheckThreadLines : TraceLines {
    int upCallDone;
    int upCallFailed;
    int uuidNull;
    int uuid;
    int failed;
};
constexpr CheckThreadLines kCheckThreadLines{{120, 160}, 131, 135, 139, 142, 158};
constexpr TraceLines kDisableLines{180, 186};
struct CheckLines : TraceLines {
    int cached;
    int noFile;
    int firstUuid;
    int matches;
    int beingSent;
    int sending;
    int newUuid;
    int writeFailed;
};
constexpr CheckLines kCheckLines{{200, 248}, 211, 218, 219, 226, 230, 236, 237, 244};
struct ProcessLines : TraceLines {
    int delivering;
    int delivered;
    int cacheFailed;
};
constexpr ProcessLines kProcessLines{{260, 300}, 277, 287, 295};

constexpr char kWriteFailedText[] = "Could not write the UUID cache: ";

// The check waits this long after enableIndications before its up-call, so that the CIM server has
// finished enabling and matches what is delivered against the subscription. An up-call that fails
// (the server is not serving yet) is tried again after each of the waits below, then given up.
constexpr std::chrono::milliseconds kSettle{200};
constexpr std::chrono::milliseconds kRetryWaits[] = {std::chrono::seconds(1), std::chrono::seconds(2),
                                                     std::chrono::seconds(4), std::chrono::seconds(8),
                                                     std::chrono::seconds(16)};
constexpr int kAttempts = static_cast<int>(sizeof kRetryWaits / sizeof kRetryWaits[0]) + 1;

// Called by a disable between clearing the enabled flag and stopping the check; a seam for the
// library's tests.
std::atomic<void (*)(void*)> gBeforeStop{nullptr};
std::atomic<void*> gBeforeStopArgument{nullptr};

// Set when the library's globals go away: a context still kept then belongs to a CIM server
// that is unloading the library, and is not handed back.
std::atomic<bool> gUnloading{false};

// A context the broker prepared for this library (prepareAttachThread), given back when the last
// user lets go of it.
struct PreparedContext {
    PreparedContext(const CMPIBroker* b, CMPIContext* c) : broker(b), context(c) {}
    ~PreparedContext()
    {
        if (!gUnloading.load() && isUsable(context)) {
            context->ft->release(context);
        }
    }
    PreparedContext(const PreparedContext&) = delete;
    PreparedContext& operator=(const PreparedContext&) = delete;

    const CMPIBroker* broker;
    CMPIContext* context;
};
using SavedPair = std::shared_ptr<const PreparedContext>;

// The indication state shared by every call of the library. The lock is never held across a
// call into the broker that reaches other providers or the indication's receivers.
struct IndicationState {
    ~IndicationState()
    {
        // A CIM server stops the check through the cleanup before it unloads the library; this is
        // for one that does not.
        check.stop();
        gUnloading.store(true);
    }

    CheckThread check; // the UUID check after an enable; not guarded by `mutex`
    Mutex mutex;
    SavedPair saved; // the broker and context of the last activation; set: "contextSaved"
    bool enabled = false;
    std::uint32_t subscriptionCount = 0;
    std::set<std::string> beingSent; // UUIDs whose indication is on its way
};

IndicationState& state()
{
    static IndicationState indicationState;
    return indicationState;
}

void traceValue(const TraceScope& trace, int line, const char* name, const std::string& value)
{
    traceVariable(trace.component(), trace.function(), trace.file(), line, name, value);
}

void traceNumber(const TraceScope& trace, int line, const char* name, int value)
{
    traceVariable(trace.component(), trace.function(), trace.file(), line, name, value);
}

// The UUID of the managed computer system, read through the broker with the check's context: the
// last instance of QvoRQ_ComputerSystem that has one decides. Empty when no instance has a UUID.
// The status of the up-call; a failure leaves the UUID as it was.
CMPIStatus readComputerSystemUUID(const InnerTrace& trace, const CMPIBroker* broker, const CMPIContext* context,
                                  std::string& uuid, std::string& elementType)
{
    CMPIStatus status{CMPI_RC_OK, nullptr};
    BrokerObject<CMPIObjectPath> path(
        broker->eft->newObjectPath(broker, kComputerSystemNamespace, ComputerSystem::ClassName, &status));
    if (!isUsable(path.get())) {
        return status;
    }
    // The elements belong to the enumeration: released with it, not one by one.
    BrokerObject<CMPIEnumeration> enumeration(
        broker->bft->enumerateInstances(broker, context, path.get(), nullptr, &status));
    CMPIEnumeration* const systems = enumeration.get();
    if (status.rc != CMPI_RC_OK || !isUsable(systems)) {
        return status;
    }
    trace.message(kCheckThreadLines.upCallDone, "CB call to CLASS_QVORQ_COMPUTERSYSTEM Success");
    while (systems->ft->hasNext(systems, nullptr)) {
        const CMPIData item = systems->ft->getNext(systems, nullptr);
        if (item.type != CMPI_instance || !isUsable(item.value.inst)) {
            continue;
        }
        CMPIStatus read{CMPI_RC_OK, nullptr};
        const CMPIData value = item.value.inst->ft->getProperty(item.value.inst, ComputerSystem::UUID.name, &read);
        if (read.rc == CMPI_RC_OK && value.type == CMPI_string && (value.state & CMPI_nullValue) == 0 &&
            isUsable(value.value.string)) {
            uuid = textOf(value.value.string);
        } else {
            trace.message(kCheckThreadLines.uuidNull, "Value of UUID is NULL");
        }
        traceValue(trace, kCheckThreadLines.uuid, "uuid", uuid);
        elementType = kElementType;
    }
    return status;
}

// True when an indication is due for the UUID and this thread claimed it: the cache holds another
// one and no thread of any process is sending it. The read, the comparison and the claim are one
// step under the cache's lock, which is taken outside the module lock (it waits for other
// processes); the cache is written here only when it was empty or unreadable (then nothing is due).
bool checkUUIDAlert(std::string uuid, DeliveryClaim& claim)
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::checkUUIDAlert", kCheckLines);
    if (uuid.empty()) {
        trace.leaveUntraced();
        return false;
    }
    UUIDCache cache;
    std::string cached;
    if (cache.read(cached)) {
        traceValue(trace, kCheckLines.cached, "currUUID", cached);
    }
    if (cached.empty()) {
        trace.message(kCheckLines.noFile, "Empty or no File.");
        traceValue(trace, kCheckLines.firstUuid, "newUUID", uuid);
        std::string failure;
        if (!cache.write(uuid, failure)) {
            trace.message(kCheckLines.writeFailed, kWriteFailedText + failure, TraceLevelFailure);
        }
        return false;
    }
    if (cached == uuid) {
        trace.message(kCheckLines.matches, "UUID matches. Not sending Alert");
        return false;
    }
    bool claimed = claim.take();
    if (claimed) {
        IndicationState& s = state();
        MutexLock lock(s.mutex);
        claimed = s.beingSent.insert(uuid).second;
    }
    if (!claimed) {
        claim.release();
        trace.message(kCheckLines.beingSent, "UUID alert is being sent. Not sending Alert");
        return false;
    }
    trace.message(kCheckLines.sending, "Sending Alert and Caching new UUID");
    traceValue(trace, kCheckLines.newUuid, "newUUID", uuid);
    return true;
}

// Whether the check goes on: it was not stopped and indications are still enabled. A disable
// clears the flag before it stops the check, so a check that finds it cleared sends nothing even
// before the stop reaches it.
bool goesOn(const CheckRun& run)
{
    if (run.stopped()) {
        return false;
    }
    IndicationState& s = state();
    MutexLock lock(s.mutex);
    return s.enabled;
}

// Delivers the indication of the UUID from the check's thread, attached to the broker with
// `context`, unless the check was stopped or indications disabled. True when the broker took it.
bool processZarnFailoverIndication(const CheckRun& run, const CMPIBroker* broker, const CMPIContext* context,
                                   std::string uuid, std::string elementType)
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::processZarnFailoverIndication",
                     kProcessLines);
    if (!goesOn(run)) {
        return false;
    }
    bool delivered = false;
    BrokerObject<CMPIInstance> indication(
        createZarnFailoverAdapterIndicationInstance(broker, Indication::ClassName, elementType, kEventText, uuid));
    if (isUsable(indication.get()) && goesOn(run)) {
        trace.message(kProcessLines.delivering, "processZarnFailoverIndication : Calling CB Deliver Indication ");
        if (broker->bft->deliverIndication(broker, context, IndicationNamespace, indication.get()).rc == CMPI_RC_OK) {
            // A CIM server drops an indication once a disable has begun and still answers OK: one
            // whose delivery crossed a disable (or a stop) counts as not delivered and stays due
            // for the next enable, which may send it a second time but never loses it.
            delivered = goesOn(run);
        } else {
            brokerTrace(broker, CMPI_LEV_INFO, kBrokerTraceComponent, "Could not send the Indication");
        }
        trace.message(kProcessLines.delivered, "processZarnFailoverIndication : CB Deliver Indication done");
    }
    return delivered;
}

// After a delivery: a delivered UUID is cached (so it is not sent again), one that was not stays
// due for the next enable. The claim is let go once the cache holds the delivered UUID.
void settleUUIDAlert(const std::string& uuid, bool delivered, DeliveryClaim& claim)
{
    {
        IndicationState& s = state();
        MutexLock lock(s.mutex);
        s.beingSent.erase(uuid);
    }
    std::string failure;
    bool written = true;
    if (delivered) {
        UUIDCache cache;
        written = cache.write(uuid, failure);
    }
    claim.release();
    if (!written) {
        traceMessage(ZarnFailoverLogComponent, "RQ::ZarnFailoverAdapterComposite::processZarnFailoverIndication", kFile,
                     kProcessLines.cacheFailed, kWriteFailedText + failure, TraceLevelFailure);
    }
}

// The computer system's UUID, read by an up-call; an up-call that fails is logged with its status
// and tried again after a wait, until it succeeds, the attempts are spent or the check is stopped.
// False when the check is to end here.
bool readWithRetries(const InnerTrace& trace, CheckRun& run, const CMPIBroker* broker, const CMPIContext* context,
                     std::string& uuid, std::string& elementType)
{
    for (int attempt = 1;; ++attempt) {
        const CMPIStatus status = readComputerSystemUUID(trace, broker, context, uuid, elementType);
        if (status.rc == CMPI_RC_OK) {
            return goesOn(run);
        }
        std::string text =
            "CB call to CLASS_QVORQ_COMPUTERSYSTEM failed with status " + std::to_string(static_cast<int>(status.rc));
        if (isUsable(status.msg)) {
            text += " (" + textOf(status.msg) + ")";
        }
        text += ", attempt " + std::to_string(attempt) + " of " + std::to_string(kAttempts);
        trace.message(kCheckThreadLines.upCallFailed, text, TraceLevelFailure);
        if (attempt == kAttempts || !run.pause(kRetryWaits[attempt - 1])) {
            return false;
        }
    }
}

// The check of one enable, on a thread of the library's own attached to the broker with a context
// prepared by the enable: after a short wait it reads the computer system's UUID, compares it with
// the cached one and delivers a change as one indication. Stopped, it ends at its next step and
// delivers nothing.
void checkZarnFailover(CheckRun& run, const CMPIBroker* broker, CMPIContext* context)
{
    if (broker->bft->attachThread(broker, context).rc != CMPI_RC_OK) {
        context->ft->release(context);
        return;
    }
    {
        InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::checkZarnFailover",
                         kCheckThreadLines);
        try {
            std::string uuid;
            std::string elementType;
            if (run.pause(kSettle) && readWithRetries(trace, run, broker, context, uuid, elementType)) {
                DeliveryClaim claim;
                if (checkUUIDAlert(uuid, claim)) {
                    // The claim is settled however the delivery ends: an exception leaves the UUID
                    // due for the next enable instead of claimed for good.
                    struct Settle {
                        const std::string& uuid;
                        DeliveryClaim& claim;
                        bool delivered = false;
                        ~Settle()
                        {
                            try {
                                settleUUIDAlert(uuid, delivered, claim);
                            } catch (const std::exception&) {
                                // The module's mark is cleared first thing; the claim goes with `claim`.
                            }
                        }
                    } settle{uuid, claim};
                    settle.delivered = processZarnFailoverIndication(run, broker, context, uuid, elementType);
                }
            }
        } catch (const std::exception& e) {
            trace.message(kCheckThreadLines.failed, std::string("ZarnFailover step failed: ") + e.what(),
                          TraceLevelFailure);
        } catch (...) {
            // Nothing may leave the thread's function.
            trace.message(kCheckThreadLines.failed, "ZarnFailover step failed: unknown exception", TraceLevelFailure);
        }
    }
    // Detached last: once it is, the CIM server may take the check as ended.
    broker->bft->detachThread(broker, context);
}

} // namespace

bool getZarnFailoverIndicationId(const char* className, std::uint16_t& id)
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::getZarnFailoverIndicationId",
                     kIdLines);
    trace.leaveUntraced();
    std::string const name = className != nullptr ? className : "";
    id = sameClassName(name, Indication::ClassName) ? ZarnFailoverIndicationId : UnsupportedIndicationId;
    traceValue(trace, kIdLines.className, "classname", name);
    traceNumber(trace, kIdLines.id, "indicationClassId", id);
    return id != UnsupportedIndicationId;
}

void saveIndicationContext(const CMPIBroker* broker, CMPIContext* prepared)
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::saveIndicationContext",
                     kSaveLines);
    trace.leaveUntraced();
    SavedPair replaced = std::make_shared<const PreparedContext>(broker, prepared);
    IndicationState& s = state();
    MutexLock lock(s.mutex);
    s.saved.swap(replaced);
    // The earlier context goes back to the broker with `replaced`, after the lock.
}

void clearIndicationContext()
{
    SavedPair forgotten;
    IndicationState& s = state();
    MutexLock lock(s.mutex);
    s.saved.swap(forgotten);
}

void subscribeforEvent(std::uint16_t id)
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::subscribeforEvent",
                     kSubscribeLines);
    trace.leaveUntraced();
    IndicationState& s = state();
    MutexLock lock(s.mutex);
    if (id == ZarnFailoverIndicationId) {
        ++s.subscriptionCount;
    }
}

void UnsubscribeforEvent(std::uint16_t id)
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::UnsubscribeforEvent",
                     kUnsubscribeLines);
    trace.leaveUntraced();
    IndicationState& s = state();
    MutexLock lock(s.mutex);
    if (id == ZarnFailoverIndicationId && s.subscriptionCount > 0) {
        --s.subscriptionCount;
    }
}

void setZarnFailoverEnable()
{
    InnerTrace trace(ZarnFailoverLogComponent, kFile, "RQ::ZarnFailoverAdapterComposite::setZarnFailoverEnable",
                     kEnableLines);
    IndicationState& s = state();
    SavedPair saved;
    {
        MutexLock lock(s.mutex);
        s.enabled = true;
        saved = s.saved;
    }
    traceNumber(trace, kEnableLines.enabled, "_enabledZarnFailover", 1);
    if (!saved) {
        return;
    }
    // The check runs once this call has returned: a CIM server answers no up-call, or drops what
    // is delivered, until it has finished enabling.
    const CMPIBroker* broker = saved->broker;
    CMPIContext* context = broker->bft->prepareAttachThread(broker, saved->context);
    if (!isUsable(context)) {
        return;
    }
    try {
        s.check.start([broker, context](CheckRun& run) { checkZarnFailover(run, broker, context); });
    } catch (const std::exception& e) {
        context->ft->release(context);
        trace.message(kEnableLines.notStarted, std::string("The UUID check could not be started: ") + e.what(),
                      TraceLevelFailure);
    }
}

void disableZarnFailoverIndication()
{
    {
        InnerTrace trace(ZarnFailoverLogComponent, kFile,
                         "RQ::ZarnFailoverAdapterComposite::disableZarnFailoverIndication", kDisableLines);
        IndicationState& s = state();
        MutexLock lock(s.mutex);
        s.enabled = false;
    }
    if (void (*hook)(void*) = gBeforeStop.load()) {
        hook(gBeforeStopArgument.load());
    }
    stopZarnFailoverCheck();
}

void beforeDisableStopsTheCheck(void (*hook)(void*), void* argument)
{
    gBeforeStopArgument.store(argument);
    gBeforeStop.store(hook);
}

void stopZarnFailoverCheck()
{
    state().check.stop();
}

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ
