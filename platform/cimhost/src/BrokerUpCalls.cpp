// The broker's up-calls (bft): requests to other providers or fixtures, thread attachment and
// indication delivery.
#include "HostImpl.h"

#include <memory>
#include <mutex>
#include <thread>

namespace cimhost::detail {

namespace {

// Counted per thread, so up-calls running at the same time on different threads each keep their
// own nesting depth.
thread_local int tUpCallDepth = 0;
// The count is raised before it is checked. With a limit of 16, the seventeenth nested up-call on
// one thread is the first one refused.
constexpr int kMaxUpCallDepth = 16;

// Property list of an up-call as the host keeps it.
PropertyList propertyList(const char** properties)
{
    // A null array becomes nullopt, while an array whose first entry is null becomes an empty
    // list, so the two stay apart. The array is read up to its terminating null pointer.
    if (properties == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const char** p = properties; *p != nullptr; ++p) {
        names.emplace_back(*p);
    }
    return names;
}

// Guards against providers that call themselves without end.
class UpCall {
public:
    // Each guard raises the count for as long as it lives. The destructor lowers it again on every
    // return path, including the early returns in the callers of upCallPath.
    UpCall() { ++tUpCallDepth; }
    ~UpCall() { --tUpCallDepth; }
    UpCall(const UpCall&) = delete;
    UpCall& operator=(const UpCall&) = delete;
    // Example: a provider's first up-call sets the count to 1. In a chain of 17 nested up-calls
    // the innermost sees 17 > 16 and fails.
    bool tooDeep() const { return tUpCallDepth > kMaxUpCallDepth; }
};

// Common start of an up-call: the fault hook, the path and the depth guard. Returns the path or
// null after setting the status.
const ObjectPathData* upCallPath(HostImpl& host, BrokerOp op, const CMPIObjectPath* cop, const UpCall& guard,
                                 CMPIStatus* rc)
{
    // The checks run in a fixed order. An injected failure returns before awaitTurn is called, and
    // the depth check comes last, after the path is known to be valid. The returned pointer refers
    // to data held by cop.
    Arena& arena = currentArena(host);
    if (host.shouldFail(op)) {
        setStatus(rc, arena, CMPI_RC_ERR_FAILED, kInjectedFailure);
        return nullptr;
    }
    // A message from awaitTurn means the op does not go on; the text becomes the error status.
    if (std::optional<std::string> unanswered = host.awaitTurn(op)) {
        setStatus(rc, arena, CMPI_RC_ERR_FAILED, *unanswered);
        return nullptr;
    }
    const ObjectPathData* path = objectPathData(cop);
    if (path == nullptr) {
        setStatus(rc, arena, CMPI_RC_ERR_INVALID_PARAMETER, "no object path");
        return nullptr;
    }
    if (guard.tooDeep()) {
        setStatus(rc, arena, CMPI_RC_ERR_FAILED, "up-calls nested too deeply");
        return nullptr;
    }
    return path;
}

// Turns a host response into a CMPI enumeration in the current arena. A failed response only sets
// the status; names selects object paths, otherwise the instances are listed.
CMPIEnumeration* enumerationOf(HostImpl& host, const Response& r, bool names, CMPIStatus* rc)
{
    Arena& arena = currentArena(host);
    if (!r.ok()) {
        setStatus(rc, arena, r.rc, r.message);
        return nullptr;
    }
    std::vector<Value> items;
    // When set, a null element of the enumeration's element type comes before the real ones. For
    // example, two names give an enumeration of three elements.
    if (host.leadingNullElement) {
        items.push_back(Value::null(names ? CMPI_ref : CMPI_instance));
    }
    if (names) {
        for (const ObjectPathData& p : r.names) {
            items.push_back(Value::ofRef(p));
        }
    } else {
        for (const InstanceData& i : r.instances) {
            items.push_back(Value::ofInstance(i));
        }
    }
    setStatus(rc, CMPI_RC_OK);
    // handedOut registers the new enumeration with the arena that made it; flagUpCallElements is
    // passed on to the enumeration object as it stands.
    return handedOut(arena, newEnumerationObject(arena, std::move(items), host.flagUpCallElements));
}

// Missing context data gives a context with no entries rather than an error.
CMPIContext* bPrepareAttachThread(const CMPIBroker* mb, const CMPIContext* ctx)
{
    HostImpl& host = hostOf(mb);
    const std::vector<NamedValue>* entries = contextData(ctx);
    // The new thread's context lives as long as the host; it counts as prepared until the provider
    // releases it or a thread detaches from it.
    CMPIContext* prepared = newContextObject(host.hostArena, entries != nullptr ? *entries : std::vector<NamedValue>{});
    // The host is told before the prepared set is updated, and outside journalMutex.
    host.threadContextPrepared(prepared);
    // preparedContexts is shared with bDetachThread, which erases from it under the same mutex.
    std::lock_guard<std::mutex> lock(host.journalMutex);
    host.preparedContexts.insert(prepared);
    return prepared;
}

// The context is checked before the fault hook, so an invalid context gives
// CMPI_RC_ERR_INVALID_PARAMETER even when an injected failure is pending.
CMPIStatus bAttachThread(const CMPIBroker* mb, const CMPIContext* ctx)
{
    HostImpl& host = hostOf(mb);
    if (contextData(ctx) == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    if (host.shouldFail(BrokerOp::AttachThread)) {
        return errorStatus(currentArena(host), CMPI_RC_ERR_FAILED, kInjectedFailure);
    }
    std::lock_guard<std::mutex> lock(host.journalMutex);
    // There is one arena per thread id: a second attach on the same thread reuses the arena made
    // by the first.
    auto& slot = host.threadArenas[std::this_thread::get_id()];
    if (!slot) {
        slot = std::make_unique<Arena>(host, true);
    }
    // From here on, up-calls on this thread allocate into the thread's own arena.
    setThreadArena(slot.get());
    return okStatus();
}

// Detaching a thread that never attached still forgets the context and tells the host it was given
// back, but returns CMPI_RC_ERR_FAILED.
CMPIStatus bDetachThread(const CMPIBroker* mb, const CMPIContext* ctx)
{
    HostImpl& host = hostOf(mb);
    std::unique_ptr<Arena> finished;
    bool attached = false;
    {
        std::lock_guard<std::mutex> lock(host.journalMutex);
        host.preparedContexts.erase(ctx);
        const auto it = host.threadArenas.find(std::this_thread::get_id());
        if (it != host.threadArenas.end()) {
            // The arena is moved out under the lock and handled after the lock is released, so
            // threadDetached and the arena's destructor run without journalMutex held.
            finished = std::move(it->second);
            host.threadArenas.erase(it);
            attached = true;
        }
    }
    // The thread arena is cleared only if it is the one being destroyed, so no pointer to a
    // destroyed arena stays current on this thread.
    if (attached && threadArena() == finished.get()) {
        setThreadArena(nullptr);
    }
    if (finished) {
        host.threadDetached(*finished);
    }
    finished.reset();
    // Told last: whoever waits for the thread's end finds it detached.
    host.threadContextGivenBack(ctx);
    return attached ? okStatus() : cmpiStatusCode(CMPI_RC_ERR_FAILED);
}

// Checks run in this order: injected failure, then a valid instance, then the turn. The context
// argument is not used.
CMPIStatus bDeliverIndication(const CMPIBroker* mb, const CMPIContext* ctx, const char* ns, const CMPIInstance* ind)
{
    (void)ctx;
    HostImpl& host = hostOf(mb);
    if (host.shouldFail(BrokerOp::DeliverIndication)) {
        return errorStatus(currentArena(host), CMPI_RC_ERR_FAILED, kInjectedFailure);
    }
    const InstanceData* data = instanceData(ind);
    if (data == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    if (std::optional<std::string> unanswered = host.awaitTurn(BrokerOp::DeliverIndication)) {
        return errorStatus(currentArena(host), CMPI_RC_ERR_FAILED, *unanswered);
    }
    // A null namespace is stored as an empty string, and the recorded path is recomputed by the
    // host from the instance data.
    IndicationRecord record{ns != nullptr ? ns : "", *data};
    record.instance.path = host.pathOfInstance(*data);
    // As a CIM server, an indication that no enabled subscription matches is dropped, and the
    // delivery still succeeds.
    const bool subscribed = host.subscribed(data->path.className);
    // Whether the class is subscribed is decided before journalMutex is taken; the record then
    // goes to exactly one of the two journals.
    std::lock_guard<std::mutex> lock(host.journalMutex);
    (subscribed ? host.indications : host.droppedIndications).push_back(std::move(record));
    return okStatus();
}

// As in each guarded up-call here, the guard is declared before upCallPath, so the depth it checks
// includes this call and is lowered again whatever the outcome.
CMPIEnumeration* bEnumInstanceNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, BrokerOp::EnumerateInstanceNames, op, guard, rc);
    if (path == nullptr) {
        return nullptr;
    }
    return enumerationOf(host, host.enumerateInstanceNames(*path), true, rc);
}

CMPIEnumeration* bEnumInstances(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                                const char** properties, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, BrokerOp::EnumerateInstances, op, guard, rc);
    if (path == nullptr) {
        return nullptr;
    }
    return enumerationOf(host, host.enumerateInstances(*path, propertyList(properties)), false, rc);
}

CMPIInstance* bGetInstance(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op, const char** properties,
                           CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, BrokerOp::GetInstance, op, guard, rc);
    if (path == nullptr) {
        return nullptr;
    }
    Arena& arena = currentArena(host);
    // On success the first instance of the response is returned as a new instance object handed
    // out in the current arena.
    const Response r = host.answerGetInstance(*path, propertyList(properties));
    if (!r.ok()) {
        setStatus(rc, arena, r.rc, r.message);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return handedOut(arena, newInstanceObject(arena, r.instances.front()));
}

// The create, modify, delete, query and property up-calls are not served. Each sets or returns
// CMPI_RC_ERR_NOT_SUPPORTED without looking at its arguments.
CMPIObjectPath* bCreateInstance(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const CMPIInstance*,
                                CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

CMPIStatus bModifyInstance(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const CMPIInstance*,
                           const char**)
{
    return cmpiStatusCode(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIStatus bDeleteInstance(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*)
{
    return cmpiStatusCode(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIEnumeration* bExecQuery(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const char*, const char*,
                            CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

// All four association up-calls share this path, and the fault hook and the turn are keyed to
// BrokerOp::Associators whichever op is asked for. Null filter strings become empty strings.
CMPIEnumeration* associationUpCall(const CMPIBroker* mb, HostImpl::AssocOp op, const CMPIObjectPath* cop,
                                   const char* assocClass, const char* resultClass, const char* role,
                                   const char* resultRole, const char** properties, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, BrokerOp::Associators, cop, guard, rc);
    if (path == nullptr) {
        return nullptr;
    }
    auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    const Response r = host.association(op, *path, text(assocClass), text(resultClass), text(role), text(resultRole),
                                        propertyList(properties));
    // The two Names operations yield object paths; the others yield instances.
    const bool names = op == HostImpl::AssocOp::AssociatorNames || op == HostImpl::AssocOp::ReferenceNames;
    return enumerationOf(host, r, names, rc);
}

CMPIEnumeration* bAssociators(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                              const char* assocClass, const char* resultClass, const char* role, const char* resultRole,
                              const char** properties, CMPIStatus* rc)
{
    return associationUpCall(mb, HostImpl::AssocOp::Associators, op, assocClass, resultClass, role, resultRole,
                             properties, rc);
}

CMPIEnumeration* bAssociatorNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                                  const char* assocClass, const char* resultClass, const char* role,
                                  const char* resultRole, CMPIStatus* rc)
{
    return associationUpCall(mb, HostImpl::AssocOp::AssociatorNames, op, assocClass, resultClass, role, resultRole,
                             nullptr, rc);
}

CMPIEnumeration* bReferences(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                             const char* resultClass, const char* role, const char** properties, CMPIStatus* rc)
{
    // For references, the result class goes in the association-class slot and the result-class and
    // result-role slots stay empty, the same mapping CimHost::references uses.
    return associationUpCall(mb, HostImpl::AssocOp::References, op, resultClass, nullptr, role, nullptr, properties,
                             rc);
}

CMPIEnumeration* bReferenceNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                                 const char* resultClass, const char* role, CMPIStatus* rc)
{
    return associationUpCall(mb, HostImpl::AssocOp::ReferenceNames, op, resultClass, nullptr, role, nullptr, nullptr,
                             rc);
}

CMPIData bInvokeMethod(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op, const char* method,
                       const CMPIArgs* in, CMPIArgs* out, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    // Null data, returned on every failure and when the method yields no return value.
    CMPIData none;
    none.type = CMPI_null;
    none.state = CMPI_nullValue;
    none.value.uint64 = 0;
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, BrokerOp::InvokeMethod, op, guard, rc);
    if (path == nullptr) {
        return none;
    }
    Arena& arena = currentArena(host);
    // The method name is checked after upCallPath, so a call with a null name still meets the
    // injected failure and waits for its turn first.
    if (method == nullptr) {
        setStatus(rc, arena, CMPI_RC_ERR_INVALID_PARAMETER, "no method name");
        return none;
    }
    const std::vector<NamedValue>* inArgs = argsData(in);
    // Null input args are treated as no arguments.
    const Response r = host.invokeMethod(*path, method, inArgs != nullptr ? *inArgs : std::vector<NamedValue>{});
    if (!r.ok()) {
        setStatus(rc, arena, r.rc, r.message);
        return none;
    }
    if (out != nullptr) {
        for (const NamedValue& arg : r.outArgs) {
            CMPIData d = dataFromValue(arena, arg.value);
            // A null output value is added with a null value pointer but keeps its type.
            out->ft->addArg(out, arg.name.c_str(), arg.value.isNull ? nullptr : &d.value, d.type);
        }
    }
    setStatus(rc, CMPI_RC_OK);
    // Only the first entry of r.data is taken as the return value.
    return r.data.empty() ? none : dataFromValue(arena, r.data.front());
}

CMPIStatus bSetProperty(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const char*, const CMPIValue*,
                        CMPIType)
{
    return cmpiStatusCode(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIData bGetProperty(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const char*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    CMPIData none;
    none.type = CMPI_null;
    none.state = CMPI_nullValue;
    none.value.uint64 = 0;
    return none;
}

// The entries follow the CMPIBrokerFT layout: capabilities, version, broker name, then the
// functions in the order the struct declares them. A mismatched order would make providers call
// the wrong function.
const CMPIBrokerFT kBrokerFT = {
    CMPI_MB_Class_0 | CMPI_MB_Supports_IndicationMI,
    CMPIVersion200,
    "cimhost",
    bPrepareAttachThread,
    bAttachThread,
    bDetachThread,
    bDeliverIndication,
    bEnumInstanceNames,
    bGetInstance,
    bCreateInstance,
    bModifyInstance,
    bDeleteInstance,
    bExecQuery,
    bEnumInstances,
    bAssociators,
    bAssociatorNames,
    bReferences,
    bReferenceNames,
    bInvokeMethod,
    bSetProperty,
    bGetProperty,
};

} // namespace

// Every broker shares this one static table, which lives for the whole program.
const CMPIBrokerFT* brokerFT()
{
    return &kBrokerFT;
}

} // namespace cimhost::detail
