// Object paths as the broker hands them out.
#include "ObjectKinds.h"

namespace cimhost::detail {

namespace {

// Implements the CMPI object path function table over ObjectPathObj, which holds an
// ObjectPathData: namespace, host, class name and an ordered list of keys. The three text fields
// share one setter and one getter parameterised by a pointer to member, so each public pair
// differs only in the field it names. Key reads go through listGet or listGetAt and then asKey,
// which marks found values as keys; a missing key name reports CMPI_RC_ERR_NOT_FOUND rather than
// the property error. Every qualifier lookup reports not supported. Clone and toString build their
// results in the host's current arena, and the host can force toString to fail through shouldFail.
CMPIObjectPath* pathClone(const CMPIObjectPath* op, CMPIStatus* rc)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(o->arena->host());
    return handedOut(made, newObjectPathObject(made, o->data));
}

// field selects the member to write: &ObjectPathData::host makes o->data.*field the host string. A
// null text is rejected, but an empty text is stored.
CMPIStatus pathSetText(CMPIObjectPath* op, const char* text, std::string ObjectPathData::*field)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (text == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    o->data.*field = text;
    return okStatus();
}

CMPIString* pathGetText(const CMPIObjectPath* op, CMPIStatus* rc, std::string ObjectPathData::*field)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    // Each call returns a new string object holding a copy of the field, so later sets do not
    // change earlier results.
    return newStringObject(currentArena(o->arena->host()), o->data.*field);
}

CMPIStatus pathSetNameSpace(CMPIObjectPath* op, const char* ns)
{
    return pathSetText(op, ns, &ObjectPathData::nameSpace);
}
CMPIString* pathGetNameSpace(const CMPIObjectPath* op, CMPIStatus* rc)
{
    return pathGetText(op, rc, &ObjectPathData::nameSpace);
}
CMPIStatus pathSetHost(CMPIObjectPath* op, const char* hn)
{
    return pathSetText(op, hn, &ObjectPathData::host);
}
CMPIString* pathGetHost(const CMPIObjectPath* op, CMPIStatus* rc)
{
    return pathGetText(op, rc, &ObjectPathData::host);
}
CMPIStatus pathSetClass(CMPIObjectPath* op, const char* cn)
{
    return pathSetText(op, cn, &ObjectPathData::className);
}
CMPIString* pathGetClass(const CMPIObjectPath* op, CMPIStatus* rc)
{
    return pathGetText(op, rc, &ObjectPathData::className);
}

// Keys are not checked against a class definition and no filter applies. A same-named key is
// replaced in place; a new one is appended.
CMPIStatus pathAddKey(CMPIObjectPath* op, const char* name, const CMPIValue* value, CMPIType type)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (name == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    CMPIrc rc = CMPI_RC_OK;
    Value v = valueFromCmpi(value, type, rc);
    if (rc != CMPI_RC_OK) {
        return cmpiStatusCode(rc);
    }
    if (NamedValue* existing = findNamed(o->data.keys, name)) {
        existing->value = std::move(v);
    } else {
        o->data.keys.push_back({name, std::move(v)});
    }
    return okStatus();
}

CMPIData pathGetKey(const CMPIObjectPath* op, const char* name, CMPIStatus* rc)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    // asKey adds CMPI_keyValue only to a found value, so a not-found result keeps only its
    // notFound and nullValue bits.
    return asKey(listGet(o->arena->host(), o->data.keys, name, CMPI_RC_ERR_NOT_FOUND, rc));
}

CMPIData pathGetKeyAt(const CMPIObjectPath* op, CMPICount index, CMPIString** name, CMPIStatus* rc)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    // An out-of-range index reports CMPI_RC_ERR_NO_SUCH_PROPERTY from listGetAt, not
    // CMPI_RC_ERR_NOT_FOUND.
    return asKey(listGetAt(o->arena->host(), o->data.keys, index, name, rc));
}

CMPICount pathKeyCount(const CMPIObjectPath* op, CMPIStatus* rc)
{
    ObjectPathObj* o = pathSelf(op);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? 0 : static_cast<CMPICount>(o->data.keys.size());
}

CMPIStatus pathSetNsFrom(CMPIObjectPath* op, const CMPIObjectPath* src)
{
    ObjectPathObj* o = pathSelf(op);
    const ObjectPathData* from = objectPathData(src);
    if (o == nullptr || from == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    // Only the namespace is copied; op keeps its own host, class and keys.
    o->data.nameSpace = from->nameSpace;
    return okStatus();
}

CMPIStatus pathSetHostNsFrom(CMPIObjectPath* op, const CMPIObjectPath* src)
{
    ObjectPathObj* o = pathSelf(op);
    const ObjectPathData* from = objectPathData(src);
    if (o == nullptr || from == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    o->data.nameSpace = from->nameSpace;
    o->data.host = from->host;
    return okStatus();
}

// None of the three qualifier lookups consults any class data; all return not supported with the
// notFound state.
CMPIData pathClassQualifier(const CMPIObjectPath*, const char*, CMPIStatus* rc)
{
    return notFoundData(rc, CMPI_RC_ERR_NOT_SUPPORTED);
}
CMPIData pathPropertyQualifier(const CMPIObjectPath*, const char*, const char*, CMPIStatus* rc)
{
    return notFoundData(rc, CMPI_RC_ERR_NOT_SUPPORTED);
}
CMPIData pathParameterQualifier(const CMPIObjectPath*, const char*, const char*, const char*, CMPIStatus* rc)
{
    return notFoundData(rc, CMPI_RC_ERR_NOT_SUPPORTED);
}

CMPIString* pathToString(const CMPIObjectPath* op, CMPIStatus* rc)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    // The host can make this operation fail on demand; the call then returns CMPI_RC_ERR_FAILED
    // and no string.
    if (o->arena->host().shouldFail(BrokerOp::ObjectPathToString)) {
        setStatus(rc, CMPI_RC_ERR_FAILED);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(o->arena->host());
    // The text comes from ObjectPathData::toString, and the new string is passed through handedOut
    // in the current arena.
    return handedOut(made, newStringObject(made, o->data.toString()));
}

} // namespace

// pathPropertyQualifier fills both the property-qualifier slot and the method-qualifier slot,
// whose signatures match; both report not supported.
const CMPIObjectPathFT kObjectPathFT = {CMPIVersion200,
                                        releaseObject<ObjectPathObj, CMPIObjectPath>,
                                        pathClone,
                                        pathSetNameSpace,
                                        pathGetNameSpace,
                                        pathSetHost,
                                        pathGetHost,
                                        pathSetClass,
                                        pathGetClass,
                                        pathAddKey,
                                        pathGetKey,
                                        pathGetKeyAt,
                                        pathKeyCount,
                                        pathSetNsFrom,
                                        pathSetHostNsFrom,
                                        pathClassQualifier,
                                        pathPropertyQualifier,
                                        pathPropertyQualifier,
                                        pathParameterQualifier,
                                        pathToString};

CMPIObjectPath* newObjectPathObject(Arena& arena, ObjectPathData path)
{
    // The arena owns the new object, and its hdl points back to it for pathSelf.
    ObjectPathObj* o = makeObject<ObjectPathObj>(arena, &kObjectPathFT);
    o->data = std::move(path);
    return &o->cmpi;
}

const ObjectPathData* objectPathData(const CMPIObjectPath* op)
{
    // Host-side access to the path data; yields null for any handle that is not an object path.
    ObjectPathObj* o = pathSelf(op);
    return o == nullptr ? nullptr : &o->data;
}

} // namespace cimhost::detail
