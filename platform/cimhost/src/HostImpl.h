// Inner state of the CIM host, shared by its source files and the test hooks.
#ifndef CIMHOST_HOSTIMPL_H
#define CIMHOST_HOSTIMPL_H

#include "DynamicLibrary.h"

#include <cimhost/CimHost.h>
#include <cimhost/Journal.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace cimhost::detail {

// Base of every object the broker hands out; its arena owns it.
struct HostObject {
    virtual ~HostObject() = default;
};

class HostImpl;

// Owns the objects made during one request (or one attached thread, or the host's life).
class Arena {
public:
    // An arena that notes releases keeps the objects it handed out for their caller to own until
    // they are released (an attached thread's arena).
    explicit Arena(HostImpl& host, bool notesReleases = false) : host_(host), notesReleases_(notesReleases) {}
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    HostImpl& host() const { return host_; }

    template <class T, class... Args>
    T* make(Args&&... args)
    {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = object.get();
        std::lock_guard<std::mutex> lock(mutex_);
        objects_.push_back(std::move(object));
        return raw;
    }

    void* allocate(size_t size, bool zero);
    void* reallocate(void* ptr, size_t size);
    void release(void* ptr);
    size_t objectCount() const;

    // An object handed to its caller to own (made by a factory, an up-call, a clone or a text
    // made for it), and one the caller released.
    void handOut(const void* object);
    void released(const void* object);
    // The objects handed out and not released, in the order they were made.
    std::vector<const void*> unreleased() const;

private:
    HostImpl& host_;
    const bool notesReleases_;
    mutable std::mutex mutex_;
    std::vector<const void*> handedOut_;
    std::vector<std::unique_ptr<HostObject>> objects_;
    std::map<void*, size_t> blocks_; // memory of cmpiMalloc and friends
};

// The arena of the calling thread for this host: the request's or attached thread's, else the
// host's own.
Arena& currentArena(HostImpl& host);

// The arena of an attached thread (null when the calling thread has none of its own).
Arena* threadArena();
void setThreadArena(Arena* arena);

// Notes `object` as handed to the caller of a broker function to own; returns it.
template <class Cmpi>
Cmpi* handedOut(Arena& arena, Cmpi* object)
{
    if (object != nullptr) {
        arena.handOut(object);
    }
    return object;
}

// Makes `arena` the calling thread's arena until destroyed.
class ArenaScope {
public:
    explicit ArenaScope(Arena& arena);
    ~ArenaScope();
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    Arena* previous_;
};

// The message of a broker operation that a test made fail.
inline constexpr char kInjectedFailure[] = "injected failure";

struct IndicationRecord {
    std::string nameSpace;
    InstanceData instance;
};

struct LoadedProvider {
    std::string name;
    std::unique_ptr<DynamicLibrary> library;
    CMPIInstanceMI* instanceMI = nullptr;
    CMPIMethodMI* methodMI = nullptr;
    CMPIAssociationMI* associationMI = nullptr;
    CMPIPropertyMI* propertyMI = nullptr;
    CMPIIndicationMI* indicationMI = nullptr;
};

class HostImpl {
public:
    HostImpl();
    ~HostImpl();

    CMPIBroker broker{};
    ClassRegistry classes;
    std::vector<InstanceData> fixtures;
    std::vector<std::unique_ptr<LoadedProvider>> providers;
    std::map<std::string, std::string> classProviders; // lower-case class name -> provider
    Arena hostArena{*this};
    CMPIContext* hostContext = nullptr;
    std::atomic<bool> echoTraces{false};

    // Journal, read by the test hooks.
    mutable std::mutex journalMutex;
    std::vector<TraceRecord> traces;
    std::vector<IndicationRecord> indications;
    std::vector<TraceRecord> logMessages;
    // What the server model takes as a provider's fault, in order (sfcb: objects a provider's own
    // thread left unreleased when it detached).
    std::vector<std::string> providerFaults;
    std::map<std::thread::id, std::unique_ptr<Arena>> threadArenas; // attached threads
    // Contexts made by prepareAttachThread and not yet given back (released, or detached from).
    std::set<const CMPIContext*> preparedContexts;

    // Fault injection: the Nth call (counted from when it was set) of an operation fails.
    // The counters are atomic so that counting a call takes no lock; faultMutex orders the test
    // hooks that set them.
    std::mutex faultMutex;
    std::array<std::atomic<unsigned>, kBrokerOpCount> calls{};
    std::array<std::atomic<unsigned>, kBrokerOpCount> failAt{};
    // Test hook: the call of an operation at which the broker throws instead of returning.
    std::array<std::atomic<unsigned>, kBrokerOpCount> throwAt{};
    // Test hooks: how up-calls hand the elements of their enumerations. Every element with the
    // null-value state flag set beside its reference or instance (as OpenPegasus hands them), and
    // a null element (no reference or instance) before the others.
    std::atomic<bool> flagUpCallElements{false};
    std::atomic<bool> leadingNullElement{false};
    // Counts the call and says whether it is to fail.
    bool shouldFail(BrokerOp op);

    // The order of a CIM server (ServerOrder.cpp): the model, the enables running, the classes
    // whose indications are enabled, the threads providers started for an enable, and the calls
    // held by a test. All under orderMutex; orderChanged tells of every change.
    mutable std::mutex orderMutex;
    std::condition_variable orderChanged;
    ServerBehaviour behaviour;
    unsigned enabling = 0;
    std::vector<std::string> enabledClasses;
    std::set<const CMPIContext*> enableThreadContexts;
    std::array<bool, kBrokerOpCount> held{};
    std::array<unsigned, kBrokerOpCount> waiting{};
    bool shuttingDown = false;
    std::vector<IndicationRecord> droppedIndications; // under journalMutex

    // Before an up-call or a delivery: waits while the model (or a test's hold) keeps it back, at
    // most the answer limit. nullopt to go on, else the failure's message.
    std::optional<std::string> awaitTurn(BrokerOp op);
    // An enable of the class starts and ends (enabled: the provider accepted it); a disable starts.
    void beginEnable();
    void endEnable(const std::string& className, bool enabled);
    void beginDisable(const std::string& className);
    // Whether an indication of the class is delivered (else dropped).
    bool subscribed(const std::string& indicationClass) const;
    // A context prepared for a thread (counted when the calling thread is enabling indications),
    // and one given back (released, or detached from).
    void threadContextPrepared(const CMPIContext* context);
    void threadContextGivenBack(const CMPIContext* context);
    bool awaitEnableThreads(std::chrono::milliseconds limit);
    // A provider's thread detaches from the broker, leaving what its arena still holds: sfcb frees
    // the objects it handed out and the thread did not release, a provider's fault.
    void threadDetached(const Arena& arena);
    // The host is going away: every call held back fails now.
    void shutDown();

    LoadedProvider* providerOf(const std::string& className) const;
    // The loaded indication providers of a class and of every class derived from it, as a CIM
    // server asks each provider of a subclass to serve a subscription to a superclass.
    std::vector<LoadedProvider*> indicationProviders(const std::string& className) const;
    LoadedProvider* providerNamed(const std::string& name) const;
    // Fixture instances of a class (any namespace when the path gives none).
    std::vector<const InstanceData*> fixturesOf(const ObjectPathData& path) const;
    bool knowsClass(const std::string& className) const;
    // The failure of a request for a class whose provider is named (by the class file or
    // serveClass) but not loaded, unless fixtures stand in for it; nullopt otherwise.
    std::optional<Response> unloadedProviderFailure(const std::string& className) const;

    // Path of an instance: its path's namespace, host and class with the keys taken from the key
    // properties of its class (the path's own keys when the class is unknown).
    ObjectPathData pathOfInstance(const InstanceData& instance) const;

    // Requests, run in the calling thread's current arena; up-calls use them too.
    Response enumerateInstances(const ObjectPathData& path, const PropertyList& properties);
    Response enumerateInstanceNames(const ObjectPathData& path);
    Response getInstance(const ObjectPathData& path, const PropertyList& properties);
    // get-instance as a CIM server answers it (see CimHost::answerGetInstance).
    Response answerGetInstance(const ObjectPathData& path, const PropertyList& properties);
    Response invokeMethod(const ObjectPathData& path, const std::string& method, const std::vector<NamedValue>& in);
    Response modifyInstance(const ObjectPathData& path, const InstanceData& instance, const PropertyList& properties);
    enum class AssocOp { Associators, AssociatorNames, References, ReferenceNames };
    Response association(AssocOp op, const ObjectPathData& path, const std::string& assocClass,
                         const std::string& resultClass, const std::string& role, const std::string& resultRole,
                         const PropertyList& properties);
    CMPIContext* requestContext(Arena& arena, const std::string& nameSpace);
    // Makes `providerName` the provider of `className`.
    void serveClass(const std::string& className, const std::string& providerName);
};

// Marks the calling thread as running an enableIndications request for its scope.
class EnablingScope {
public:
    EnablingScope();
    ~EnablingScope();
    EnablingScope(const EnablingScope&) = delete;
    EnablingScope& operator=(const EnablingScope&) = delete;
};

// ---- Calls into providers ----------------------------------------------------------------

// A response of the host itself: a failure with its message.
inline Response failure(CMPIrc rc, const std::string& message)
{
    Response r;
    r.rc = rc;
    r.message = message;
    r.hasMessage = true;
    return r;
}

inline void takeStatus(Response& r, const CMPIStatus& st)
{
    r.rc = st.rc;
    r.hasMessage = st.msg != nullptr;
    if (st.msg != nullptr) {
        const char* text = st.msg->ft->getCharPtr(st.msg, nullptr);
        r.message = text != nullptr ? text : "";
    }
}

// Runs one call into a provider; a C++ exception escaping the provider becomes a failure.
template <class Call>
void callProvider(Response& r, Call&& call)
{
    try {
        takeStatus(r, call());
    } catch (const std::exception& e) {
        r.rc = CMPI_RC_ERR_FAILED;
        r.message = std::string("provider threw an exception: ") + e.what();
        r.hasMessage = true;
    } catch (...) {
        r.rc = CMPI_RC_ERR_FAILED;
        r.message = "provider threw an exception";
        r.hasMessage = true;
    }
}

// ---- Encapsulated objects ----------------------------------------------------------------

CMPIString* newStringObject(Arena& arena, std::string text);
CMPIObjectPath* newObjectPathObject(Arena& arena, ObjectPathData path);
CMPIInstance* newInstanceObject(Arena& arena, InstanceData instance);
CMPIArray* newArrayObject(Arena& arena, CMPIType elementType, std::vector<Value> elements);
// An array of `size` null elements, as the broker's newArray makes it.
CMPIArray* newNullArrayObject(Arena& arena, CMPIType elementType, CMPICount size);
CMPIArgs* newArgsObject(Arena& arena, std::vector<NamedValue> args);
CMPIDateTime* newDateTimeObject(Arena& arena, DateTimeValue value);
// An enumeration of the items; `flagged` hands each with CMPI_nullValue set.
CMPIEnumeration* newEnumerationObject(Arena& arena, std::vector<Value> items, bool flagged = false);
CMPIContext* newContextObject(Arena& arena, std::vector<NamedValue> entries);
CMPISelectExp* newSelectExpObject(Arena& arena, std::string query, std::string language);
// A result that copies what the provider hands over into `sink`.
CMPIResult* newResultObject(Arena& arena, Response& sink);

// The data of our own objects; null for null pointers or objects not made by this host.
const ObjectPathData* objectPathData(const CMPIObjectPath* op);
const InstanceData* instanceData(const CMPIInstance* inst);
const std::vector<NamedValue>* argsData(const CMPIArgs* args);
const std::vector<NamedValue>* contextData(const CMPIContext* ctx);
const DateTimeValue* dateTimeData(const CMPIDateTime* dt);
std::string selectExpQuery(const CMPISelectExp* se);

// A CMPI value converted to the host's own (deep copy). Sets `rc` to an error for values the
// host cannot take (unknown type, foreign object).
Value valueFromCmpi(const CMPIValue* value, CMPIType type, CMPIrc& rc);
// A host value as CMPI data, making broker objects in `arena` for encapsulated kinds.
CMPIData dataFromValue(Arena& arena, const Value& value);

CMPIStatus okStatus();
CMPIStatus cmpiStatusCode(CMPIrc rc);
CMPIStatus errorStatus(Arena& arena, CMPIrc rc, const std::string& message);
void setStatus(CMPIStatus* rc, CMPIrc code);
void setStatus(CMPIStatus* rc, Arena& arena, CMPIrc code, const std::string& message);

// Text of any of our objects for the broker's toString, and its CMPI type name.
std::string objectText(const void* object);
std::string objectTypeName(const void* object);

const CMPIBrokerFT* brokerFT();
const CMPIBrokerEncFT* brokerEncFT();
const CMPIBrokerExtFT* brokerExtFT();
const CMPIBrokerMemFT* brokerMemFT();

HostImpl& hostOf(const CMPIBroker* mb);

} // namespace cimhost::detail

#endif
