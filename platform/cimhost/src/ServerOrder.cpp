// The order a CIM server keeps between enabling indications, the broker's up-calls and deliveries,
// after the server the host behaves as; and the holds the test hooks put on broker calls.
#include "HostImpl.h"

#include <algorithm>

namespace cimhost {

// Each enumerator returns from the switch; the final return only covers a value outside the four
// enumerators, which then reads as "plain".
std::string serverModelName(ServerModel model)
{
    switch (model) {
    case ServerModel::Plain: return "plain";
    case ServerModel::Pegasus: return "pegasus";
    case ServerModel::PegasusInProcess: return "pegasus-inprocess";
    case ServerModel::Sfcb: return "sfcb";
    }
    return "plain";
}

std::optional<ServerModel> serverModelNamed(const std::string& name)
{
    // Tries the four models in turn and compares names exactly and case-sensitively, so "sfcb"
    // finds ServerModel::Sfcb but "Sfcb" gives nullopt.
    for (ServerModel model :
         {ServerModel::Plain, ServerModel::Pegasus, ServerModel::PegasusInProcess, ServerModel::Sfcb}) {
        if (serverModelName(model) == name) {
            return model;
        }
    }
    return std::nullopt;
}

namespace detail {

namespace {

// A per-thread flag that only EnablingScope sets; threadContextPrepared reads it to tell whether a
// context is being prepared on a thread that is enabling indications.
bool& enablingThread()
{
    thread_local bool enabling = false;
    return enabling;
}

// These five operations are the broker up-calls that the Pegasus model keeps back while an enable
// runs; every other operation returns false.
bool isUpCall(BrokerOp op)
{
    switch (op) {
    case BrokerOp::EnumerateInstances:
    case BrokerOp::EnumerateInstanceNames:
    case BrokerOp::GetInstance:
    case BrokerOp::InvokeMethod:
    case BrokerOp::Associators: return true;
    default: return false;
    }
}

} // namespace

EnablingScope::EnablingScope()
{
    enablingThread() = true;
}

// Scopes do not count: the destructor sets the flag to false whatever it held before the scope
// began.
EnablingScope::~EnablingScope()
{
    enablingThread() = false;
}

// Returns nullopt when the call may go on, or the text of its failure; the Pegasus model holds
// up-calls and the Sfcb model holds deliveries while enabling > 0, and a hold from the test hooks
// applies under any model.
std::optional<std::string> HostImpl::awaitTurn(BrokerOp op)
{
    const size_t i = static_cast<size_t>(op);
    std::unique_lock<std::mutex> lock(orderMutex);
    const ServerModel model = behaviour.model;
    const bool waitsForEnable = (model == ServerModel::Pegasus && isUpCall(op)) ||
                                (model == ServerModel::Sfcb && op == BrokerOp::DeliverIndication);
    // Re-evaluated under orderMutex on each wake-up, so a release or an endEnable that clears both
    // conditions lets the call through.
    auto heldBack = [&] { return held[i] || (waitsForEnable && enabling > 0); };
    if (!heldBack()) {
        return std::nullopt;
    }
    const std::chrono::milliseconds answerLimit = behaviour.answerLimit;
    // The count is raised and the condition notified before waiting, so a thread waiting on
    // orderChanged for a number of waiting calls sees this one.
    ++waiting[i];
    orderChanged.notify_all();
    // wait_for with a predicate returns the predicate's value when the limit runs out;
    // shuttingDown is tested first below so that the end of the host wins even if the call was
    // also released.
    const bool answered = orderChanged.wait_for(lock, answerLimit, [&] { return shuttingDown || !heldBack(); });
    --waiting[i];
    if (shuttingDown) {
        return std::string("the CIM server is shutting down");
    }
    if (answered) {
        return std::nullopt;
    }
    std::string const limit = "no answer within " + std::to_string(answerLimit.count()) + " ms: ";
    // A held call names the hold even when an enable is also running; with a 500 ms limit the text
    // reads "no answer within 500 ms: the call is held".
    if (held[i]) {
        return limit + "the call is held";
    }
    return limit + (op == BrokerOp::DeliverIndication ? "enableIndications holds the lock the delivery needs"
                                                      : "the CIM server is enabling indications");
}

void HostImpl::beginEnable()
{
    std::lock_guard<std::mutex> lock(orderMutex);
    ++enabling;
}

// Must follow a beginEnable; the class is added only when enabling succeeded and no name equal to
// it ignoring case is listed yet, and the notify wakes calls kept back while enabling was above
// zero.
void HostImpl::endEnable(const std::string& className, bool enabled)
{
    std::lock_guard<std::mutex> lock(orderMutex);
    --enabling;
    if (enabled && std::none_of(enabledClasses.begin(), enabledClasses.end(),
                                [&](const std::string& c) { return namesEqual(c, className); })) {
        enabledClasses.push_back(className);
    }
    orderChanged.notify_all();
}

void HostImpl::beginDisable(const std::string& className)
{
    std::lock_guard<std::mutex> lock(orderMutex);
    // Removes every entry equal to className ignoring case, not just the first.
    enabledClasses.erase(std::remove_if(enabledClasses.begin(), enabledClasses.end(),
                                        [&](const std::string& c) { return namesEqual(c, className); }),
                         enabledClasses.end());
    orderChanged.notify_all();
}

// The Plain model treats every class as subscribed; otherwise a class counts when it equals an
// enabled class or classes.isA says it derives from one, so enabling a parent class also covers
// its subclasses.
bool HostImpl::subscribed(const std::string& indicationClass) const
{
    std::lock_guard<std::mutex> lock(orderMutex);
    if (behaviour.model == ServerModel::Plain) {
        return true;
    }
    return std::any_of(enabledClasses.begin(), enabledClasses.end(), [&](const std::string& c) {
        return namesEqual(c, indicationClass) || classes.isA(indicationClass, c);
    });
}

// Only contexts prepared on a thread inside an EnablingScope are tracked; awaitEnableThreads then
// waits until each of them is given back.
void HostImpl::threadContextPrepared(const CMPIContext* context)
{
    if (!enablingThread()) {
        return;
    }
    std::lock_guard<std::mutex> lock(orderMutex);
    enableThreadContexts.insert(context);
}

void HostImpl::threadContextGivenBack(const CMPIContext* context)
{
    std::lock_guard<std::mutex> lock(orderMutex);
    // Notifies only when a tracked context was removed, so untracked contexts wake nobody.
    if (enableThreadContexts.erase(context) != 0) {
        orderChanged.notify_all();
    }
}

bool HostImpl::awaitEnableThreads(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(orderMutex);
    // Returns true at once when no contexts are tracked, and false when the limit passes with some
    // still held.
    return orderChanged.wait_for(lock, limit, [this] { return enableThreadContexts.empty(); });
}

void HostImpl::threadDetached(const Arena& arena)
{
    {
        // The model is read under orderMutex, which is released before journalMutex is taken, so
        // this method never holds both mutexes at once.
        std::lock_guard<std::mutex> lock(orderMutex);
        if (behaviour.model != ServerModel::Sfcb) {
            return;
        }
    }
    std::vector<std::string> faults;
    // Under Sfcb, each object the arena still counts as unreleased becomes one fault text, kept in
    // the order unreleased() gives.
    for (const void* object : arena.unreleased()) {
        faults.push_back(objectTypeName(object) + " not released before detachThread");
    }
    std::lock_guard<std::mutex> lock(journalMutex);
    providerFaults.insert(providerFaults.end(), faults.begin(), faults.end());
}

void HostImpl::shutDown()
{
    std::lock_guard<std::mutex> lock(orderMutex);
    // Wakes every call waiting in awaitTurn, which then fails with the shutting-down text; a call
    // that is not held back still returns nullopt before the flag is looked at.
    shuttingDown = true;
    orderChanged.notify_all();
}

} // namespace detail

} // namespace cimhost
