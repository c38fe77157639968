// Instances as the broker hands them out: typed properties, the property filter and the path.
#include "ObjectKinds.h"

#include <algorithm>

namespace cimhost::detail {

namespace {

// Implements the CMPI instance function table over InstanceObj, whose properties are an ordered
// list of name/value pairs in data.properties. Each entry resolves its handle through instSelf and
// reports CMPI_RC_ERR_INVALID_HANDLE when that yields null. Setting a property checks its type
// against the class definition, converts the value, then replaces a same-named entry in place or
// appends a new one. classOf caches the class found by the path's class name; it only caches a
// hit, so an unknown class is looked up again on every call. instSetObjectPath clears that cache.
// Once a property filter is set, it prunes stored properties and silently drops later sets outside
// it, though key properties of a known class always pass.
const ClassDef* classOf(InstanceObj& o, const HostImpl& host)
{
    if (o.classDef == nullptr) {
        o.classDef = host.classes.find(o.data.path.className);
    }
    return o.classDef;
}

// The copy is built in the host's current arena, not the source's, and is passed through
// handedOut. It carries the filter, so later sets on it are dropped the same way. The cached
// classDef is not copied and is looked up again on first need.
CMPIInstance* instClone(const CMPIInstance* inst, CMPIStatus* rc)
{
    InstanceObj* o = instSelf(inst);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    CMPIInstance* copy = newInstanceObject(currentArena(o->arena->host()), o->data);
    InstanceObj* c = instSelf(copy);
    c->filtered = o->filtered;
    c->filter = o->filter;
    return handedOut(*c->arena, copy);
}

CMPIData instGetProperty(const CMPIInstance* inst, const char* name, CMPIStatus* rc)
{
    InstanceObj* o = instSelf(inst);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    // A missing or null name gives CMPI_RC_ERR_NO_SUCH_PROPERTY with the notFound and nullValue
    // state bits set. A found value is copied into the current arena.
    return listGet(o->arena->host(), o->data.properties, name, CMPI_RC_ERR_NO_SUCH_PROPERTY, rc);
}

CMPIData instGetPropertyAt(const CMPIInstance* inst, CMPICount index, CMPIString** name, CMPIStatus* rc)
{
    InstanceObj* o = instSelf(inst);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    return listGetAt(o->arena->host(), o->data.properties, index, name, rc);
}

CMPICount instPropertyCount(const CMPIInstance* inst, CMPIStatus* rc)
{
    InstanceObj* o = instSelf(inst);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    // A bad handle reports a count of zero as well as the error status.
    return o == nullptr ? 0 : static_cast<CMPICount>(o->data.properties.size());
}

// A name passes when no filter is set, when it matches a filter entry by namesEqual, or when its
// known class declares it as a key. For example, with filter {"Name"} on a class keyed by "Id",
// "Id" and "name" pass but "Size" does not.
bool passesFilter(InstanceObj& o, const HostImpl& host, const std::string& name)
{
    if (!o.filtered) {
        return true;
    }
    for (const std::string& allowed : o.filter) {
        if (namesEqual(allowed, name)) {
            return true;
        }
    }
    const ClassDef* def = classOf(o, host);
    const PropertyDef* prop = def != nullptr ? def->property(name) : nullptr;
    return prop != nullptr && prop->key;
}

CMPIStatus instSetProperty(const CMPIInstance* inst, const char* name, const CMPIValue* value, CMPIType type)
{
    InstanceObj* o = instSelf(inst);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (name == nullptr || *name == '\0') {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    HostImpl& host = o->arena->host();
    const std::string key(name);
    const ClassDef* def = classOf(*o, host);
    const PropertyDef* prop = def != nullptr ? def->property(key) : nullptr;
    // CMPI_null as the declared type means no type check: the property is undeclared or its class
    // is unknown.
    const CMPIType declared = prop != nullptr ? prop->type : static_cast<CMPIType>(CMPI_null);
    CMPIType normal = type;
    // A chars type counts as string for the check while its array bit is kept, so CMPI_charsA
    // compares as CMPI_stringA. valueFromCmpi still receives the caller's original type.
    if ((type & ~CMPI_ARRAY) == CMPI_chars) {
        normal = static_cast<CMPIType>((type & CMPI_ARRAY) | CMPI_string);
    }
    if (declared != CMPI_null && declared != normal) {
        return cmpiStatusCode(CMPI_RC_ERR_TYPE_MISMATCH);
    }
    CMPIrc rc = CMPI_RC_OK;
    Value v = valueFromCmpi(value, type, rc);
    if (rc != CMPI_RC_OK) {
        return cmpiStatusCode(rc);
    }
    // A reference names an object of the class it declares or of a subclass; an object of a
    // class the host does not know may be either.
    if (prop != nullptr && declared == CMPI_ref && !prop->referenceClass.empty() && v.ref &&
        host.classes.find(v.ref->className) != nullptr && !host.classes.isA(v.ref->className, prop->referenceClass)) {
        return cmpiStatusCode(CMPI_RC_ERR_TYPE_MISMATCH);
    }
    // The filter is applied only after conversion and the reference check, so a bad value fails
    // even for a name the filter would drop. A dropped name still returns OK.
    if (!passesFilter(*o, host, key)) {
        return okStatus();
    }
    // Replacing in place keeps the entry's position, so indices used by instGetPropertyAt stay
    // stable.
    if (NamedValue* existing = findNamed(o->data.properties, key)) {
        existing->value = std::move(v);
    } else {
        o->data.properties.push_back({key, std::move(v)});
    }
    return okStatus();
}

CMPIObjectPath* instGetObjectPath(const CMPIInstance* inst, CMPIStatus* rc)
{
    InstanceObj* o = instSelf(inst);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    HostImpl& host = o->arena->host();
    setStatus(rc, CMPI_RC_OK);
    // Each call builds a fresh path object from host.pathOfInstance, so edits to the returned path
    // leave the instance's own path unchanged.
    return newObjectPathObject(currentArena(host), host.pathOfInstance(o->data));
}

// The keys argument is ignored. A null properties list removes the filter. An empty list, whose
// first entry is null, keeps only key properties.
CMPIStatus instSetPropertyFilter(CMPIInstance* inst, const char** properties, const char** keys)
{
    (void)keys;
    InstanceObj* o = instSelf(inst);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (properties == nullptr) {
        o->filtered = false;
        o->filter.clear();
        return okStatus();
    }
    o->filtered = true;
    o->filter.clear();
    // The list ends at its first null pointer.
    for (const char** p = properties; *p != nullptr; ++p) {
        o->filter.emplace_back(*p);
    }
    HostImpl& host = o->arena->host();
    auto& props = o->data.properties;
    // remove_if keeps the survivors in their original order.
    props.erase(std::remove_if(props.begin(), props.end(),
                               [&](const NamedValue& p) { return !passesFilter(*o, host, p.name); }),
                props.end());
    return okStatus();
}

CMPIStatus instSetObjectPath(CMPIInstance* inst, const CMPIObjectPath* op)
{
    InstanceObj* o = instSelf(inst);
    const ObjectPathData* path = objectPathData(op);
    if (o == nullptr || path == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    o->data.path = *path;
    // Resetting the cache makes the next classOf call look up the new path's class.
    o->classDef = nullptr;
    return okStatus();
}

CMPIStatus instSetPropertyWithOrigin(const CMPIInstance* inst, const char* name, const CMPIValue* value, CMPIType type,
                                     const char* origin)
{
    (void)origin;
    // The origin is discarded; the property is set exactly as instSetProperty would set it.
    return instSetProperty(inst, name, value, type);
}

} // namespace

// The address of this table is what instSelf compares against to recognise an instance handle.
const CMPIInstanceFT kInstanceFT = {CMPIVersion200,
                                    releaseObject<InstanceObj, CMPIInstance>,
                                    instClone,
                                    instGetProperty,
                                    instGetPropertyAt,
                                    instPropertyCount,
                                    instSetProperty,
                                    instGetObjectPath,
                                    instSetPropertyFilter,
                                    instSetObjectPath,
                                    instSetPropertyWithOrigin};

CMPIInstance* newInstanceObject(Arena& arena, InstanceData instance)
{
    // The arena owns the object; the returned pointer is the embedded CMPI struct whose hdl leads
    // back to it.
    InstanceObj* o = makeObject<InstanceObj>(arena, &kInstanceFT);
    o->data = std::move(instance);
    return &o->cmpi;
}

const InstanceData* instanceData(const CMPIInstance* inst)
{
    InstanceObj* o = instSelf(inst);
    // Host-side access to the stored data; yields null for any handle that is not an instance.
    return o == nullptr ? nullptr : &o->data;
}

} // namespace cimhost::detail
