// The encapsulated objects the broker hands out: strings, arrays, instances, object paths,
// arguments, date-times, enumerations, contexts, results and select expressions. Each object's
// handle points at its C++ object; its arena frees it when the request ends, so release is a
// no-op (freeing early is allowed by CMPI, not required).
#include "HostImpl.h"

#include <algorithm>
#include <cstring>

namespace cimhost::detail {

namespace {

CMPIData emptyData(CMPIValueState state)
{
    CMPIData d;
    d.type = CMPI_null;
    d.state = state;
    d.value.uint64 = 0;
    return d;
}

CMPIData notFoundData(CMPIStatus* rc, CMPIrc code)
{
    setStatus(rc, code);
    return emptyData(static_cast<CMPIValueState>(CMPI_notFound | CMPI_nullValue));
}

// Reads of named value lists (keys, properties, arguments, context entries).
CMPIData listGet(HostImpl& host, const std::vector<NamedValue>& items, const char* name, CMPIrc missing,
                 CMPIStatus* rc)
{
    const NamedValue* item = name != nullptr ? findNamed(items, name) : nullptr;
    if (item == nullptr) {
        return notFoundData(rc, missing);
    }
    setStatus(rc, CMPI_RC_OK);
    return dataFromValue(currentArena(host), item->value);
}

CMPIData listGetAt(HostImpl& host, const std::vector<NamedValue>& items, CMPICount index, CMPIString** name,
                   CMPIStatus* rc)
{
    if (index >= items.size()) {
        return notFoundData(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    }
    Arena& arena = currentArena(host);
    if (name != nullptr) {
        *name = newStringObject(arena, items[index].name);
    }
    setStatus(rc, CMPI_RC_OK);
    return dataFromValue(arena, items[index].value);
}

CMPIData asKey(CMPIData d)
{
    if ((d.state & CMPI_notFound) == 0) {
        d.state = static_cast<CMPIValueState>(d.state | CMPI_keyValue);
    }
    return d;
}

template <class Obj, class Cmpi>
Obj* self(const Cmpi* object, const void* table)
{
    if (object == nullptr || object->ft != table || object->hdl == nullptr) {
        return nullptr;
    }
    return static_cast<Obj*>(object->hdl);
}

template <class Obj, class Cmpi>
CMPIStatus releaseNothing(Cmpi* object)
{
    (void)object;
    return okStatus();
}

// ---- String ---------------------------------------------------------------------------------

struct StringObj;
extern const CMPIStringFT kStringFT;

struct StringObj : HostObject {
    CMPIString cmpi{};
    Arena* arena = nullptr;
    std::string text;
};

CMPIString* stringClone(const CMPIString* st, CMPIStatus* rc)
{
    StringObj* o = self<StringObj>(st, &kStringFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(o->arena->host()), o->text);
}

const char* stringChars(const CMPIString* st, CMPIStatus* rc)
{
    StringObj* o = self<StringObj>(st, &kStringFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return o->text.c_str();
}

const CMPIStringFT kStringFT = {CMPIVersion200, releaseNothing<StringObj, CMPIString>, stringClone,
                                stringChars};

// ---- Array ----------------------------------------------------------------------------------

extern const CMPIArrayFT kArrayFT;

// The size of a value of a numeric, boolean or char16 type; 0 for other types.
size_t bareSize(CMPIType type)
{
    switch (type) {
    case CMPI_boolean: case CMPI_uint8: case CMPI_sint8: return 1;
    case CMPI_char16: case CMPI_uint16: case CMPI_sint16: return 2;
    case CMPI_uint32: case CMPI_sint32: case CMPI_real32: return 4;
    case CMPI_uint64: case CMPI_sint64: case CMPI_real64: return 8;
    default: return 0;
    }
}

// An element of a numeric, boolean or char16 type as the CMPI value (zero beyond its type's bytes).
struct BareElement {
    CMPIValue value;
    bool isNull;
};

struct ArrayObj : HostObject {
    CMPIArray cmpi{};
    Arena* arena = nullptr;
    CMPIType elementType = CMPI_null;
    // Arrays the broker makes for numbers, booleans and char16 keep their elements bare; all
    // others keep host values.
    bool bare = false;
    std::vector<BareElement> bareElements;
    std::vector<Value> elements;

    size_t size() const { return bare ? bareElements.size() : elements.size(); }

    Value value(size_t index) const
    {
        if (!bare) {
            return elements[index];
        }
        Value v = Value::null(elementType);
        if (!bareElements[index].isNull) {
            v.isNull = false;
            v.scalar = bareElements[index].value;
        }
        return v;
    }

    std::vector<Value> values() const
    {
        if (!bare) {
            return elements;
        }
        std::vector<Value> out(bareElements.size());
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].type = elementType;
            if (!bareElements[i].isNull) {
                out[i].isNull = false;
                out[i].scalar = bareElements[i].value;
            }
        }
        return out;
    }
};

ArrayObj* newArray(Arena& arena, CMPIType elementType);

CMPIArray* arrayClone(const CMPIArray* ar, CMPIStatus* rc)
{
    ArrayObj* o = self<ArrayObj>(ar, &kArrayFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    ArrayObj* copy = newArray(currentArena(o->arena->host()), o->elementType);
    copy->bare = o->bare;
    copy->bareElements = o->bareElements;
    copy->elements = o->elements;
    return &copy->cmpi;
}

CMPICount arraySize(const CMPIArray* ar, CMPIStatus* rc)
{
    ArrayObj* o = self<ArrayObj>(ar, &kArrayFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? 0 : static_cast<CMPICount>(o->size());
}

CMPIType arrayType(const CMPIArray* ar, CMPIStatus* rc)
{
    ArrayObj* o = self<ArrayObj>(ar, &kArrayFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? static_cast<CMPIType>(CMPI_null) : o->elementType;
}

CMPIData arrayGet(const CMPIArray* ar, CMPICount index, CMPIStatus* rc)
{
    ArrayObj* o = self<ArrayObj>(ar, &kArrayFT);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (index >= o->size()) {
        return notFoundData(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    }
    setStatus(rc, CMPI_RC_OK);
    if (o->bare) {
        // As dataFromValue gives a scalar value.
        const BareElement& e = o->bareElements[index];
        CMPIData d;
        d.type = o->elementType;
        d.state = e.isNull ? static_cast<CMPIValueState>(CMPI_nullValue) : static_cast<CMPIValueState>(CMPI_goodValue);
        d.value.uint64 = 0;
        if (!e.isNull) {
            d.value = e.value;
        }
        return d;
    }
    return dataFromValue(currentArena(o->arena->host()), o->elements[index]);
}

CMPIStatus arraySet(CMPIArray* ar, CMPICount index, const CMPIValue* value, CMPIType type)
{
    ArrayObj* o = self<ArrayObj>(ar, &kArrayFT);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (index >= o->size()) {
        return cmpiStatusCode(CMPI_RC_ERR_NO_SUCH_PROPERTY);
    }
    const CMPIType normal = type == CMPI_chars ? static_cast<CMPIType>(CMPI_string) : type;
    if (normal != o->elementType) {
        return cmpiStatusCode(CMPI_RC_ERR_TYPE_MISMATCH);
    }
    if (o->bare) {
        // The element type is a numeric, boolean or char16 one: only its bytes are read.
        BareElement& e = o->bareElements[index];
        std::memset(&e.value, 0, sizeof e.value);
        e.isNull = value == nullptr;
        if (value != nullptr) {
            std::memcpy(&e.value, value, bareSize(type));
        }
        return okStatus();
    }
    CMPIrc rc = CMPI_RC_OK;
    Value v = valueFromCmpi(value, type, rc);
    if (rc != CMPI_RC_OK) {
        return cmpiStatusCode(rc);
    }
    o->elements[index] = std::move(v);
    return okStatus();
}

const CMPIArrayFT kArrayFT = {CMPIVersion200, releaseNothing<ArrayObj, CMPIArray>, arrayClone, arraySize,
                              arrayType,      arrayGet,                            arraySet};

// ---- Object path ----------------------------------------------------------------------------

extern const CMPIObjectPathFT kObjectPathFT;

struct ObjectPathObj : HostObject {
    CMPIObjectPath cmpi{};
    Arena* arena = nullptr;
    ObjectPathData data;
};

ObjectPathObj* pathSelf(const CMPIObjectPath* op)
{
    return self<ObjectPathObj>(op, &kObjectPathFT);
}

CMPIObjectPath* pathClone(const CMPIObjectPath* op, CMPIStatus* rc)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newObjectPathObject(currentArena(o->arena->host()), o->data);
}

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
    return asKey(listGet(o->arena->host(), o->data.keys, name, CMPI_RC_ERR_NOT_FOUND, rc));
}

CMPIData pathGetKeyAt(const CMPIObjectPath* op, CMPICount index, CMPIString** name, CMPIStatus* rc)
{
    ObjectPathObj* o = pathSelf(op);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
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

CMPIData pathClassQualifier(const CMPIObjectPath*, const char*, CMPIStatus* rc)
{
    return notFoundData(rc, CMPI_RC_ERR_NOT_SUPPORTED);
}
CMPIData pathPropertyQualifier(const CMPIObjectPath*, const char*, const char*, CMPIStatus* rc)
{
    return notFoundData(rc, CMPI_RC_ERR_NOT_SUPPORTED);
}
CMPIData pathParameterQualifier(const CMPIObjectPath*, const char*, const char*, const char*,
                                CMPIStatus* rc)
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
    if (o->arena->host().shouldFail(FaultOp::ObjectPathToString)) {
        setStatus(rc, CMPI_RC_ERR_FAILED);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return newStringObject(currentArena(o->arena->host()), o->data.toString());
}

const CMPIObjectPathFT kObjectPathFT = {
    CMPIVersion200,     releaseNothing<ObjectPathObj, CMPIObjectPath>,
    pathClone,          pathSetNameSpace,
    pathGetNameSpace,   pathSetHost,
    pathGetHost,        pathSetClass,
    pathGetClass,       pathAddKey,
    pathGetKey,         pathGetKeyAt,
    pathKeyCount,       pathSetNsFrom,
    pathSetHostNsFrom,  pathClassQualifier,
    pathPropertyQualifier, pathPropertyQualifier,
    pathParameterQualifier, pathToString};

// ---- Instance -------------------------------------------------------------------------------

extern const CMPIInstanceFT kInstanceFT;

struct InstanceObj : HostObject {
    CMPIInstance cmpi{};
    Arena* arena = nullptr;
    InstanceData data;
    bool filtered = false;
    std::vector<std::string> filter;
    // The definition of the class of data.path, once looked up (the registry never drops a class).
    const ClassDef* classDef = nullptr;
};

const ClassDef* classOf(InstanceObj& o, const HostImpl& host)
{
    if (o.classDef == nullptr) {
        o.classDef = host.classes.find(o.data.path.className);
    }
    return o.classDef;
}

InstanceObj* instSelf(const CMPIInstance* inst)
{
    return self<InstanceObj>(inst, &kInstanceFT);
}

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
    return copy;
}

CMPIData instGetProperty(const CMPIInstance* inst, const char* name, CMPIStatus* rc)
{
    InstanceObj* o = instSelf(inst);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    return listGet(o->arena->host(), o->data.properties, name, CMPI_RC_ERR_NO_SUCH_PROPERTY, rc);
}

CMPIData instGetPropertyAt(const CMPIInstance* inst, CMPICount index, CMPIString** name,
                           CMPIStatus* rc)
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
    return o == nullptr ? 0 : static_cast<CMPICount>(o->data.properties.size());
}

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

CMPIStatus instSetProperty(const CMPIInstance* inst, const char* name, const CMPIValue* value,
                           CMPIType type)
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
    const CMPIType declared = prop != nullptr ? prop->type : static_cast<CMPIType>(CMPI_null);
    CMPIType normal = type;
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
    if (!passesFilter(*o, host, key)) {
        return okStatus();
    }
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
    return newObjectPathObject(currentArena(host), host.pathOfInstance(o->data));
}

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
    for (const char** p = properties; *p != nullptr; ++p) {
        o->filter.emplace_back(*p);
    }
    HostImpl& host = o->arena->host();
    auto& props = o->data.properties;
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
    o->classDef = nullptr;
    return okStatus();
}

CMPIStatus instSetPropertyWithOrigin(const CMPIInstance* inst, const char* name,
                                     const CMPIValue* value, CMPIType type, const char* origin)
{
    (void)origin;
    return instSetProperty(inst, name, value, type);
}

const CMPIInstanceFT kInstanceFT = {CMPIVersion200,     releaseNothing<InstanceObj, CMPIInstance>,
                                    instClone,          instGetProperty,
                                    instGetPropertyAt,  instPropertyCount,
                                    instSetProperty,    instGetObjectPath,
                                    instSetPropertyFilter, instSetObjectPath,
                                    instSetPropertyWithOrigin};

// ---- Named value lists: args and context -------------------------------------------------

extern const CMPIArgsFT kArgsFT;
extern const CMPIContextFT kContextFT;

struct ArgsObj : HostObject {
    CMPIArgs cmpi{};
    Arena* arena = nullptr;
    std::vector<NamedValue> items;
};

struct ContextObj : HostObject {
    CMPIContext cmpi{};
    Arena* arena = nullptr;
    std::vector<NamedValue> items;
};

template <class Obj>
CMPIStatus namedAdd(Obj* o, const char* name, const CMPIValue* value, CMPIType type)
{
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
    return o == nullptr ? nullptr : newArgsObject(currentArena(o->arena->host()), o->items);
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

const CMPIArgsFT kArgsFT = {CMPIVersion200, releaseNothing<ArgsObj, CMPIArgs>, argsClone, argsAdd,
                            argsGet,        argsGetAt,                         argsCount};

ContextObj* ctxSelf(const CMPIContext* ctx)
{
    return self<ContextObj>(ctx, &kContextFT);
}

CMPIContext* ctxClone(const CMPIContext* ctx, CMPIStatus* rc)
{
    ContextObj* o = ctxSelf(ctx);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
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

const CMPIContextFT kContextFT = {CMPIVersion200, releaseNothing<ContextObj, CMPIContext>,
                                  ctxClone,       ctxGet,
                                  ctxGetAt,       ctxCount,
                                  ctxAdd};

// ---- Date-time ------------------------------------------------------------------------------

extern const CMPIDateTimeFT kDateTimeFT;

struct DateTimeObj : HostObject {
    CMPIDateTime cmpi{};
    Arena* arena = nullptr;
    DateTimeValue value;
};

CMPIDateTime* dtClone(const CMPIDateTime* dt, CMPIStatus* rc)
{
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? nullptr : newDateTimeObject(currentArena(o->arena->host()), o->value);
}
CMPIUint64 dtBinary(const CMPIDateTime* dt, CMPIStatus* rc)
{
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? 0 : o->value.micros;
}
CMPIString* dtString(const CMPIDateTime* dt, CMPIStatus* rc)
{
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? nullptr
                        : newStringObject(currentArena(o->arena->host()), dateTimeText(o->value));
}
CMPIBoolean dtInterval(const CMPIDateTime* dt, CMPIStatus* rc)
{
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o != nullptr && o->value.interval ? 1 : 0;
}

const CMPIDateTimeFT kDateTimeFT = {CMPIVersion200, releaseNothing<DateTimeObj, CMPIDateTime>,
                                    dtClone,        dtBinary,
                                    dtString,       dtInterval};

// ---- Enumeration ----------------------------------------------------------------------------

extern const CMPIEnumerationFT kEnumerationFT;

struct EnumerationObj : HostObject {
    CMPIEnumeration cmpi{};
    Arena* arena = nullptr;
    std::vector<Value> items;
    mutable size_t next = 0;
};

CMPIEnumeration* enumClone(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? nullptr : newEnumerationObject(currentArena(o->arena->host()), o->items);
}
CMPIData enumNext(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (o->next >= o->items.size()) {
        return notFoundData(rc, CMPI_RC_ERR_NOT_FOUND);
    }
    setStatus(rc, CMPI_RC_OK);
    return dataFromValue(currentArena(o->arena->host()), o->items[o->next++]);
}
CMPIBoolean enumHasNext(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o != nullptr && o->next < o->items.size() ? 1 : 0;
}
CMPIArray* enumToArray(const CMPIEnumeration* en, CMPIStatus* rc)
{
    EnumerationObj* o = self<EnumerationObj>(en, &kEnumerationFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    const CMPIType type = o->items.empty() ? static_cast<CMPIType>(CMPI_instance) : o->items.front().type;
    return newArrayObject(currentArena(o->arena->host()), type, o->items);
}

const CMPIEnumerationFT kEnumerationFT = {CMPIVersion200, releaseNothing<EnumerationObj, CMPIEnumeration>,
                                          enumClone,      enumNext,
                                          enumHasNext,    enumToArray};

// ---- Result ---------------------------------------------------------------------------------

extern const CMPIResultFT kResultFT;

struct ResultObj : HostObject {
    CMPIResult cmpi{};
    Arena* arena = nullptr;
    Response* sink = nullptr;
    std::mutex mutex;
};

ResultObj* resultSelf(const CMPIResult* r)
{
    return self<ResultObj>(r, &kResultFT);
}

void noteItem(ResultObj& o, Response::Item item)
{
    if (o.sink->doneCount > 0 && item != Response::Item::Done) {
        ++o.sink->afterDone;
    }
    o.sink->sequence.push_back(item);
}

CMPIResult* resultClone(const CMPIResult*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}

CMPIStatus resultData(const CMPIResult* r, const CMPIValue* value, CMPIType type)
{
    ResultObj* o = resultSelf(r);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    CMPIrc rc = CMPI_RC_OK;
    Value v = valueFromCmpi(value, type, rc);
    if (rc != CMPI_RC_OK) {
        return cmpiStatusCode(rc);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    o->sink->data.push_back(std::move(v));
    noteItem(*o, Response::Item::Data);
    return okStatus();
}

CMPIStatus resultInstance(const CMPIResult* r, const CMPIInstance* inst)
{
    ResultObj* o = resultSelf(r);
    const InstanceData* data = instanceData(inst);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (data == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    InstanceData copy;
    copy.path = o->arena->host().pathOfInstance(*data);
    copy.properties = data->properties;
    std::lock_guard<std::mutex> lock(o->mutex);
    o->sink->instances.push_back(std::move(copy));
    noteItem(*o, Response::Item::Instance);
    return okStatus();
}

CMPIStatus resultObjectPath(const CMPIResult* r, const CMPIObjectPath* op)
{
    ResultObj* o = resultSelf(r);
    const ObjectPathData* data = objectPathData(op);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    if (data == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_PARAMETER);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    o->sink->names.push_back(*data);
    noteItem(*o, Response::Item::ObjectPath);
    return okStatus();
}

CMPIStatus resultDone(const CMPIResult* r)
{
    ResultObj* o = resultSelf(r);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    ++o->sink->doneCount;
    noteItem(*o, Response::Item::Done);
    return okStatus();
}

CMPIStatus resultError(const CMPIResult* r, const CMPIError*)
{
    ResultObj* o = resultSelf(r);
    if (o == nullptr) {
        return cmpiStatusCode(CMPI_RC_ERR_INVALID_HANDLE);
    }
    std::lock_guard<std::mutex> lock(o->mutex);
    noteItem(*o, Response::Item::Error);
    return okStatus();
}

const CMPIResultFT kResultFT = {CMPIVersion200, releaseNothing<ResultObj, CMPIResult>,
                                resultClone,    resultData,
                                resultInstance, resultObjectPath,
                                resultDone,     resultError};

// ---- Select expression ----------------------------------------------------------------------

extern const CMPISelectExpFT kSelectExpFT;

struct SelectExpObj : HostObject {
    CMPISelectExp cmpi{};
    Arena* arena = nullptr;
    std::string query;
    std::string language;
};

CMPISelectExp* seClone(const CMPISelectExp* se, CMPIStatus* rc)
{
    SelectExpObj* o = self<SelectExpObj>(se, &kSelectExpFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? nullptr
                        : newSelectExpObject(currentArena(o->arena->host()), o->query, o->language);
}
// The host does not evaluate queries: every instance matches.
CMPIBoolean seEvaluate(const CMPISelectExp*, const CMPIInstance*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OK);
    return 1;
}
CMPIString* seString(const CMPISelectExp* se, CMPIStatus* rc)
{
    SelectExpObj* o = self<SelectExpObj>(se, &kSelectExpFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    return o == nullptr ? nullptr : newStringObject(currentArena(o->arena->host()), o->query);
}
CMPISelectCond* seCond(const CMPISelectExp*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NOT_SUPPORTED);
    return nullptr;
}
CMPIBoolean seEvaluateAccessor(const CMPISelectExp*, CMPIAccessor*, void*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OK);
    return 1;
}

const CMPISelectExpFT kSelectExpFT = {CMPIVersion200, releaseNothing<SelectExpObj, CMPISelectExp>,
                                      seClone,        seEvaluate,
                                      seString,       seCond,
                                      seCond,         seEvaluateAccessor};

template <class Obj, class Table>
Obj* makeObject(Arena& arena, const Table* table)
{
    Obj* o = arena.make<Obj>();
    o->arena = &arena;
    o->cmpi.hdl = o;
    o->cmpi.ft = table;
    return o;
}

// Only the bytes of the given type are read, without alignment: callers often pass the address of
// a plain variable of that type.
template <class T>
T readAs(const CMPIValue* value)
{
    T out;
    std::memcpy(&out, value, sizeof out);
    return out;
}

// A scalar of the given type; only the bytes of that type are read.
template <class T>
Value scalarFrom(const CMPIValue* value, CMPIType type, T CMPIValue::*member)
{
    Value v = Value::null(type);
    v.isNull = false;
    v.scalar.*member = readAs<T>(value);
    return v;
}

// A copy of the data of one of our encapsulated objects; null stays null, a foreign object is
// refused.
template <class Cmpi, class Data>
Value objectFrom(const CMPIValue* value, CMPIType type, const Data* (*lookup)(const Cmpi*),
                 Value (*make)(std::conditional_t<std::is_same_v<Data, DateTimeValue>, DateTimeValue, const Data&>),
                 CMPIrc& rc)
{
    const Cmpi* object = readAs<Cmpi*>(value);
    if (object == nullptr) {
        return Value::null(type);
    }
    const Data* data = lookup(object);
    if (data == nullptr) {
        rc = CMPI_RC_ERR_INVALID_HANDLE;
        return Value();
    }
    return make(*data);
}

}  // namespace

CMPIStatus okStatus()
{
    return cmpiStatusCode(CMPI_RC_OK);
}

CMPIStatus cmpiStatusCode(CMPIrc rc)
{
    CMPIStatus st;
    st.rc = rc;
    st.msg = nullptr;
    return st;
}

CMPIStatus errorStatus(Arena& arena, CMPIrc rc, const std::string& message)
{
    CMPIStatus st;
    st.rc = rc;
    st.msg = newStringObject(arena, message);
    return st;
}

void setStatus(CMPIStatus* rc, CMPIrc code)
{
    if (rc != nullptr) {
        rc->rc = code;
        rc->msg = nullptr;
    }
}

void setStatus(CMPIStatus* rc, Arena& arena, CMPIrc code, const std::string& message)
{
    if (rc != nullptr) {
        *rc = errorStatus(arena, code, message);
    }
}

CMPIString* newStringObject(Arena& arena, std::string text)
{
    StringObj* o = makeObject<StringObj>(arena, &kStringFT);
    o->text = std::move(text);
    return &o->cmpi;
}

CMPIObjectPath* newObjectPathObject(Arena& arena, ObjectPathData path)
{
    ObjectPathObj* o = makeObject<ObjectPathObj>(arena, &kObjectPathFT);
    o->data = std::move(path);
    return &o->cmpi;
}

CMPIInstance* newInstanceObject(Arena& arena, InstanceData instance)
{
    InstanceObj* o = makeObject<InstanceObj>(arena, &kInstanceFT);
    o->data = std::move(instance);
    return &o->cmpi;
}

namespace {

ArrayObj* newArray(Arena& arena, CMPIType elementType)
{
    ArrayObj* o = makeObject<ArrayObj>(arena, &kArrayFT);
    o->elementType = elementType == CMPI_chars ? static_cast<CMPIType>(CMPI_string) : elementType;
    return o;
}

}  // namespace

CMPIArray* newArrayObject(Arena& arena, CMPIType elementType, std::vector<Value> elements)
{
    ArrayObj* o = newArray(arena, elementType);
    o->elements = std::move(elements);
    return &o->cmpi;
}

CMPIArray* newNullArrayObject(Arena& arena, CMPIType elementType, CMPICount size)
{
    ArrayObj* o = newArray(arena, elementType);
    if (bareSize(o->elementType) != 0) {
        o->bare = true;
        BareElement null;
        std::memset(&null.value, 0, sizeof null.value);
        null.isNull = true;
        o->bareElements.assign(size, null);
    } else {
        o->elements.assign(size, Value::null(o->elementType));
    }
    return &o->cmpi;
}

CMPIArgs* newArgsObject(Arena& arena, std::vector<NamedValue> args)
{
    ArgsObj* o = makeObject<ArgsObj>(arena, &kArgsFT);
    o->items = std::move(args);
    return &o->cmpi;
}

CMPIDateTime* newDateTimeObject(Arena& arena, DateTimeValue value)
{
    DateTimeObj* o = makeObject<DateTimeObj>(arena, &kDateTimeFT);
    o->value = value;
    return &o->cmpi;
}

CMPIEnumeration* newEnumerationObject(Arena& arena, std::vector<Value> items)
{
    EnumerationObj* o = makeObject<EnumerationObj>(arena, &kEnumerationFT);
    o->items = std::move(items);
    return &o->cmpi;
}

CMPIContext* newContextObject(Arena& arena, std::vector<NamedValue> entries)
{
    ContextObj* o = makeObject<ContextObj>(arena, &kContextFT);
    o->items = std::move(entries);
    return &o->cmpi;
}

CMPISelectExp* newSelectExpObject(Arena& arena, std::string query, std::string language)
{
    SelectExpObj* o = makeObject<SelectExpObj>(arena, &kSelectExpFT);
    o->query = std::move(query);
    o->language = std::move(language);
    return &o->cmpi;
}

CMPIResult* newResultObject(Arena& arena, Response& sink)
{
    ResultObj* o = makeObject<ResultObj>(arena, &kResultFT);
    o->sink = &sink;
    return &o->cmpi;
}

const ObjectPathData* objectPathData(const CMPIObjectPath* op)
{
    ObjectPathObj* o = pathSelf(op);
    return o == nullptr ? nullptr : &o->data;
}

const InstanceData* instanceData(const CMPIInstance* inst)
{
    InstanceObj* o = instSelf(inst);
    return o == nullptr ? nullptr : &o->data;
}

const std::vector<NamedValue>* argsData(const CMPIArgs* args)
{
    ArgsObj* o = argsSelf(args);
    return o == nullptr ? nullptr : &o->items;
}

const std::vector<NamedValue>* contextData(const CMPIContext* ctx)
{
    ContextObj* o = ctxSelf(ctx);
    return o == nullptr ? nullptr : &o->items;
}

const DateTimeValue* dateTimeData(const CMPIDateTime* dt)
{
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    return o == nullptr ? nullptr : &o->value;
}

std::string selectExpQuery(const CMPISelectExp* se)
{
    SelectExpObj* o = self<SelectExpObj>(se, &kSelectExpFT);
    return o == nullptr ? std::string() : o->query;
}

Value valueFromCmpi(const CMPIValue* value, CMPIType type, CMPIrc& rc)
{
    rc = CMPI_RC_OK;
    const CMPIType base = static_cast<CMPIType>(type & ~CMPI_ARRAY);
    if (value == nullptr) {
        return Value::null(base == CMPI_chars ? static_cast<CMPIType>((type & CMPI_ARRAY) | CMPI_string) : type);
    }
    if ((type & CMPI_ARRAY) != 0) {
        ArrayObj* o = self<ArrayObj>(readAs<CMPIArray*>(value), &kArrayFT);
        if (readAs<CMPIArray*>(value) == nullptr) {
            return Value::null(type);
        }
        if (o == nullptr) {
            rc = CMPI_RC_ERR_INVALID_HANDLE;
            return Value();
        }
        CMPIType elementType = base == CMPI_chars ? static_cast<CMPIType>(CMPI_string) : base;
        if (elementType != o->elementType) {
            rc = CMPI_RC_ERR_TYPE_MISMATCH;
            return Value();
        }
        return Value::ofArray(elementType, o->values());
    }
    switch (type) {
    case CMPI_boolean: return scalarFrom(value, type, &CMPIValue::boolean);
    case CMPI_char16: return scalarFrom(value, type, &CMPIValue::char16);
    case CMPI_uint8: return scalarFrom(value, type, &CMPIValue::uint8);
    case CMPI_uint16: return scalarFrom(value, type, &CMPIValue::uint16);
    case CMPI_uint32: return scalarFrom(value, type, &CMPIValue::uint32);
    case CMPI_uint64: return scalarFrom(value, type, &CMPIValue::uint64);
    case CMPI_sint8: return scalarFrom(value, type, &CMPIValue::sint8);
    case CMPI_sint16: return scalarFrom(value, type, &CMPIValue::sint16);
    case CMPI_sint32: return scalarFrom(value, type, &CMPIValue::sint32);
    case CMPI_sint64: return scalarFrom(value, type, &CMPIValue::sint64);
    case CMPI_real32: return scalarFrom(value, type, &CMPIValue::real32);
    case CMPI_real64: return scalarFrom(value, type, &CMPIValue::real64);
    case CMPI_chars:
        // As CIM servers take it: for character strings the value pointer is the text itself.
        return Value::ofString(reinterpret_cast<const char*>(value));
    case CMPI_string: {
        const CMPIString* string = readAs<CMPIString*>(value);
        const char* text = string != nullptr ? string->ft->getCharPtr(string, nullptr) : nullptr;
        return text == nullptr ? Value::null(CMPI_string) : Value::ofString(text);
    }
    case CMPI_dateTime: return objectFrom(value, type, dateTimeData, Value::ofDateTime, rc);
    case CMPI_ref: return objectFrom(value, type, objectPathData, Value::ofRef, rc);
    case CMPI_instance: return objectFrom(value, type, instanceData, Value::ofInstance, rc);
    default: rc = CMPI_RC_ERR_INVALID_DATA_TYPE; return Value();
    }
}

CMPIData dataFromValue(Arena& arena, const Value& value)
{
    CMPIData d;
    d.type = value.type;
    d.state = value.isNull ? static_cast<CMPIValueState>(CMPI_nullValue)
                           : static_cast<CMPIValueState>(CMPI_goodValue);
    d.value.uint64 = 0;
    if (value.isNull) {
        return d;
    }
    if (value.isArray()) {
        d.value.array = newArrayObject(arena, static_cast<CMPIType>(value.type & ~CMPI_ARRAY),
                                       value.elements);
        return d;
    }
    switch (value.type) {
    case CMPI_string: d.value.string = newStringObject(arena, value.text); break;
    case CMPI_dateTime: d.value.dateTime = newDateTimeObject(arena, value.dateTime); break;
    case CMPI_ref: d.value.ref = newObjectPathObject(arena, *value.ref); break;
    case CMPI_instance: d.value.inst = newInstanceObject(arena, *value.instance); break;
    default: d.value = value.scalar; break;
    }
    return d;
}

std::string objectText(const void* object)
{
    if (object == nullptr) {
        return std::string();
    }
    // Every encapsulated object starts with {hdl, ft}: the table tells the kind.
    const CMPIString* probe = static_cast<const CMPIString*>(object);
    const void* ft = probe->ft;
    if (ft == &kStringFT) {
        return static_cast<StringObj*>(probe->hdl)->text;
    }
    if (ft == &kObjectPathFT) {
        return static_cast<ObjectPathObj*>(probe->hdl)->data.toString();
    }
    if (ft == &kInstanceFT) {
        const InstanceData& data = static_cast<InstanceObj*>(probe->hdl)->data;
        std::string out = "instance of " + data.path.className + " {";
        for (const NamedValue& p : data.properties) {
            out += " " + p.name + " = " + valueText(p.value) + ";";
        }
        return out + " }";
    }
    if (ft == &kDateTimeFT) {
        return dateTimeText(static_cast<DateTimeObj*>(probe->hdl)->value);
    }
    if (ft == &kArrayFT) {
        const ArrayObj* a = static_cast<ArrayObj*>(probe->hdl);
        return valueText(Value::ofArray(a->elementType, a->values()));
    }
    if (ft == &kSelectExpFT) {
        return static_cast<SelectExpObj*>(probe->hdl)->query;
    }
    return std::string();
}

std::string objectTypeName(const void* object)
{
    if (object == nullptr) {
        return std::string();
    }
    const void* ft = static_cast<const CMPIString*>(object)->ft;
    if (ft == &kStringFT) return "CMPIString";
    if (ft == &kObjectPathFT) return "CMPIObjectPath";
    if (ft == &kInstanceFT) return "CMPIInstance";
    if (ft == &kDateTimeFT) return "CMPIDateTime";
    if (ft == &kArrayFT) return "CMPIArray";
    if (ft == &kArgsFT) return "CMPIArgs";
    if (ft == &kContextFT) return "CMPIContext";
    if (ft == &kEnumerationFT) return "CMPIEnumeration";
    if (ft == &kResultFT) return "CMPIResult";
    if (ft == &kSelectExpFT) return "CMPISelectExp";
    return std::string();
}

}  // namespace cimhost::detail
