// The host's public face: loading classes and providers, and the requests, which run in an arena
// of their own.
#include "HostImpl.h"

#include <cimhost/CimHost.h>

namespace cimhost {

using detail::Arena;
using detail::ArenaScope;
using detail::HostImpl;

// Known codes map to their enumerator names; any other code reads as "CMPI status " plus its
// number, so 42 gives "CMPI status 42".
std::string statusName(CMPIrc rc)
{
    switch (rc) {
    case CMPI_RC_OK: return "CMPI_RC_OK";
    case CMPI_RC_ERR_FAILED: return "CMPI_RC_ERR_FAILED";
    case CMPI_RC_ERR_ACCESS_DENIED: return "CMPI_RC_ERR_ACCESS_DENIED";
    case CMPI_RC_ERR_INVALID_NAMESPACE: return "CMPI_RC_ERR_INVALID_NAMESPACE";
    case CMPI_RC_ERR_INVALID_PARAMETER: return "CMPI_RC_ERR_INVALID_PARAMETER";
    case CMPI_RC_ERR_INVALID_CLASS: return "CMPI_RC_ERR_INVALID_CLASS";
    case CMPI_RC_ERR_NOT_FOUND: return "CMPI_RC_ERR_NOT_FOUND";
    case CMPI_RC_ERR_NOT_SUPPORTED: return "CMPI_RC_ERR_NOT_SUPPORTED";
    case CMPI_RC_ERR_TYPE_MISMATCH: return "CMPI_RC_ERR_TYPE_MISMATCH";
    case CMPI_RC_ERR_METHOD_NOT_AVAILABLE: return "CMPI_RC_ERR_METHOD_NOT_AVAILABLE";
    case CMPI_RC_ERR_METHOD_NOT_FOUND: return "CMPI_RC_ERR_METHOD_NOT_FOUND";
    default: return "CMPI status " + std::to_string(static_cast<int>(rc));
    }
}

// All state lives in HostImpl; the public type only forwards to it.
CimHost::CimHost() : impl_(std::make_unique<HostImpl>()) {}

CimHost::~CimHost() = default;

ClassRegistry& CimHost::classes()
{
    return impl_->classes;
}

// Loads both the classes and the fixtures declared in the file. A file that fails leaves both
// unchanged, because loadText commits only at its end.
void CimHost::loadClasses(const std::string& path)
{
    impl_->classes.loadFile(path, impl_->fixtures);
}

void CimHost::addFixture(InstanceData instance)
{
    impl_->fixtures.push_back(std::move(instance));
}

// Looks up the five factory exports named "<provider>_Create_<Kind>MI" and calls each one it
// finds. The provider is registered only if at least one export was found and every factory it
// called returned an interface. On a throw, the provider and its library are released by their
// unique_ptr before they are ever registered.
void CimHost::loadProvider(const std::string& providerName, const std::string& libraryPath)
{
    if (impl_->providerNamed(providerName) != nullptr) {
        throw HostError("provider " + providerName + " is already loaded");
    }
    auto provider = std::make_unique<detail::LoadedProvider>();
    provider->name = providerName;
    provider->library = std::make_unique<detail::DynamicLibrary>(libraryPath);
    // The host arena is made current while the factories run, so broker objects made during those
    // calls belong to it rather than to a request arena.
    ArenaScope scope(impl_->hostArena);
    const CMPIBroker* mb = &impl_->broker;
    CMPIContext* ctx = impl_->hostContext;
    bool found = false;
    // slot is the provider field of the matching interface type; Factory is derived from it so
    // each export is called with the right signature.
    auto create = [&](const char* kind, auto*& slot) {
        using Interface = std::remove_reference_t<decltype(*slot)>;
        using Factory = Interface* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
        const std::string name = providerName + "_Create_" + kind + "MI";
        void* address = provider->library->symbol(name);
        // A missing export is not an error by itself; that kind is simply left without an
        // interface.
        if (address == nullptr) {
            return;
        }
        found = true;
        CMPIStatus status = detail::okStatus();
        slot = reinterpret_cast<Factory>(address)(mb, ctx, &status);
        if (slot == nullptr || slot->ft == nullptr) {
            throw HostError("factory " + name + " of " + libraryPath + " returned no interface (" +
                            statusName(status.rc) + ")");
        }
    };
    create("Instance", provider->instanceMI);
    create("Method", provider->methodMI);
    create("Association", provider->associationMI);
    create("Property", provider->propertyMI);
    create("Indication", provider->indicationMI);
    if (!found) {
        throw HostError("provider library " + libraryPath + " lacks the factory export " + providerName +
                        "_Create_InstanceMI (or any other " + providerName + "_Create_<Kind>MI)");
    }
    impl_->providers.push_back(std::move(provider));
}

// An unknown provider name answers false rather than throwing.
bool CimHost::hasInterface(const std::string& providerName, MIKind kind) const
{
    const detail::LoadedProvider* p = impl_->providerNamed(providerName);
    if (p == nullptr) {
        return false;
    }
    switch (kind) {
    case MIKind::Instance: return p->instanceMI != nullptr;
    case MIKind::Method: return p->methodMI != nullptr;
    case MIKind::Association: return p->associationMI != nullptr;
    case MIKind::Property: return p->propertyMI != nullptr;
    case MIKind::Indication: return p->indicationMI != nullptr;
    }
    return false;
}

void CimHost::serveClass(const std::string& className, const std::string& providerName)
{
    impl_->serveClass(className, providerName);
}

// The broker is a member of HostImpl, so its address stays valid as long as this host.
const CMPIBroker* CimHost::broker() const
{
    return &impl_->broker;
}

void CimHost::echoTraces(bool on)
{
    impl_->echoTraces = on;
}

void CimHost::serveAs(ServerBehaviour behaviour)
{
    // orderMutex guards behaviour; waiters on orderChanged are woken so they read the new value.
    std::lock_guard<std::mutex> lock(impl_->orderMutex);
    impl_->behaviour = behaviour;
    impl_->orderChanged.notify_all();
}

// Each request runs in an arena made for it and made current by ArenaScope. The arena is destroyed
// when the function returns.
Response CimHost::enumerateInstances(const ObjectPathData& path, const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->enumerateInstances(path, properties);
}

Response CimHost::enumerateInstanceNames(const ObjectPathData& path)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->enumerateInstanceNames(path);
}

Response CimHost::getInstance(const ObjectPathData& path, const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->getInstance(path, properties);
}

Response CimHost::answerGetInstance(const ObjectPathData& path, const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->answerGetInstance(path, properties);
}

Response CimHost::modifyInstance(const ObjectPathData& path, const InstanceData& instance,
                                 const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->modifyInstance(path, instance, properties);
}

Response CimHost::invokeMethod(const ObjectPathData& path, const std::string& method, const std::vector<NamedValue>& in)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->invokeMethod(path, method, in);
}

Response CimHost::associators(const ObjectPathData& path, const std::string& assocClass, const std::string& resultClass,
                              const std::string& role, const std::string& resultRole, const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->association(HostImpl::AssocOp::Associators, path, assocClass, resultClass, role, resultRole,
                              properties);
}

Response CimHost::associatorNames(const ObjectPathData& path, const std::string& assocClass,
                                  const std::string& resultClass, const std::string& role,
                                  const std::string& resultRole)
{
    // The Names operations pass nullopt as the property list, since they return paths only.
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->association(HostImpl::AssocOp::AssociatorNames, path, assocClass, resultClass, role, resultRole,
                              std::nullopt);
}

Response CimHost::references(const ObjectPathData& path, const std::string& resultClass, const std::string& role,
                             const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    // resultClass goes in the association-class argument and the result-class and result-role
    // arguments stay empty, the same mapping as the broker's references up-call.
    return impl_->association(HostImpl::AssocOp::References, path, resultClass, "", role, "", properties);
}

Response CimHost::referenceNames(const ObjectPathData& path, const std::string& resultClass, const std::string& role)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->association(HostImpl::AssocOp::ReferenceNames, path, resultClass, "", role, "", std::nullopt);
}

namespace {

// The CIM indication class every indication class derives from.
constexpr char kIndicationClass[] = "CIM_Indication";

// Runs an indication request on the provider of the class and on those of the classes derived
// from it, in turn; the first refusal is the answer (a CIM server refuses the whole subscription).
template <class Call>
Response indicationRequest(HostImpl& host, const std::string& className, Call&& call)
{
    // A class the registry knows but that does not derive from CIM_Indication is refused at once.
    // An unregistered name goes on to the provider lookup.
    const ClassDef* def = host.classes.find(className);
    if (def != nullptr && !host.classes.isA(className, kIndicationClass)) {
        return detail::failure(CMPI_RC_ERR_NOT_SUPPORTED, def->name + " is not an indication class");
    }
    const std::vector<detail::LoadedProvider*> targets = host.indicationProviders(className);
    // With no indication provider, the error names the cause. Either the serving provider has no
    // indication interface, or the class's provider was not loaded, or no provider serves the
    // class, or the class is unknown (CMPI_RC_ERR_INVALID_CLASS).
    if (targets.empty()) {
        detail::LoadedProvider* p = host.providerOf(className);
        if (p != nullptr) {
            return detail::failure(CMPI_RC_ERR_NOT_SUPPORTED, p->name + " serves no indications");
        }
        if (std::optional<Response> r = host.unloadedProviderFailure(className)) {
            return std::move(*r);
        }
        return host.knowsClass(className)
                   ? detail::failure(CMPI_RC_ERR_NOT_SUPPORTED, "no provider serves " + className)
                   : detail::failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + className);
    }
    Response r;
    // Each provider runs in a fresh arena with a fresh response, so r holds only the latest
    // answer. After a refusal the remaining providers are not called.
    for (detail::LoadedProvider* p : targets) {
        Arena arena(host);
        ArenaScope scope(arena);
        r = Response{};
        detail::callProvider(r, [&] { return call(arena, p->indicationMI); });
        if (!r.ok()) {
            break;
        }
    }
    // When every provider succeeds, the answer returned is that of the last one.
    return r;
}

} // namespace

// Each provider gets a WQL filter selecting everything from the path's class, together with the
// path as an object path; firstActivation is passed as 1 or 0.
Response CimHost::activateFilter(const ObjectPathData& path, bool firstActivation)
{
    HostImpl& host = *impl_;
    return indicationRequest(host, path.className, [&](Arena& arena, CMPIIndicationMI* mi) {
        CMPISelectExp* filter = detail::newSelectExpObject(arena, "SELECT * FROM " + path.className, "WQL");
        CMPIObjectPath* op = detail::newObjectPathObject(arena, path);
        return mi->ft->activateFilter(mi, host.requestContext(arena, path.nameSpace), filter, path.className.c_str(),
                                      op, firstActivation ? 1 : 0);
    });
}

// Uses the same filter and path as activateFilter; lastActivation is passed as 1 or 0.
Response CimHost::deActivateFilter(const ObjectPathData& path, bool lastActivation)
{
    HostImpl& host = *impl_;
    return indicationRequest(host, path.className, [&](Arena& arena, CMPIIndicationMI* mi) {
        CMPISelectExp* filter = detail::newSelectExpObject(arena, "SELECT * FROM " + path.className, "WQL");
        CMPIObjectPath* op = detail::newObjectPathObject(arena, path);
        return mi->ft->deActivateFilter(mi, host.requestContext(arena, path.nameSpace), filter, path.className.c_str(),
                                        op, lastActivation ? 1 : 0);
    });
}

Response CimHost::enableIndications(const std::string& className)
{
    HostImpl& host = *impl_;
    // The subscription is enabled once the providers have returned, as a server matches
    // indications against it only then.
    struct Enabling {
        // beginEnable runs on entry and endEnable on every exit. enabled is still false if
        // indicationRequest throws.
        HostImpl& host;
        const std::string& className;
        bool enabled = false;
        explicit Enabling(HostImpl& h, const std::string& c) : host(h), className(c) { host.beginEnable(); }
        ~Enabling() { host.endEnable(className, enabled); }
    } enabling(host, className);
    Response r;
    {
        // The EnablingScope ends before enabled is set, and so before endEnable runs in the
        // destructor of enabling.
        detail::EnablingScope scope;
        r = indicationRequest(host, className, [&](Arena& arena, CMPIIndicationMI* mi) {
            // Enable and disable build the request context with an empty namespace.
            return mi->ft->enableIndications(mi, host.requestContext(arena, ""));
        });
    }
    enabling.enabled = r.ok();
    return r;
}

Response CimHost::disableIndications(const std::string& className)
{
    HostImpl& host = *impl_;
    // The host is told of the disabling before any provider is called, and nothing is undone if a
    // provider refuses.
    host.beginDisable(className);
    return indicationRequest(host, className, [&](Arena& arena, CMPIIndicationMI* mi) {
        return mi->ft->disableIndications(mi, host.requestContext(arena, ""));
    });
}

namespace {

// Each record becomes a namespace and instance pair, in journal order.
std::vector<std::pair<std::string, InstanceData>> indicationList(const std::vector<detail::IndicationRecord>& records)
{
    std::vector<std::pair<std::string, InstanceData>> out;
    for (const auto& record : records) {
        out.emplace_back(record.nameSpace, record.instance);
    }
    return out;
}

} // namespace

std::vector<std::pair<std::string, InstanceData>> CimHost::deliveredIndications() const
{
    // Copied under journalMutex, because bDeliverIndication appends to these journals under the
    // same mutex, possibly from other threads.
    std::lock_guard<std::mutex> lock(impl_->journalMutex);
    return indicationList(impl_->indications);
}

std::vector<std::pair<std::string, InstanceData>> CimHost::droppedIndications() const
{
    std::lock_guard<std::mutex> lock(impl_->journalMutex);
    return indicationList(impl_->droppedIndications);
}

bool CimHost::awaitEnableThreads(std::chrono::milliseconds limit)
{
    return impl_->awaitEnableThreads(limit);
}

} // namespace cimhost
