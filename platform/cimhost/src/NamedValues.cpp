// The named value lists the broker hands out: method arguments and invocation contexts.
#include "ObjectKinds.h"

namespace cimhost::detail {

namespace {

// Implements the CMPI args and context function tables through shared templates that work on any
// object with an items list of NamedValue. argsSelf and ctxSelf check the handle's function table,
// so an args handle passed to a context call is rejected as an invalid handle. Add replaces a
// same-named entry in place or appends; get and getAt copy values into the host's current arena;
// count reports zero for a bad handle. Args are released through the shared releaseObject.
// Contexts use ctxRelease, which drops the context from the host's prepared set under journalMutex
// and then gives it back to the host.
template <class Obj>
CMPIStatus namedAdd(Obj* o, const char* name, const CMPIValue* value, CMPIType type)
{
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    // Only a null name is rejected here; an empty name is stored, unlike in instSetProperty.
    if (name == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    CMPIrc rc = CMPI_RC_OK;
    Value v = valueFromCmpi(value, type, rc);
    if (rc != CMPI_RC_OK) {
        return cmpiStatusCode(rc);
    }
    // Replacing in place keeps positions stable for namedGetAt.
    if (NamedValue* existing = findNamed(o->items, name)) {
        existing->value = std::move(v);
    } else {
        o->items.push_back({name, std::move(v)});
    }
    return okStatus();
}

template <class Obj>
CMPIData namedGet(Obj* o, const char* name, CMPIStatus* rc)
{
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    // A missing name reports CMPI_RC_ERR_NO_SUCH_PROPERTY for both args and context entries.
    return listGet(o->arena->host(), o->items, name, CMPI_RC_ERR_NO_SUCH_PROPERTY, rc);
}

template <class Obj>
CMPIData namedGetAt(Obj* o, CMPICount index, CMPIString** name, CMPIStatus* rc)
{
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    return listGetAt(o->arena->host(), o->items, index, name, rc);
}

template <class Obj>
CMPICount namedCount(Obj* o, CMPIStatus* rc)
{
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    // A bad handle reports a count of zero as well as the error status.
    return o == nullptr ? 0 : static_cast<CMPICount>(o->items.size());
}

ArgsObj* argsSelf(const CMPIArgs* as)
{
    return self<ArgsObj>(as, &kArgsFT);
}

CMPIArgs* argsClone(const CMPIArgs* as, CMPIStatus* rc)
{
    ArgsObj* o = argsSelf(as);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    if (o == nullptr) {
        return nullptr;
    }
    // The copy's items are taken from the source by value and placed in the current arena, so
    // later adds to either list do not affect the other.
    Arena& made = currentArena(o->arena->host());
    return handedOut(made, newArgsObject(made, o->items));
}
CMPIStatus argsAdd(const CMPIArgs* as, const char* name, const CMPIValue* value, CMPIType type)
{
    return namedAdd(argsSelf(as), name, value, type);
}
CMPIData argsGet(const CMPIArgs* as, const char* name, CMPIStatus* rc)
{
    return namedGet(argsSelf(as), name, rc);
}
CMPIData argsGetAt(const CMPIArgs* as, CMPICount index, CMPIString** name, CMPIStatus* rc)
{
    return namedGetAt(argsSelf(as), index, name, rc);
}
CMPICount argsCount(const CMPIArgs* as, CMPIStatus* rc)
{
    return namedCount(argsSelf(as), rc);
}

ContextObj* ctxSelf(const CMPIContext* ctx)
{
    return self<ContextObj>(ctx, &kContextFT);
}

CMPIContext* ctxClone(const CMPIContext* ctx, CMPIStatus* rc)
{
    ContextObj* o = ctxSelf(ctx);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    // Unlike argsClone, the copy is returned without going through handedOut.
    return o == nullptr ? nullptr : newContextObject(currentArena(o->arena->host()), o->items);
}
CMPIData ctxGet(const CMPIContext* ctx, const char* name, CMPIStatus* rc)
{
    return namedGet(ctxSelf(ctx), name, rc);
}
CMPIData ctxGetAt(const CMPIContext* ctx, CMPICount index, CMPIString** name, CMPIStatus* rc)
{
    return namedGetAt(ctxSelf(ctx), index, name, rc);
}
CMPICount ctxCount(const CMPIContext* ctx, CMPIStatus* rc)
{
    return namedCount(ctxSelf(ctx), rc);
}
CMPIStatus ctxAdd(const CMPIContext* ctx, const char* name, const CMPIValue* value, CMPIType type)
{
    return namedAdd(ctxSelf(ctx), name, value, type);
}

} // namespace

const CMPIArgsFT kArgsFT = {CMPIVersion200, releaseObject<ArgsObj, CMPIArgs>, argsClone, argsAdd, argsGet, argsGetAt,
                            argsCount};

namespace {

// A context frees nothing earlier than its arena; a prepared one is no longer counted as held.
CMPIStatus ctxRelease(CMPIContext* ctx)
{
    ContextObj* o = ctxSelf(ctx);
    if (o != nullptr) {
        HostImpl& host = o->arena->host();
        {
            // The prepared set is changed only while journalMutex is held.
            std::lock_guard<std::mutex> lock(host.journalMutex);
            host.preparedContexts.erase(ctx);
        }
        // The thread context is handed back after the lock has been released.
        host.threadContextGivenBack(ctx);
    }
    return okStatus();
}

} // namespace

// Contexts use ctxRelease in the release slot instead of the shared releaseObject.
const CMPIContextFT kContextFT = {CMPIVersion200, ctxRelease, ctxClone, ctxGet, ctxGetAt, ctxCount, ctxAdd};

CMPIArgs* newArgsObject(Arena& arena, std::vector<NamedValue> args)
{
    ArgsObj* o = makeObject<ArgsObj>(arena, &kArgsFT);
    // The vector is moved in, so the caller's copy passed by value becomes the object's only list.
    o->items = std::move(args);
    return &o->cmpi;
}

CMPIContext* newContextObject(Arena& arena, std::vector<NamedValue> entries)
{
    ContextObj* o = makeObject<ContextObj>(arena, &kContextFT);
    o->items = std::move(entries);
    return &o->cmpi;
}

const std::vector<NamedValue>* argsData(const CMPIArgs* args)
{
    ArgsObj* o = argsSelf(args);
    // Host-side access to the items; yields null for any handle that is not args.
    return o == nullptr ? nullptr : &o->items;
}

const std::vector<NamedValue>* contextData(const CMPIContext* ctx)
{
    ContextObj* o = ctxSelf(ctx);
    return o == nullptr ? nullptr : &o->items;
}

} // namespace cimhost::detail
