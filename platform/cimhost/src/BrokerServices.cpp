// The broker's object factories and services (eft): new objects, type queries, messages and
// traces.
#include "HostImpl.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace cimhost::detail {

namespace {

// Common start of a factory: the fault hook.
bool factoryFails(HostImpl& host, BrokerOp op, CMPIStatus* rc)
{
    // When the host's fault hook picks this operation, rc gets a failed status with the
    // injected-failure text and the factory returns null before building anything; otherwise rc is
    // left for the caller to set.
    if (host.shouldFail(op)) {
        setStatus(rc, currentArena(host), CMPI_RC_ERR_FAILED, kInjectedFailure);
        return true;
    }
    return false;
}

// Builds an instance that carries a copy of the given path and no properties. A path that
// objectPathData cannot read gives an invalid-parameter status and null.
CMPIInstance* eNewInstance(const CMPIBroker* mb, const CMPIObjectPath* op, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewInstance, rc)) {
        return nullptr;
    }
    const ObjectPathData* path = objectPathData(op);
    if (path == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    InstanceData data;
    data.path = *path;
    // A class the host does not know still yields an instance. For a known class, its property
    // count only sizes the reserve and adds no properties.
    if (const ClassDef* def = host.classes.find(path->className)) {
        data.properties.reserve(def->properties.size());
    }
    // Each factory builds its object in the host's current arena and passes it through handedOut
    // before returning it.
    Arena& made = currentArena(host);
    return handedOut(made, newInstanceObject(made, std::move(data)));
}

// Only the class name is required. A null namespace becomes the empty string, and the new path has
// no keys.
CMPIObjectPath* eNewObjectPath(const CMPIBroker* mb, const char* ns, const char* cn, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewObjectPath, rc)) {
        return nullptr;
    }
    if (cn == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    ObjectPathData path;
    path.nameSpace = ns != nullptr ? ns : "";
    path.className = cn;
    Arena& made = currentArena(host);
    return handedOut(made, newObjectPathObject(made, std::move(path)));
}

CMPIArgs* eNewArgs(const CMPIBroker* mb, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewArgs, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(host);
    return handedOut(made, newArgsObject(made, {}));
}

// A null source is treated as an empty string, so null data never makes this factory fail.
CMPIString* eNewString(const CMPIBroker* mb, const char* data, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewString, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(host);
    return handedOut(made, newStringObject(made, data != nullptr ? data : ""));
}

CMPIArray* eNewArray(const CMPIBroker* mb, CMPICount size, CMPIType type, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewArray, rc)) {
        return nullptr;
    }
    // The array flag is stripped from the requested type, so CMPI_uint32 | CMPI_ARRAY and plain
    // CMPI_uint32 give the same element type. Elements requested as CMPI_chars are stored as
    // CMPI_string.
    CMPIType element = static_cast<CMPIType>(type & ~CMPI_ARRAY);
    if (element == CMPI_chars) {
        element = CMPI_string;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(host);
    // Every element of the new array starts as null, and size sets how many there are.
    return handedOut(made, newNullArrayObject(made, element, size));
}

// Gives microseconds since the system clock's epoch, the unit that DateTimeValue.micros holds.
CMPIUint64 nowMicros()
{
    using namespace std::chrono;
    return static_cast<CMPIUint64>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

CMPIDateTime* eNewDateTime(const CMPIBroker* mb, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewDateTime, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    DateTimeValue now;
    now.micros = nowMicros();
    Arena& made = currentArena(host);
    return handedOut(made, newDateTimeObject(made, now));
}

// binTime is stored as microseconds without conversion. Any nonzero interval flag marks the value
// as an interval.
CMPIDateTime* eNewDateTimeFromBinary(const CMPIBroker* mb, CMPIUint64 binTime, CMPIBoolean interval, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewDateTime, rc)) {
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    DateTimeValue value;
    value.micros = binTime;
    value.interval = interval != 0;
    Arena& made = currentArena(host);
    return handedOut(made, newDateTimeObject(made, value));
}

CMPIDateTime* eNewDateTimeFromChars(const CMPIBroker* mb, const char* text, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (factoryFails(host, BrokerOp::NewDateTime, rc)) {
        return nullptr;
    }
    // A null pointer is parsed as empty text. Any text that parseDateTime rejects gives an
    // invalid-parameter status and null.
    const std::optional<DateTimeValue> value = parseDateTime(text != nullptr ? text : "");
    if (!value) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(host);
    return handedOut(made, newDateTimeObject(made, *value));
}

// When the caller asks for a projection, that output is set to null on every path. Only a null
// query is rejected, and a null language becomes empty.
CMPISelectExp* eNewSelectExp(const CMPIBroker* mb, const char* query, const char* lang, CMPIArray** projection,
                             CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    if (projection != nullptr) {
        *projection = nullptr;
    }
    if (query == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_QUERY);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(host);
    return handedOut(made, newSelectExpObject(made, query, lang != nullptr ? lang : ""));
}

// From the class hierarchy the host knows; a class it does not know is only itself.
CMPIBoolean eClassPathIsA(const CMPIBroker* mb, const CMPIObjectPath* op, const char* type, CMPIStatus* rc)
{
    const ObjectPathData* path = objectPathData(op);
    if (path == nullptr || type == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return 0;
    }
    setStatus(rc, CMPI_RC_OK);
    // An exact name match answers yes without consulting the hierarchy; otherwise the host's class
    // table decides.
    return namesEqual(path->className, type) || hostOf(mb).classes.isA(path->className, type) ? 1 : 0;
}

CMPIString* eToString(const CMPIBroker* mb, const void* object, CMPIStatus* rc)
{
    HostImpl& host = hostOf(mb);
    // An object whose type name comes back empty is rejected before any text is made.
    if (objectTypeName(object).empty()) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(host);
    return handedOut(made, newStringObject(made, objectText(object)));
}

CMPIBoolean eIsOfType(const CMPIBroker*, const void* object, const char* type, CMPIStatus* rc)
{
    const std::string name = objectTypeName(object);
    if (name.empty() || type == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return 0;
    }
    setStatus(rc, CMPI_RC_OK);
    // Exact string comparison of the object's type name with the given text.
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
CMPIString* eGetMessage(const CMPIBroker* mb, const char*, const char* defMsg, CMPIStatus* rc, CMPICount, ...)
{
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(hostOf(mb)), defMsg != nullptr ? defMsg : "");
}

// Copies the caller's texts into an owned record, turning a null component or text into empty.
// hasString records whether an extra string was given at all, so an empty one can be told apart
// from none.
TraceRecord traceRecord(int level, const char* component, const char* text, const CMPIString* string)
{
    TraceRecord record;
    record.level = level;
    record.component = component != nullptr ? component : "";
    record.text = text != nullptr ? text : "";
    if (string != nullptr) {
        // The characters are read through the string's own function table, and a null result is
        // stored as empty.
        const char* chars = string->ft->getCharPtr(string, nullptr);
        record.string = chars != nullptr ? chars : "";
        record.hasString = true;
    }
    return record;
}

// Severity and message id are stored in the record's level and component fields. Records are
// appended under the journal mutex, so concurrent callers build one ordered list.
CMPIStatus eLogMessage(const CMPIBroker* mb, int severity, const char* id, const char* text, const CMPIString* string)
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
    // The echo runs under the same lock as the append, so echoed lines follow the order of stored
    // traces. For example, level 2, component "disk", text "full" and string "x" print "trace 2
    // disk: full x".
    if (host.echoTraces) {
        std::fprintf(stderr, "trace %d %s: %s%s%s\n", record.level, record.component.c_str(), record.text.c_str(),
                     record.hasString ? " " : "", record.string.c_str());
    }
    host.traces.push_back(std::move(record));
    return okStatus();
}

// Error objects are not offered: every call reports not-supported and returns null.
CMPIError* eNewCMPIError(const CMPIBroker*, const char*, const char*, const char*, const CMPIErrorSeverity,
                         const CMPIErrorProbableCause, const CMPIrc, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

// No file is opened. The handle is set to null and success is reported, and eGetMessage2 ignores
// the handle anyway.
CMPIStatus eOpenMessageFile(const CMPIBroker*, const char*, CMPIMsgFileHandle* handle)
{
    if (handle != nullptr) {
        *handle = nullptr;
    }
    return okStatus();
}

CMPIStatus eCloseMessageFile(const CMPIBroker*, const CMPIMsgFileHandle)
{
    return okStatus();
}

// As in eGetMessage, the key, handle and insert arguments are ignored, and the default message is
// returned.
CMPIString* eGetMessage2(const CMPIBroker* mb, const char*, const CMPIMsgFileHandle, const char* defMsg, CMPIStatus* rc,
                         CMPICount, ...)
{
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(hostOf(mb)), defMsg != nullptr ? defMsg : "");
}

// The table is initialised by position, so entries must stay in the order of the CMPIBrokerEncFT
// fields.
const CMPIBrokerEncFT kBrokerEncFT = {
    CMPIVersion200,
    eNewInstance,
    eNewObjectPath,
    eNewArgs,
    eNewString,
    eNewArray,
    eNewDateTime,
    eNewDateTimeFromBinary,
    eNewDateTimeFromChars,
    eNewSelectExp,
    eClassPathIsA,
    eToString,
    eIsOfType,
    eGetType,
    eGetMessage,
    eLogMessage,
    eTrace,
    eNewCMPIError,
    eOpenMessageFile,
    eCloseMessageFile,
    eGetMessage2,
};

} // namespace

// Returns the one shared table, which lives for the whole program.
const CMPIBrokerEncFT* brokerEncFT()
{
    return &kBrokerEncFT;
}

} // namespace cimhost::detail
