#include "HostImpl.h"

#include <cimhost/CimHost.h>

#include <algorithm>
#include <cctype>

namespace cimhost {

namespace detail {

namespace {

constexpr char kPrincipal[] = "cimhost";

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A request's property list as the NULL-terminated list CMPI passes.
class CharList {
public:
    explicit CharList(const PropertyList& list)
    {
        if (list) {
            for (const std::string& name : *list) {
                pointers_.push_back(name.c_str());
            }
            pointers_.push_back(nullptr);
        }
    }
    const char** get() { return pointers_.empty() ? nullptr : pointers_.data(); }

private:
    std::vector<const char*> pointers_;
};

void takeStatus(Response& r, const CMPIStatus& st)
{
    r.rc = st.rc;
    r.hasMessage = st.msg != nullptr;
    if (st.msg != nullptr) {
        const char* text = st.msg->ft->getCharPtr(st.msg, nullptr);
        r.message = text != nullptr ? text : "";
    }
}

Response failure(CMPIrc rc, const std::string& message)
{
    Response r;
    r.rc = rc;
    r.message = message;
    r.hasMessage = true;
    return r;
}

bool valuesMatch(const Value& a, const Value& b)
{
    const std::optional<CMPIUint64> na = a.asUnsigned();
    const std::optional<CMPIUint64> nb = b.asUnsigned();
    if (na && nb) {
        return *na == *nb;
    }
    return a == b;
}

// True when every key of the request names the candidate's value.
bool keysMatch(const ObjectPathData& request, const ObjectPathData& candidate)
{
    for (const NamedValue& k : request.keys) {
        const Value* theirs = candidate.key(k.name);
        if (theirs == nullptr || !valuesMatch(k.value, *theirs)) {
            return false;
        }
    }
    return true;
}

InstanceData filtered(const InstanceData& instance, const PropertyList& properties,
                      const ClassDef* def)
{
    if (!properties) {
        return instance;
    }
    InstanceData out;
    out.path = instance.path;
    for (const NamedValue& p : instance.properties) {
        const PropertyDef* prop = def != nullptr ? def->property(p.name) : nullptr;
        const bool wanted =
            (prop != nullptr && prop->key) ||
            std::any_of(properties->begin(), properties->end(),
                        [&](const std::string& n) { return namesEqual(n, p.name); });
        if (wanted) {
            out.properties.push_back(p);
        }
    }
    return out;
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

// Runs one call of the instance interface of the provider of the path's class, with a fresh
// request path, result and context; nullopt when no provider serves the class.
template <class Call>
std::optional<Response> instanceCall(HostImpl& host, const ObjectPathData& path, Call&& call)
{
    LoadedProvider* p = host.providerOf(path.className);
    if (p == nullptr) {
        return std::nullopt;
    }
    if (p->instanceMI == nullptr) {
        return failure(CMPI_RC_ERR_NOT_SUPPORTED, p->name + " serves no instances");
    }
    Arena& arena = currentArena(host);
    Response r;
    CMPIObjectPath* op = newObjectPathObject(arena, path);
    CMPIResult* result = newResultObject(arena, r);
    const CMPIContext* ctx = host.requestContext(arena, path.nameSpace);
    callProvider(r, [&] { return call(p->instanceMI, ctx, result, op); });
    return r;
}

}  // namespace

HostImpl::HostImpl()
{
    broker.hdl = this;
    broker.bft = brokerFT();
    broker.eft = brokerEncFT();
    broker.xft = brokerExtFT();
    broker.mft = brokerMemFT();
    hostContext = requestContext(hostArena, "root/cimv2");
}

HostImpl::~HostImpl()
{
    ArenaScope scope(hostArena);
    for (auto& p : providers) {
        if (p->instanceMI != nullptr && p->instanceMI->ft->cleanup != nullptr) {
            p->instanceMI->ft->cleanup(p->instanceMI, hostContext, 1);
        }
        if (p->methodMI != nullptr && p->methodMI->ft->cleanup != nullptr) {
            p->methodMI->ft->cleanup(p->methodMI, hostContext, 1);
        }
        if (p->associationMI != nullptr && p->associationMI->ft->cleanup != nullptr) {
            p->associationMI->ft->cleanup(p->associationMI, hostContext, 1);
        }
        if (p->propertyMI != nullptr && p->propertyMI->ft->cleanup != nullptr) {
            p->propertyMI->ft->cleanup(p->propertyMI, hostContext, 1);
        }
        if (p->indicationMI != nullptr && p->indicationMI->ft->cleanup != nullptr) {
            p->indicationMI->ft->cleanup(p->indicationMI, hostContext, 1);
        }
    }
    threadArenas.clear();
}

bool HostImpl::shouldFail(FaultOp op)
{
    const size_t i = static_cast<size_t>(op);
    const unsigned call = calls[i].fetch_add(1) + 1;
    const unsigned thrown = throwAt[i].load();
    if (thrown != 0 && call == thrown) {
        throw std::runtime_error("broker operation failed with an exception");
    }
    const unsigned at = failAt[i].load();
    return at != 0 && call == at;
}

LoadedProvider* HostImpl::providerNamed(const std::string& name) const
{
    for (const auto& p : providers) {
        if (p->name == name) {
            return p.get();
        }
    }
    return nullptr;
}

LoadedProvider* HostImpl::providerOf(const std::string& className) const
{
    const auto it = classProviders.find(lower(className));
    if (it != classProviders.end()) {
        return providerNamed(it->second);
    }
    const ClassDef* def = classes.find(className);
    if (def != nullptr && !def->provider.empty()) {
        return providerNamed(def->provider);
    }
    return nullptr;
}

std::vector<const InstanceData*> HostImpl::fixturesOf(const ObjectPathData& path) const
{
    std::vector<const InstanceData*> out;
    for (const InstanceData& f : fixtures) {
        if (namesEqual(f.path.className, path.className) &&
            (path.nameSpace.empty() || f.path.nameSpace.empty() || f.path.nameSpace == path.nameSpace)) {
            out.push_back(&f);
        }
    }
    return out;
}

bool HostImpl::knowsClass(const std::string& className) const
{
    if (classes.find(className) != nullptr || providerOf(className) != nullptr) {
        return true;
    }
    return std::any_of(fixtures.begin(), fixtures.end(),
                       [&](const InstanceData& f) { return namesEqual(f.path.className, className); });
}

ObjectPathData HostImpl::pathOfInstance(const InstanceData& instance) const
{
    const ClassDef* def = classes.find(instance.path.className);
    if (def == nullptr) {
        return instance.path;
    }
    ObjectPathData path;
    path.nameSpace = instance.path.nameSpace;
    path.host = instance.path.host;
    path.className = instance.path.className;
    for (const PropertyDef& p : def->properties) {
        if (!p.key) {
            continue;
        }
        if (const Value* v = instance.property(p.name)) {
            path.keys.push_back({p.name, *v});
        } else if (const Value* k = instance.path.key(p.name)) {
            path.keys.push_back({p.name, *k});
        }
    }
    return path;
}

CMPIContext* HostImpl::requestContext(Arena& arena, const std::string& nameSpace)
{
    return newContextObject(arena, {{CMPIInitNameSpace, Value::ofString(nameSpace)},
                                    {CMPIInvocationFlags, Value::ofUint32(0)},
                                    {CMPIPrincipal, Value::ofString(kPrincipal)}});
}

Response HostImpl::enumerateInstances(const ObjectPathData& path, const PropertyList& properties)
{
    CharList list(properties);
    if (std::optional<Response> r = instanceCall(*this, path, [&](CMPIInstanceMI* mi, const CMPIContext* ctx,
                                                                   const CMPIResult* result, const CMPIObjectPath* op) {
            return mi->ft->enumerateInstances(mi, ctx, result, op, list.get());
        })) {
        return std::move(*r);
    }
    if (!knowsClass(path.className)) {
        return failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + path.className);
    }
    Response r;
    const ClassDef* def = classes.find(path.className);
    for (const InstanceData* f : fixturesOf(path)) {
        r.instances.push_back(filtered(*f, properties, def));
        r.instances.back().path = pathOfInstance(*f);
        r.sequence.push_back(Response::Item::Instance);
    }
    r.doneCount = 1;
    r.sequence.push_back(Response::Item::Done);
    return r;
}

Response HostImpl::enumerateInstanceNames(const ObjectPathData& path)
{
    if (std::optional<Response> r = instanceCall(*this, path, [&](CMPIInstanceMI* mi, const CMPIContext* ctx,
                                                                   const CMPIResult* result, const CMPIObjectPath* op) {
            return mi->ft->enumerateInstanceNames(mi, ctx, result, op);
        })) {
        return std::move(*r);
    }
    if (!knowsClass(path.className)) {
        return failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + path.className);
    }
    Response r;
    for (const InstanceData* f : fixturesOf(path)) {
        r.names.push_back(pathOfInstance(*f));
        r.sequence.push_back(Response::Item::ObjectPath);
    }
    r.doneCount = 1;
    r.sequence.push_back(Response::Item::Done);
    return r;
}

Response HostImpl::getInstance(const ObjectPathData& path, const PropertyList& properties)
{
    CharList list(properties);
    if (std::optional<Response> r = instanceCall(*this, path, [&](CMPIInstanceMI* mi, const CMPIContext* ctx,
                                                                   const CMPIResult* result, const CMPIObjectPath* op) {
            return mi->ft->getInstance(mi, ctx, result, op, list.get());
        })) {
        return std::move(*r);
    }
    if (!knowsClass(path.className)) {
        return failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + path.className);
    }
    Response r;
    const ClassDef* def = classes.find(path.className);
    for (const InstanceData* f : fixturesOf(path)) {
        if (!path.keys.empty() && keysMatch(path, pathOfInstance(*f))) {
            r.instances.push_back(filtered(*f, properties, def));
            r.instances.back().path = pathOfInstance(*f);
            r.sequence.push_back(Response::Item::Instance);
            break;
        }
    }
    if (r.instances.empty()) {
        return failure(CMPI_RC_ERR_NOT_FOUND, "no instance " + path.toString());
    }
    r.doneCount = 1;
    r.sequence.push_back(Response::Item::Done);
    return r;
}

Response HostImpl::invokeMethod(const ObjectPathData& path, const std::string& method,
                                const std::vector<NamedValue>& in)
{
    Arena& arena = currentArena(*this);
    LoadedProvider* p = providerOf(path.className);
    if (p == nullptr) {
        return knowsClass(path.className)
                   ? failure(CMPI_RC_ERR_NOT_SUPPORTED, "no provider serves methods of " + path.className)
                   : failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + path.className);
    }
    if (p->methodMI == nullptr) {
        return failure(CMPI_RC_ERR_NOT_SUPPORTED, p->name + " serves no methods");
    }
    Response r;
    CMPIObjectPath* op = newObjectPathObject(arena, path);
    CMPIResult* result = newResultObject(arena, r);
    CMPIContext* ctx = requestContext(arena, path.nameSpace);
    CMPIArgs* inArgs = newArgsObject(arena, in);
    CMPIArgs* outArgs = newArgsObject(arena, {});
    callProvider(r, [&] {
        return p->methodMI->ft->invokeMethod(p->methodMI, ctx, result, op, method.c_str(), inArgs, outArgs);
    });
    r.outArgs = *argsData(outArgs);
    return r;
}

Response HostImpl::association(AssocOp op, const ObjectPathData& path, const std::string& assocClass,
                               const std::string& resultClass, const std::string& role,
                               const std::string& resultRole, const PropertyList& properties)
{
    Arena& arena = currentArena(*this);
    // The association class's provider, or every association provider when none is named.
    std::vector<LoadedProvider*> targets;
    if (!assocClass.empty()) {
        LoadedProvider* p = providerOf(assocClass);
        if (p == nullptr) {
            return knowsClass(assocClass)
                       ? Response{}
                       : failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + assocClass);
        }
        if (p->associationMI == nullptr) {
            return failure(CMPI_RC_ERR_NOT_SUPPORTED, p->name + " serves no associations");
        }
        targets.push_back(p);
    } else {
        for (const auto& p : providers) {
            if (p->associationMI != nullptr) {
                targets.push_back(p.get());
            }
        }
    }
    Response r;
    auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    for (LoadedProvider* p : targets) {
        CharList list(properties);
        CMPIObjectPath* cop = newObjectPathObject(arena, path);
        CMPIResult* result = newResultObject(arena, r);
        CMPIContext* ctx = requestContext(arena, path.nameSpace);
        CMPIAssociationMI* mi = p->associationMI;
        callProvider(r, [&] {
            switch (op) {
            case AssocOp::Associators:
                return mi->ft->associators(mi, ctx, result, cop, orNull(assocClass), orNull(resultClass),
                                           orNull(role), orNull(resultRole), list.get());
            case AssocOp::AssociatorNames:
                return mi->ft->associatorNames(mi, ctx, result, cop, orNull(assocClass),
                                               orNull(resultClass), orNull(role), orNull(resultRole));
            case AssocOp::References:
                return mi->ft->references(mi, ctx, result, cop, orNull(assocClass), orNull(role), list.get());
            case AssocOp::ReferenceNames:
            default:
                return mi->ft->referenceNames(mi, ctx, result, cop, orNull(assocClass), orNull(role));
            }
        });
        if (!r.ok()) {
            break;
        }
    }
    return r;
}

}  // namespace detail

using detail::Arena;
using detail::ArenaScope;
using detail::HostImpl;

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

CimHost::CimHost() : impl_(std::make_unique<HostImpl>()) {}

CimHost::~CimHost() = default;

ClassRegistry& CimHost::classes()
{
    return impl_->classes;
}

void CimHost::loadClasses(const std::string& path)
{
    impl_->classes.loadFile(path, impl_->fixtures);
}

void CimHost::addFixture(InstanceData instance)
{
    impl_->fixtures.push_back(std::move(instance));
}

void CimHost::loadProvider(const std::string& providerName, const std::string& libraryPath)
{
    if (impl_->providerNamed(providerName) != nullptr) {
        throw HostError("provider " + providerName + " is already loaded");
    }
    auto provider = std::make_unique<detail::LoadedProvider>();
    provider->name = providerName;
    provider->library = std::make_unique<detail::DynamicLibrary>(libraryPath);
    ArenaScope scope(impl_->hostArena);
    const CMPIBroker* mb = &impl_->broker;
    CMPIContext* ctx = impl_->hostContext;
    bool found = false;
    auto create = [&](const char* kind, auto*& slot) {
        using Interface = std::remove_reference_t<decltype(*slot)>;
        using Factory = Interface* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
        const std::string name = providerName + "_Create_" + kind + "MI";
        void* address = provider->library->symbol(name);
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
    impl_->classProviders[detail::lower(className)] = providerName;
}

const CMPIBroker* CimHost::broker() const
{
    return &impl_->broker;
}

void CimHost::echoTraces(bool on)
{
    impl_->echoTraces = on;
}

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

Response CimHost::invokeMethod(const ObjectPathData& path, const std::string& method,
                               const std::vector<NamedValue>& in)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->invokeMethod(path, method, in);
}

Response CimHost::associators(const ObjectPathData& path, const std::string& assocClass,
                              const std::string& resultClass, const std::string& role,
                              const std::string& resultRole, const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->association(HostImpl::AssocOp::Associators, path, assocClass, resultClass, role,
                              resultRole, properties);
}

Response CimHost::associatorNames(const ObjectPathData& path, const std::string& assocClass,
                                  const std::string& resultClass, const std::string& role,
                                  const std::string& resultRole)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->association(HostImpl::AssocOp::AssociatorNames, path, assocClass, resultClass, role,
                              resultRole, std::nullopt);
}

Response CimHost::references(const ObjectPathData& path, const std::string& resultClass,
                             const std::string& role, const PropertyList& properties)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->association(HostImpl::AssocOp::References, path, resultClass, "", role, "", properties);
}

Response CimHost::referenceNames(const ObjectPathData& path, const std::string& resultClass,
                                 const std::string& role)
{
    Arena arena(*impl_);
    ArenaScope scope(arena);
    return impl_->association(HostImpl::AssocOp::ReferenceNames, path, resultClass, "", role, "",
                              std::nullopt);
}

namespace {

template <class Call>
Response indicationRequest(HostImpl& host, const std::string& className, Call&& call)
{
    detail::LoadedProvider* p = host.providerOf(className);
    if (p == nullptr) {
        Response r;
        r.rc = host.knowsClass(className) ? CMPI_RC_ERR_NOT_SUPPORTED : CMPI_RC_ERR_INVALID_CLASS;
        r.message = (r.rc == CMPI_RC_ERR_INVALID_CLASS ? "unknown class " : "no provider serves ") + className;
        r.hasMessage = true;
        return r;
    }
    if (p->indicationMI == nullptr) {
        Response r;
        r.rc = CMPI_RC_ERR_NOT_SUPPORTED;
        r.message = p->name + " serves no indications";
        r.hasMessage = true;
        return r;
    }
    Arena arena(host);
    ArenaScope scope(arena);
    Response r;
    detail::callProvider(r, [&] { return call(arena, p->indicationMI); });
    return r;
}

}  // namespace

Response CimHost::activateFilter(const ObjectPathData& path, bool firstActivation)
{
    HostImpl& host = *impl_;
    return indicationRequest(host, path.className, [&](Arena& arena, CMPIIndicationMI* mi) {
        CMPISelectExp* filter = detail::newSelectExpObject(arena, "SELECT * FROM " + path.className, "WQL");
        CMPIObjectPath* op = detail::newObjectPathObject(arena, path);
        return mi->ft->activateFilter(mi, host.requestContext(arena, path.nameSpace), filter,
                                      path.className.c_str(), op, firstActivation ? 1 : 0);
    });
}

Response CimHost::deActivateFilter(const ObjectPathData& path, bool lastActivation)
{
    HostImpl& host = *impl_;
    return indicationRequest(host, path.className, [&](Arena& arena, CMPIIndicationMI* mi) {
        CMPISelectExp* filter = detail::newSelectExpObject(arena, "SELECT * FROM " + path.className, "WQL");
        CMPIObjectPath* op = detail::newObjectPathObject(arena, path);
        return mi->ft->deActivateFilter(mi, host.requestContext(arena, path.nameSpace), filter,
                                        path.className.c_str(), op, lastActivation ? 1 : 0);
    });
}

Response CimHost::enableIndications(const std::string& className)
{
    HostImpl& host = *impl_;
    return indicationRequest(host, className, [&](Arena& arena, CMPIIndicationMI* mi) {
        return mi->ft->enableIndications(mi, host.requestContext(arena, ""));
    });
}

Response CimHost::disableIndications(const std::string& className)
{
    HostImpl& host = *impl_;
    return indicationRequest(host, className, [&](Arena& arena, CMPIIndicationMI* mi) {
        return mi->ft->disableIndications(mi, host.requestContext(arena, ""));
    });
}

std::vector<std::pair<std::string, InstanceData>> CimHost::deliveredIndications() const
{
    std::lock_guard<std::mutex> lock(impl_->journalMutex);
    std::vector<std::pair<std::string, InstanceData>> out;
    for (const auto& record : impl_->indications) {
        out.emplace_back(record.nameSpace, record.instance);
    }
    return out;
}

}  // namespace cimhost
