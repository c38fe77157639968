// The host's requests: each finds the provider of the class (or its fixtures), calls it through
// its interface table with a fresh request path, result and context, and keeps what it hands back.
#include "HostImpl.h"

#include <cimhost/CimHost.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace cimhost {

namespace detail {

namespace {

// Reported as the principal in every context built by requestContext.
constexpr char kPrincipal[] = "cimhost";

std::string lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127; lowered names make
    // classProviders lookups case-insensitive.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A request's property list as the NULL-terminated list CMPI passes.
class CharList {
public:
    // An absent list gives get() nullptr, meaning every property; a present but empty list gives a
    // one-entry array holding only the terminating NULL, meaning none.
    explicit CharList(const PropertyList& list)
    {
        if (list) {
            for (const std::string& name : *list) {
                // The pointers point into the list's own strings, so the PropertyList must outlive
                // this object and stay unchanged while get()'s result is in use.
                pointers_.push_back(name.c_str());
            }
            pointers_.push_back(nullptr);
        }
    }
    const char** get() { return pointers_.empty() ? nullptr : pointers_.data(); }

private:
    std::vector<const char*> pointers_;
};

bool valuesMatch(const Value& a, const Value& b)
{
    // Two values that both give an unsigned number compare by number, so e.g. a uint8 5 and a
    // uint32 5 match; otherwise full Value equality decides.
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
    // Keys the candidate has but the request does not name are ignored, and a request with no keys
    // matches every candidate.
    for (const NamedValue& k : request.keys) {
        const Value* theirs = candidate.key(k.name);
        if (theirs == nullptr || !valuesMatch(k.value, *theirs)) {
            return false;
        }
    }
    return true;
}

// Whether the path names a key that its (known) class does not declare as a key.
bool hasUnknownKey(const ObjectPathData& path, const ClassDef* def)
{
    if (def == nullptr) {
        // With no class definition there is nothing to check against, so no key counts as unknown.
        return false;
    }
    return std::any_of(path.keys.begin(), path.keys.end(), [def](const NamedValue& k) {
        const PropertyDef* p = def->property(k.name);
        return p == nullptr || !p->key;
    });
}

InstanceData filtered(const InstanceData& instance, const PropertyList& properties, const ClassDef* def)
{
    // No list means every property is kept, path included.
    if (!properties) {
        return instance;
    }
    InstanceData out;
    out.path = instance.path;
    for (const NamedValue& p : instance.properties) {
        const PropertyDef* prop = def != nullptr ? def->property(p.name) : nullptr;
        // Key properties of a known class are always kept, whatever the list says; for an unknown
        // class only listed names survive, compared with namesEqual.
        const bool wanted =
            (prop != nullptr && prop->key) || std::any_of(properties->begin(), properties->end(),
                                                          [&](const std::string& n) { return namesEqual(n, p.name); });
        if (wanted) {
            out.properties.push_back(p);
        }
    }
    return out;
}

// Runs one call of the instance interface of the provider of the path's class, with a fresh
// request path, result and context; nullopt when no provider serves the class.
template <class Call>
std::optional<Response> instanceCall(HostImpl& host, const ObjectPathData& path, Call&& call)
{
    LoadedProvider* p = host.providerOf(path.className);
    if (p == nullptr) {
        // When no provider is found, this is a failure only if a named provider of the class is
        // not loaded and no fixture exists; otherwise it is nullopt and the caller falls back to
        // fixtures.
        return host.unloadedProviderFailure(path.className);
    }
    if (p->instanceMI == nullptr) {
        // A provider without an instance interface is a failure, not nullopt, so fixtures are not
        // consulted for its classes.
        return failure(CMPI_RC_ERR_NOT_SUPPORTED, p->name + " serves no instances");
    }
    // The path, result and context objects all live in the current arena; the result object writes
    // what the provider returns into r.
    Arena& arena = currentArena(host);
    Response r;
    CMPIObjectPath* op = newObjectPathObject(arena, path);
    CMPIResult* result = newResultObject(arena, r);
    const CMPIContext* ctx = host.requestContext(arena, path.nameSpace);
    callProvider(r, [&] { return call(p->instanceMI, ctx, result, op); });
    return r;
}

} // namespace

HostImpl::HostImpl()
{
    // Pointing the broker handle at this host lets up-calls from providers find it.
    broker.hdl = this;
    broker.bft = brokerFT();
    broker.eft = brokerEncFT();
    broker.xft = brokerExtFT();
    broker.mft = brokerMemFT();
    // This context, in the host arena, is what the destructor passes to each provider's cleanup.
    hostContext = requestContext(hostArena, "root/cimv2");
}

HostImpl::~HostImpl()
{
    // shutDown runs first, before any cleanup function is called.
    shutDown();
    ArenaScope scope(hostArena);
    for (auto& p : providers) {
        if (p->instanceMI != nullptr && p->instanceMI->ft->cleanup != nullptr) {
            // The third argument is CMPI's terminating flag, set here; each interface's cleanup is
            // called only if the provider has that interface and the table supplies the function.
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
    // Per-thread arenas are dropped only after all providers have been cleaned up.
    threadArenas.clear();
}

bool HostImpl::shouldFail(BrokerOp op)
{
    const size_t i = static_cast<size_t>(op);
    // Calls to each operation are counted from 1: with failAt set to 3, calls 1 and 2 return
    // false, call 3 returns true and call 4 false again; 0 disables either trigger.
    const unsigned call = calls[i].fetch_add(1) + 1;
    const unsigned thrown = throwAt[i].load();
    // throwAt is tested before failAt, so when both name the same call it throws instead of
    // returning true.
    if (thrown != 0 && call == thrown) {
        throw std::runtime_error("broker operation failed with an exception");
    }
    const unsigned at = failAt[i].load();
    return at != 0 && call == at;
}

LoadedProvider* HostImpl::providerNamed(const std::string& name) const
{
    for (const auto& p : providers) {
        // Provider names are matched exactly, including case, in load order.
        if (p->name == name) {
            return p.get();
        }
    }
    return nullptr;
}

LoadedProvider* HostImpl::providerOf(const std::string& className) const
{
    // A mapping from serveClass wins over the provider named in the class definition; a name whose
    // provider is not loaded gives nullptr.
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

std::optional<Response> HostImpl::unloadedProviderFailure(const std::string& className) const
{
    std::string name;
    const auto it = classProviders.find(lower(className));
    if (it != classProviders.end()) {
        name = it->second;
    } else if (const ClassDef* def = classes.find(className)) {
        name = def->provider;
    }
    // nullopt when no provider is named for the class, when that provider is loaded, or when
    // fixtures of the class exist, so that callers can fall back to fixtures.
    if (name.empty() || providerNamed(name) != nullptr ||
        std::any_of(fixtures.begin(), fixtures.end(),
                    [&](const InstanceData& f) { return namesEqual(f.path.className, className); })) {
        return std::nullopt;
    }
    return failure(CMPI_RC_ERR_FAILED, "provider " + name + " of " + className + " is not loaded");
}

bool HostImpl::knowsClass(const std::string& className) const
{
    // A class counts as known if it is defined, has a loaded provider, or has at least one
    // fixture.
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
    // Keys are rebuilt in the class's declared order; a property value wins over the same key in
    // the stored path, keys found in neither are dropped, and non-key entries of the stored path
    // are not copied.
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
    if (std::optional<Response> r = instanceCall(
            *this, path,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* result, const CMPIObjectPath* op) {
                return mi->ft->enumerateInstances(mi, ctx, result, op, list.get());
            })) {
        return std::move(*r);
    }
    // Reached when no provider answered; an unknown class fails, while a known class with no
    // fixtures gives an empty but finished result.
    if (!knowsClass(path.className)) {
        return failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + path.className);
    }
    Response r;
    const ClassDef* def = classes.find(path.className);
    for (const InstanceData* f : fixturesOf(path)) {
        r.instances.push_back(filtered(*f, properties, def));
        // filtered copies the fixture's stored path, so it is replaced with the path rebuilt from
        // the class keys.
        r.instances.back().path = pathOfInstance(*f);
        r.sequence.push_back(Response::Item::Instance);
    }
    // The fixture answer always ends with exactly one Done, as a well-behaved provider would.
    r.doneCount = 1;
    r.sequence.push_back(Response::Item::Done);
    return r;
}

Response HostImpl::enumerateInstanceNames(const ObjectPathData& path)
{
    if (std::optional<Response> r = instanceCall(
            *this, path,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* result, const CMPIObjectPath* op) {
                return mi->ft->enumerateInstanceNames(mi, ctx, result, op);
            })) {
        return std::move(*r);
    }
    // Same fallback as enumerateInstances, returning rebuilt paths instead of instances.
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
    if (std::optional<Response> r = instanceCall(
            *this, path,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* result, const CMPIObjectPath* op) {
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
        // A request with no keys never matches a fixture and so ends as NOT_FOUND; only the first
        // matching fixture is returned.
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

Response HostImpl::answerGetInstance(const ObjectPathData& path, const PropertyList& properties)
{
    // A path naming a key the known class does not declare fails before any provider is asked.
    if (hasUnknownKey(path, classes.find(path.className))) {
        return failure(CMPI_RC_ERR_NOT_FOUND, "no instance " + path.toString());
    }
    Response r = getInstance(path, properties);
    // A provider that reports success but hands back no instance is turned into NOT_FOUND.
    if (r.ok() && r.instances.empty()) {
        return failure(CMPI_RC_ERR_NOT_FOUND, "no instance " + path.toString());
    }
    return r;
}

Response HostImpl::modifyInstance(const ObjectPathData& path, const InstanceData& instance,
                                  const PropertyList& properties)
{
    CharList list(properties);
    if (std::optional<Response> r = instanceCall(
            *this, path,
            [&](CMPIInstanceMI* mi, const CMPIContext* ctx, const CMPIResult* result, const CMPIObjectPath* op) {
                // The changed instance is built inside the call, so it is made in whatever arena
                // is current at that moment.
                const CMPIInstance* modified = newInstanceObject(currentArena(*this), instance);
                return mi->ft->modifyInstance(mi, ctx, result, op, modified, list.get());
            })) {
        return std::move(*r);
    }
    // Changes are never applied to fixtures: a known class without an instance provider gives
    // NOT_SUPPORTED.
    return knowsClass(path.className)
               ? failure(CMPI_RC_ERR_NOT_SUPPORTED, "no provider serves changes of " + path.className)
               : failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + path.className);
}

Response HostImpl::invokeMethod(const ObjectPathData& path, const std::string& method,
                                const std::vector<NamedValue>& in)
{
    Arena& arena = currentArena(*this);
    // As a CIM server, only a method the class declares is called.
    const ClassDef* def = classes.find(path.className);
    // Only a defined class is checked; a method called on an undefined class passes this step.
    if (def != nullptr && def->method(method) == nullptr) {
        return failure(CMPI_RC_ERR_METHOD_NOT_FOUND, "no method " + method + " in class " + def->name);
    }
    LoadedProvider* p = providerOf(path.className);
    if (p == nullptr) {
        if (std::optional<Response> r = unloadedProviderFailure(path.className)) {
            return std::move(*r);
        }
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
    // The provider fills this empty args object, and its contents are copied into the response
    // after the call.
    CMPIArgs* outArgs = newArgsObject(arena, {});
    callProvider(r, [&] {
        return p->methodMI->ft->invokeMethod(p->methodMI, ctx, result, op, method.c_str(), inArgs, outArgs);
    });
    r.outArgs = *argsData(outArgs);
    return r;
}

Response HostImpl::association(AssocOp op, const ObjectPathData& path, const std::string& assocClass,
                               const std::string& resultClass, const std::string& role, const std::string& resultRole,
                               const PropertyList& properties)
{
    Arena& arena = currentArena(*this);
    // The association class's provider, or every association provider when none is named.
    std::vector<LoadedProvider*> targets;
    if (!assocClass.empty()) {
        const ClassDef* def = classes.find(assocClass);
        // A named class that is defined but not an association is rejected; an undefined one is
        // passed on.
        if (def != nullptr && !def->association) {
            return failure(CMPI_RC_ERR_INVALID_PARAMETER, def->name + " is not an association");
        }
        LoadedProvider* p = providerOf(assocClass);
        if (p == nullptr) {
            if (std::optional<Response> r = unloadedProviderFailure(assocClass)) {
                return std::move(*r);
            }
            // A known class with no provider gives an empty, successful response with no Done
            // item.
            return knowsClass(assocClass) ? Response{}
                                          : failure(CMPI_RC_ERR_INVALID_CLASS, "unknown class " + assocClass);
        }
        if (p->associationMI == nullptr) {
            return failure(CMPI_RC_ERR_NOT_SUPPORTED, p->name + " serves no associations");
        }
        targets.push_back(p);
    } else {
        // Without an association class every loaded association provider is asked, in load order.
        for (const auto& p : providers) {
            if (p->associationMI != nullptr) {
                targets.push_back(p.get());
            }
        }
    }
    Response r;
    // Empty filter strings are passed as NULL, which CMPI takes as no filter.
    auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
    // Each provider gets its own path, result and context, but all write into the same response r.
    for (LoadedProvider* p : targets) {
        CharList list(properties);
        CMPIObjectPath* cop = newObjectPathObject(arena, path);
        CMPIResult* result = newResultObject(arena, r);
        CMPIContext* ctx = requestContext(arena, path.nameSpace);
        CMPIAssociationMI* mi = p->associationMI;
        callProvider(r, [&] {
            switch (op) {
            case AssocOp::Associators:
                return mi->ft->associators(mi, ctx, result, cop, orNull(assocClass), orNull(resultClass), orNull(role),
                                           orNull(resultRole), list.get());
            case AssocOp::AssociatorNames:
                return mi->ft->associatorNames(mi, ctx, result, cop, orNull(assocClass), orNull(resultClass),
                                               orNull(role), orNull(resultRole));
            case AssocOp::References:
                return mi->ft->references(mi, ctx, result, cop, orNull(assocClass), orNull(role), list.get());
            case AssocOp::ReferenceNames:
            // ReferenceNames and any other value share this branch.
            default: return mi->ft->referenceNames(mi, ctx, result, cop, orNull(assocClass), orNull(role));
            }
        });
        // The first failing provider ends the loop, so later providers are never called.
        if (!r.ok()) {
            break;
        }
    }
    return r;
}

std::vector<LoadedProvider*> HostImpl::indicationProviders(const std::string& className) const
{
    std::vector<LoadedProvider*> out;
    auto add = [&out](LoadedProvider* p) {
        if (p != nullptr && p->indicationMI != nullptr && std::find(out.begin(), out.end(), p) == out.end()) {
            out.push_back(p);
        }
    };
    // The class's own provider comes first, then providers of every class that isA reports as
    // being of className, each listed once and only if it has an indication interface.
    add(providerOf(className));
    for (const ClassDef* def : classes.all()) {
        if (classes.isA(def->name, className)) {
            add(providerOf(def->name));
        }
    }
    return out;
}

void HostImpl::serveClass(const std::string& className, const std::string& providerName)
{
    // Keys are lowered to match providerOf's lookup; a later call replaces an earlier provider for
    // the same class.
    classProviders[lower(className)] = providerName;
}

} // namespace detail

} // namespace cimhost
