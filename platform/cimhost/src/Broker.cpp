// The broker's function tables: up-calls (bft), object factories and services (eft), operating
// system services (xft) and memory services (mft).
#include "HostImpl.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

// Provides the four function tables a provider receives: up-calls, object factories and services,
// operating-system services, and memory services. Up-calls start with upCallPath, which applies
// the fault hook, decodes the object path and enforces a nesting limit kept in a thread-local
// counter. The host's Response is then turned into an enumeration, an instance or a data value in
// the current arena. Attaching a thread gives it its own Arena, stored by thread id in
// host.threadArenas under journalMutex. Log messages, traces and delivered indications are
// appended to the host's lists under the same mutex.
struct _CMPIGcStat {
    size_t objects;
};

namespace cimhost::detail {

namespace {

// The calling thread's arena; null means currentArena uses the host's arena.
thread_local Arena* tArena = nullptr;
// The nesting depth of up-calls on this thread, raised and lowered by UpCall.
thread_local int tUpCallDepth = 0;
// Up-calls nested up to 16 deep are served; the 17th is refused.
constexpr int kMaxUpCallDepth = 16;
constexpr char kInjectedFailure[] = "injected failure";

// Property list of an up-call as the host keeps it.
PropertyList propertyList(const char** properties)
{
    // A null list means every property (nullopt). A list holding only its terminator gives an
    // empty vector, which names no property.
    if (properties == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    // The list must end with a null pointer.
    for (const char** p = properties; *p != nullptr; ++p) {
        names.emplace_back(*p);
    }
    return names;
}

// Guards against providers that call themselves without end.
class UpCall {
public:
    // The depth rises when the guard is built and falls in its destructor, so every return path of
    // the up-call undoes it.
    UpCall() { ++tUpCallDepth; }
    ~UpCall() { --tUpCallDepth; }
    UpCall(const UpCall&) = delete;
    UpCall& operator=(const UpCall&) = delete;
    // The test is strictly greater, so a depth of 16 passes and 17 fails.
    bool tooDeep() const { return tUpCallDepth > kMaxUpCallDepth; }
};

// Common start of an up-call: the fault hook, the path and the depth guard. Returns the path or
// null after setting the status.
const ObjectPathData* upCallPath(HostImpl& host, FaultOp op, const CMPIObjectPath* cop,
                                 const UpCall& guard, CMPIStatus* rc)
{
    Arena& arena = currentArena(host);
    // The fault hook comes first, so an injected failure is reported even for a null path. The
    // depth is checked last.
    if (host.shouldFail(op)) {
        setStatus(rc, arena, CMPI_RC_ERR_FAILED, kInjectedFailure);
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

CMPIEnumeration* enumerationOf(HostImpl& host, const Response& r, bool names, CMPIStatus* rc)
{
    Arena& arena = currentArena(host);
    // A failing Response passes its own code and message through to the provider.
    if (!r.ok()) {
        setStatus(rc, arena, r.rc, r.message);
        return nullptr;
    }
    std::vector<Value> items;
    // Name operations yield references; the others yield instances.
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
    // The enumeration is built in the current arena and lasts as long as that arena.
    return newEnumerationObject(arena, std::move(items));
}

// ---- Up-calls and threads -------------------------------------------------------------------

CMPIContext* bPrepareAttachThread(const CMPIBroker* mb, const CMPIContext* ctx)
{
    HostImpl& host = hostOf(mb);
    // A null or unknown context gives the new context no entries.
    const std::vector<NamedValue>* entries = contextData(ctx);
    // The new thread's context lives as long as the host.
    return newContextObject(host.hostArena, entries != nullptr ? *entries : std::vector<NamedValue>{});
}

CMPIStatus bAttachThread(const CMPIBroker* mb, const CMPIContext* ctx)
{
    HostImpl& host = hostOf(mb);
    // A context the host does not know is refused before any arena is made.
    if (contextData(ctx) == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    // journalMutex also guards threadArenas.
    std::lock_guard<std::mutex> lock(host.journalMutex);
    auto& slot = host.threadArenas[std::this_thread::get_id()];
    // Attaching the same thread again reuses its existing arena.
    if (!slot) {
        slot = std::make_unique<Arena>(host);
    }
    // The pointer is set directly, not through ArenaScope, so it holds until detach.
    tArena = slot.get();
    return okStatus();
}

CMPIStatus bDetachThread(const CMPIBroker* mb, const CMPIContext* ctx)
{
    (void)ctx;
    HostImpl& host = hostOf(mb);
    std::unique_ptr<Arena> finished;
    {
        std::lock_guard<std::mutex> lock(host.journalMutex);
        const auto it = host.threadArenas.find(std::this_thread::get_id());
        // Detaching a thread that was never attached fails.
        if (it == host.threadArenas.end()) {
            return cmpiStatusCode(CMPI_RC_ERR_FAILED);
        }
        // The arena is moved out under the lock and destroyed when the function returns, after the
        // lock is released; that frees all its blocks.
        finished = std::move(it->second);
        host.threadArenas.erase(it);
    }
    // The thread pointer is cleared only when it still names this arena.
    if (tArena == finished.get()) {
        tArena = nullptr;
    }
    return okStatus();
}

CMPIStatus bDeliverIndication(const CMPIBroker* mb, const CMPIContext* ctx, const char* ns,
                              const CMPIInstance* ind)
{
    (void)ctx;
    HostImpl& host = hostOf(mb);
    // An injected failure is reported before the instance is examined.
    if (host.shouldFail(FaultOp::DeliverIndication)) {
        return errorStatus(currentArena(host), CMPI_RC_ERR_FAILED, kInjectedFailure);
    }
    const InstanceData* data = instanceData(ind);
    if (data == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    IndicationRecord record{ns != nullptr ? ns : "", *data};
    // The recorded path is recomputed by the host from the instance's data, not kept as the
    // provider gave it.
    record.instance.path = host.pathOfInstance(*data);
    std::lock_guard<std::mutex> lock(host.journalMutex);
    host.indications.push_back(std::move(record));
    return okStatus();
}

CMPIEnumeration* bEnumInstanceNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                                    CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, FaultOp::EnumerateInstanceNames, op, guard, rc);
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
    const ObjectPathData* path = upCallPath(host, FaultOp::EnumerateInstances, op, guard, rc);
    if (path == nullptr) {
        return nullptr;
    }
    return enumerationOf(host, host.enumerateInstances(*path, propertyList(properties)), false, rc);
}

CMPIInstance* bGetInstance(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                           const char** properties, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, FaultOp::GetInstance, op, guard, rc);
    if (path == nullptr) {
        return nullptr;
    }
    Arena& arena = currentArena(host);
    // The host may succeed yet find nothing; that case becomes NOT_FOUND with the path's text in
    // the message.
    const Response r = host.getInstance(*path, propertyList(properties));
    if (!r.ok()) {
        setStatus(rc, arena, r.rc, r.message);
        return nullptr;
    }
    if (r.instances.empty()) {
        setStatus(rc, arena, CMPI_RC_ERR_NOT_FOUND, "no instance " + path->toString());
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    // Only the first instance is returned.
    return newInstanceObject(arena, r.instances.front());
}

CMPIObjectPath* bCreateInstance(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*,
                                const CMPIInstance*, CMPIStatus* rc)
{
    // Create, modify, delete, query and the property up-calls all answer NOT_SUPPORTED.
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

CMPIStatus bModifyInstance(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*,
                           const CMPIInstance*, const char**)
{
    return cmpiStatusCode(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIStatus bDeleteInstance(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*)
{
    return cmpiStatusCode(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIEnumeration* bExecQuery(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const char*,
                            const char*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

CMPIEnumeration* associationUpCall(const CMPIBroker* mb, HostImpl::AssocOp op,
                                   const CMPIObjectPath* cop, const char* assocClass,
                                   const char* resultClass, const char* role,
                                   const char* resultRole, const char** properties, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, FaultOp::Associators, cop, guard, rc);
    if (path == nullptr) {
        return nullptr;
    }
    // Null filter strings become empty strings.
    auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    const Response r = host.association(op, *path, text(assocClass), text(resultClass), text(role),
                                        text(resultRole), propertyList(properties));
    // AssociatorNames and ReferenceNames yield references; the other two yield instances.
    const bool names = op == HostImpl::AssocOp::AssociatorNames || op == HostImpl::AssocOp::ReferenceNames;
    return enumerationOf(host, r, names, rc);
}

CMPIEnumeration* bAssociators(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                              const char* assocClass, const char* resultClass, const char* role,
                              const char* resultRole, const char** properties, CMPIStatus* rc)
{
    return associationUpCall(mb, HostImpl::AssocOp::Associators, op, assocClass, resultClass, role,
                             resultRole, properties, rc);
}

CMPIEnumeration* bAssociatorNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                                  const char* assocClass, const char* resultClass, const char* role,
                                  const char* resultRole, CMPIStatus* rc)
{
    return associationUpCall(mb, HostImpl::AssocOp::AssociatorNames, op, assocClass, resultClass,
                             role, resultRole, nullptr, rc);
}

CMPIEnumeration* bReferences(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                             const char* resultClass, const char* role, const char** properties,
                             CMPIStatus* rc)
{
    // For References the result class goes in the association-class slot, and the result-class and
    // result-role slots are left null.
    return associationUpCall(mb, HostImpl::AssocOp::References, op, resultClass, nullptr, role,
                             nullptr, properties, rc);
}

CMPIEnumeration* bReferenceNames(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                                 const char* resultClass, const char* role, CMPIStatus* rc)
{
    return associationUpCall(mb, HostImpl::AssocOp::ReferenceNames, op, resultClass, nullptr, role,
                             nullptr, nullptr, rc);
}

CMPIData bInvokeMethod(const CMPIBroker* mb, const CMPIContext*, const CMPIObjectPath* op,
                       const char* method, const CMPIArgs* in, CMPIArgs* out, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    // The null value returned on every failure path.
    CMPIData none;
    none.type = CMPI_null;
    none.state = CMPI_nullValue;
    none.value.uint64 = 0;
    UpCall guard;
    const ObjectPathData* path = upCallPath(host, FaultOp::InvokeMethod, op, guard, rc);
    if (path == nullptr) {
        return none;
    }
    Arena& arena = currentArena(host);
    if (method == nullptr) {
        setStatus(rc, arena, CMPI_RC_ERR_INVALID_PARAMETER, "no method name");
        return none;
    }
    const std::vector<NamedValue>* inArgs = argsData(in);
    // Null input arguments become an empty list.
    const Response r = host.invokeMethod(*path, method, inArgs != nullptr ? *inArgs : std::vector<NamedValue>{});
    if (!r.ok()) {
        setStatus(rc, arena, r.rc, r.message);
        return none;
    }
    // If there is no output args object, the host's output arguments are dropped.
    if (out != nullptr) {
        for (const NamedValue& arg : r.outArgs) {
            CMPIData d = dataFromValue(arena, arg.value);
            // Null values are added with a null value pointer, keeping their type.
            out->ft->addArg(out, arg.name.c_str(), arg.value.isNull ? nullptr : &d.value, d.type);
        }
    }
    setStatus(rc, CMPI_RC_OK);
    // A method without a return value gives the null data.
    return r.data.empty() ? none : dataFromValue(arena, r.data.front());
}

CMPIStatus bSetProperty(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const char*,
                        const CMPIValue*, CMPIType)
{
    return cmpiStatusCode(CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIData bGetProperty(const CMPIBroker*, const CMPIContext*, const CMPIObjectPath*, const char*,
                      CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    CMPIData none;
    none.type = CMPI_null;
    none.state = CMPI_nullValue;
    none.value.uint64 = 0;
    return none;
}

// Declares class 0 plus indication support, CMPI version 2.0, and the broker name "cimhost".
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

// ---- Factories and services -----------------------------------------------------------------

// Common start of a factory: the fault hook.
bool factoryFails(HostImpl& host, FaultOp op, CMPIStatus* rc)
{
    // The fault hook shared by the factories: it sets the injected-failure status and returns
    // true.
    if (host.shouldFail(op)) {
        setStatus(rc, currentArena(host), CMPI_RC_ERR_FAILED, kInjectedFailure);
        return true;
    }
    return false;
}

CMPIInstance* eNewInstance(const CMPIBroker* mb, const CMPIObjectPath* op, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewInstance, rc)) {
        return nullptr;
    }
    const ObjectPathData* path = objectPathData(op);
    if (path == nullptr) {
        // An unknown path object gives INVALID_PARAMETER with no message.
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    InstanceData data;
    data.path = *path;
    if (const ClassDef* def = host.classes.find(path->className)) {
        // Only capacity for the class's properties is reserved; the instance starts with no
        // property values. An unknown class reserves nothing.
        data.properties.reserve(def->properties.size());
    }
    return newInstanceObject(currentArena(host), std::move(data));
}

CMPIObjectPath* eNewObjectPath(const CMPIBroker* mb, const char* ns, const char* cn, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewObjectPath, rc)) {
        return nullptr;
    }
    if (cn == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    ObjectPathData path;
    // A null namespace becomes empty.
    path.nameSpace = ns != nullptr ? ns : "";
    path.className = cn;
    return newObjectPathObject(currentArena(host), std::move(path));
}

CMPIArgs* eNewArgs(const CMPIBroker* mb, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewArgs, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newArgsObject(currentArena(host), {});
}

CMPIString* eNewString(const CMPIBroker* mb, const char* data, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewString, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(host), data != nullptr ? data : "");
}

CMPIArray* eNewArray(const CMPIBroker* mb, CMPICount size, CMPIType type, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewArray, rc)) {
        return nullptr;
    }
    // The array bit is stripped to get the element type. A chars element is stored as string, as
    // Value keeps character strings; for example, CMPI_charsA gives elements of CMPI_string.
    CMPIType element = static_cast<CMPIType>(type & ~CMPI_ARRAY);
    if (element == CMPI_chars) {
        element = CMPI_string;
    }
    setStatus(rc, CMPI_RC_OK);
    // The array holds `size` null elements of that type.
    return newNullArrayObject(currentArena(host), element, size);
}

CMPIUint64 nowMicros()
{
    using namespace std::chrono;
    // Microseconds since 1970 on the system clock.
    return static_cast<CMPIUint64>(
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

CMPIDateTime* eNewDateTime(const CMPIBroker* mb, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewDateTime, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    // A point in time with offset 0 and interval false, by DateTimeValue's defaults.
    DateTimeValue now;
    now.micros = nowMicros();
    return newDateTimeObject(currentArena(host), now);
}

CMPIDateTime* eNewDateTimeFromBinary(const CMPIBroker* mb, CMPIUint64 binTime, CMPIBoolean interval,
                                     CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewDateTime, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    DateTimeValue value;
    value.micros = binTime;
    // Any non-zero interval flag means an interval.
    value.interval = interval != 0;
    return newDateTimeObject(currentArena(host), value);
}

CMPIDateTime* eNewDateTimeFromChars(const CMPIBroker* mb, const char* text, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, FaultOp::NewDateTime, rc)) {
        return nullptr;
    }
    // Null text is parsed as empty text, which fails with INVALID_PARAMETER.
    const std::optional<DateTimeValue> value = parseDateTime(text != nullptr ? text : "");
    if (!value) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newDateTimeObject(currentArena(host), *value);
}

CMPISelectExp* eNewSelectExp(const CMPIBroker* mb, const char* query, const char* lang,
                             CMPIArray** projection, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    // The projection is cleared first on every path. Select expressions have no fault hook.
    if (projection != nullptr) {
        *projection = nullptr;
    }
    if (query == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_QUERY);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newSelectExpObject(currentArena(host), query, lang != nullptr ? lang : "");
}

CMPIBoolean eClassPathIsA(const CMPIBroker*, const CMPIObjectPath* op, const char* type, CMPIStatus* rc)
{
    const ObjectPathData* path = objectPathData(op);
    if (path == nullptr || type == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return 0;
    }
    setStatus(rc, CMPI_RC_OK);
    // Compares only the path's own class name with `type`, ignoring case.
    return namesEqual(path->className, type) ? 1 : 0;
}

CMPIString* eToString(const CMPIBroker* mb, const void* object, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    // An empty type name means the object is not one the host made; this also rejects null.
    if (objectTypeName(object).empty()) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(host), objectText(object));
}

CMPIBoolean eIsOfType(const CMPIBroker*, const void* object, const char* type, CMPIStatus* rc)
{
    const std::string name = objectTypeName(object);
    if (name.empty() || type == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return 0;
    }
    setStatus(rc, CMPI_RC_OK);
    // Type names are compared exactly, with case.
    return name == type ? 1 : 0;
}

CMPIString* eGetType(const CMPIBroker* mb, const void* object, CMPIStatus* rc)
{
    const std::string name = objectTypeName(object);
    if (name.empty()) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(hostOf(mb)), name);
}

// Message catalogues are not supported: the default message is returned as given.
CMPIString* eGetMessage(const CMPIBroker* mb, const char*, const char* defMsg, CMPIStatus* rc,
                        CMPICount, ...)
{
    // The message id and inserts are ignored.
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(hostOf(mb)), defMsg != nullptr ? defMsg : "");
}

TraceRecord traceRecord(int level, const char* component, const char* text, const CMPIString* string)
{
    TraceRecord record;
    record.level = level;
    record.component = component != nullptr ? component : "";
    record.text = text != nullptr ? text : "";
    // hasString tells an absent string from an empty one.
    if (string != nullptr) {
        // The text is read through the string's own function table; null characters become "".
        const char* chars = string->ft->getCharPtr(string, nullptr);
        record.string = chars != nullptr ? chars : "";
        record.hasString = true;
    }
    return record;
}

CMPIStatus eLogMessage(const CMPIBroker* mb, int severity, const char* id, const char* text,
                       const CMPIString* string)
{
    HostImpl& host = hostOf(mb);
    TraceRecord record = traceRecord(severity, id, text, string);
    std::lock_guard<std::mutex> lock(host.journalMutex);
    host.logMessages.push_back(std::move(record));
    return okStatus();
}

CMPIStatus eTrace(const CMPIBroker* mb, CMPILevel level, const char* component, const char* text,
                  const CMPIString* string)
{
    HostImpl& host = hostOf(mb);
    TraceRecord record = traceRecord(static_cast<int>(level), component, text, string);
    std::lock_guard<std::mutex> lock(host.journalMutex);
    // The echo is printed under the lock, so echoed lines come out in the order the records are
    // kept.
    if (host.echoTraces) {
        std::fprintf(stderr, "trace %d %s: %s%s%s\n", record.level, record.component.c_str(),
                     record.text.c_str(), record.hasString ? " " : "", record.string.c_str());
    }
    host.traces.push_back(std::move(record));
    return okStatus();
}

CMPIError* eNewCMPIError(const CMPIBroker*, const char*, const char*, const char*,
                         const CMPIErrorSeverity, const CMPIErrorProbableCause, const CMPIrc,
                         CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

CMPIStatus eOpenMessageFile(const CMPIBroker*, const char*, CMPIMsgFileHandle* handle)
{
    // No message file is opened: the handle is set to null, and the message functions ignore it.
    if (handle != nullptr) {
        *handle = nullptr;
    }
    return okStatus();
}

CMPIStatus eCloseMessageFile(const CMPIBroker*, const CMPIMsgFileHandle)
{
    return okStatus();
}

CMPIString* eGetMessage2(const CMPIBroker* mb, const char*, const CMPIMsgFileHandle, const char* defMsg,
                         CMPIStatus* rc, CMPICount, ...)
{
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(hostOf(mb)), defMsg != nullptr ? defMsg : "");
}

const CMPIBrokerEncFT kBrokerEncFT = {
    CMPIVersion200,       eNewInstance,      eNewObjectPath,   eNewArgs,
    eNewString,           eNewArray,         eNewDateTime,     eNewDateTimeFromBinary,
    eNewDateTimeFromChars, eNewSelectExp,    eClassPathIsA,    eToString,
    eIsOfType,            eGetType,          eGetMessage,      eLogMessage,
    eTrace,               eNewCMPIError,     eOpenMessageFile, eCloseMessageFile,
    eGetMessage2,
};

// ---- Operating-system services --------------------------------------------------------------

struct ThreadBox {
    std::thread thread;
    // The thread's start routine writes this value; xJoinThread reads it after the join.
    CMPI_THREAD_RETURN result = nullptr;
};

char* xResolveFileName(const char* filename)
{
    if (filename == nullptr) {
        return nullptr;
    }
    const size_t size = std::strlen(filename) + 1;
    // Allocated with std::malloc, not in an arena, and returned with the name unchanged.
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
    // The lambda uses box, so the box must live until the thread has finished.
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

int xJoinThread(CMPI_THREAD_TYPE thread, CMPI_THREAD_RETURN* retval)
{
    auto* box = static_cast<ThreadBox*>(thread);
    // A null box, or a thread that is not joinable, gives EINVAL.
    if (box == nullptr || !box->thread.joinable()) {
        return EINVAL;
    }
    box->thread.join();
    if (retval != nullptr) {
        *retval = box->result;
    }
    // The box is deleted after the join, so the handle must not be used again.
    delete box;
    return 0;
}

int xExitThread(CMPI_THREAD_RETURN)
{
    // Exiting and cancelling threads answer ENOTSUP.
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
    // One mutex serves every once flag; init runs under it, so concurrent callers wait until init
    // has finished.
    static std::mutex onceMutex;
    if (once == nullptr || init == nullptr) {
        return EINVAL;
    }
    std::lock_guard<std::mutex> lock(onceMutex);
    // A flag of 0 means init has not run; it becomes 1 only after init returns.
    if (*once == 0) {
        init();
        *once = 1;
    }
    return 0;
}

std::mutex gKeyMutex;
// Keys start at 1 because of the pre-increment, and are never reused.
CMPI_THREAD_KEY_TYPE gNextKey = 0;
// Values are per thread: a key that this thread has not set reads as null.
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
    const auto it = tThreadValues.find(key);
    return it == tThreadValues.end() ? nullptr : it->second;
}

int xSetThreadSpecific(CMPI_THREAD_KEY_TYPE key, void* value)
{
    // Any key value is accepted, whether or not it was created.
    tThreadValues[key] = value;
    return 0;
}

CMPI_MUTEX_TYPE xNewMutex(int)
{
    // Recursive, so one thread may lock it again; the flag argument is ignored.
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
    // condition_variable_any, so it can wait on the recursive mutex that xNewMutex makes.
    return new std::condition_variable_any;
}

void xDestroyCondition(CMPI_COND_TYPE c)
{
    delete static_cast<std::condition_variable_any*>(c);
}

int xCondWait(CMPI_COND_TYPE c, CMPI_MUTEX_TYPE m)
{
    // The caller must hold the mutex.
    static_cast<std::condition_variable_any*>(c)->wait(*static_cast<std::recursive_mutex*>(m));
    return 0;
}

int xTimedCondWait(CMPI_COND_TYPE c, CMPI_MUTEX_TYPE m, struct timespec* wait)
{
    if (wait == nullptr) {
        return xCondWait(c, m);
    }
    using namespace std::chrono;
    // `wait` is an absolute time since 1970 on the system clock, not a relative timeout. For
    // example, tv_sec 10 and tv_nsec 500000000 give a deadline 10.5 s after 1970.
    const auto deadline = system_clock::time_point(duration_cast<system_clock::duration>(
        seconds(wait->tv_sec) + nanoseconds(wait->tv_nsec)));
    const std::cv_status status = static_cast<std::condition_variable_any*>(c)->wait_until(
        *static_cast<std::recursive_mutex*>(m), deadline);
    // A timeout gives ETIMEDOUT; a wake-up gives 0.
    return status == std::cv_status::timeout ? ETIMEDOUT : 0;
}

int xSignalCondition(CMPI_COND_TYPE c)
{
    // Wakes at most one waiter.
    static_cast<std::condition_variable_any*>(c)->notify_one();
    return 0;
}

const CMPIBrokerExtFT kBrokerExtFT = {
    CMPIVersion200,    xResolveFileName,   xNewThread,        xJoinThread,
    xExitThread,       xCancelThread,      xThreadSleep,      xThreadOnce,
    xCreateThreadKey,  xDestroyThreadKey,  xGetThreadSpecific, xSetThreadSpecific,
    xNewMutex,         xDestroyMutex,      xLockMutex,        xUnlockMutex,
    xNewCondition,     xDestroyCondition,  xCondWait,         xTimedCondWait,
    xSignalCondition,
};

// ---- Memory services ------------------------------------------------------------------------

CMPIGcStat* mMark(const CMPIBroker* mb, CMPIStatus* rc)
{
    Arena& arena = currentArena(hostOf(mb));
    // The mark is allocated zeroed in the current arena and records its object count at this
    // moment.
    auto* mark = static_cast<CMPIGcStat*>(arena.allocate(sizeof(CMPIGcStat), true));
    mark->objects = arena.objectCount();
    setStatus(rc, CMPI_RC_OK);
    return mark;
}

// Objects are freed when their request ends; a release frees nothing earlier.
CMPIStatus mRelease(const CMPIBroker*, const CMPIGcStat*)
{
    return okStatus();
}

void* mMalloc(const CMPIBroker* mb, size_t size)
{
    return currentArena(hostOf(mb)).allocate(size, false);
}

void* mCalloc(const CMPIBroker* mb, size_t count, size_t size)
{
    // Refuses products that would wrap around; a zero size skips the check and allocates one byte.
    if (size != 0 && count > static_cast<size_t>(-1) / size) {
        return nullptr;
    }
    return currentArena(hostOf(mb)).allocate(count * size, true);
}

void* mRealloc(const CMPIBroker* mb, void* ptr, size_t size)
{
    return currentArena(hostOf(mb)).reallocate(ptr, size);
}

char* mStrDup(const CMPIBroker* mb, const char* text)
{
    // Null text gives null without touching the arena.
    if (text == nullptr) {
        return nullptr;
    }
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(currentArena(hostOf(mb)).allocate(size, false));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

void mFree(const CMPIBroker* mb, void* ptr)
{
    currentArena(hostOf(mb)).release(ptr);
}

void mFreeInstance(const CMPIBroker*, CMPIInstance*) {}
void mFreeObjectPath(const CMPIBroker*, CMPIObjectPath*) {}
void mFreeArgs(const CMPIBroker*, CMPIArgs*) {}
void mFreeString(const CMPIBroker*, CMPIString*) {}
void mFreeArray(const CMPIBroker*, CMPIArray*) {}
void mFreeDateTime(const CMPIBroker*, CMPIDateTime*) {}
void mFreeSelectExp(const CMPIBroker*, CMPISelectExp*) {}

const CMPIBrokerMemFT kBrokerMemFT = {
    CMPIVersion200, mMark,           mRelease,        mMalloc,        mCalloc,
    mRealloc,       mStrDup,         mFree,           mFreeInstance,  mFreeObjectPath,
    mFreeArgs,      mFreeString,     mFreeArray,      mFreeDateTime,  mFreeSelectExp,
};

}  // namespace

Arena::~Arena()
{
    for (const auto& block : blocks_) {
        std::free(block.first);
    }
}

void* Arena::allocate(size_t size, bool zero)
{
    // A zero size is allocated as one byte, so there is a distinct pointer to record.
    void* block = zero ? std::calloc(size == 0 ? 1 : size, 1) : std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_[block] = size;
    }
    return block;
}

void* Arena::reallocate(void* ptr, size_t size)
{
    if (ptr == nullptr) {
        return allocate(size, false);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = blocks_.find(ptr);
    // A pointer this arena did not hand out gives null and is left as it is.
    if (it == blocks_.end()) {
        return nullptr;
    }
    void* grown = std::realloc(ptr, size == 0 ? 1 : size);
    if (grown == nullptr) {
        return nullptr;
    }
    // The old key is replaced only after realloc succeeds, because the block may have moved.
    blocks_.erase(it);
    blocks_[grown] = size;
    return grown;
}

void Arena::release(void* ptr)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = blocks_.find(ptr);
    // Unknown or already released pointers are ignored.
    if (it != blocks_.end()) {
        std::free(it->first);
        blocks_.erase(it);
    }
}

size_t Arena::objectCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.size();
}

Arena& currentArena(HostImpl& host)
{
    // A thread arena of another host is not used; the host's arena is.
    if (tArena != nullptr && &tArena->host() == &host) {
        return *tArena;
    }
    return host.hostArena;
}

// Keeps the previous arena so that nested scopes restore it on exit.
ArenaScope::ArenaScope(Arena& arena) : previous_(tArena)
{
    tArena = &arena;
}

ArenaScope::~ArenaScope()
{
    tArena = previous_;
}

const CMPIBrokerFT* brokerFT()
{
    // The tables are constants, so the returned pointers stay valid for the whole program.
    return &kBrokerFT;
}

const CMPIBrokerEncFT* brokerEncFT()
{
    return &kBrokerEncFT;
}

const CMPIBrokerExtFT* brokerExtFT()
{
    return &kBrokerExtFT;
}

const CMPIBrokerMemFT* brokerMemFT()
{
    return &kBrokerMemFT;
}

HostImpl& hostOf(const CMPIBroker* mb)
{
    // The broker's hdl must point to its HostImpl.
    return *static_cast<HostImpl*>(mb->hdl);
}

}  // namespace cimhost::detail
