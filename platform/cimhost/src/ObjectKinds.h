// The encapsulated objects the broker hands out, as the host keeps them: each CMPI object's
// handle points at its C++ object, which its arena owns; the helpers all kinds share.
#ifndef CIMHOST_OBJECTKINDS_H
#define CIMHOST_OBJECTKINDS_H

#include "HostImpl.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace cimhost::detail {

inline CMPIData emptyData(CMPIValueState state)
{
    CMPIData d;
    d.type = CMPI_null;
    d.state = state;
    d.value.uint64 = 0;
    return d;
}

inline CMPIData notFoundData(CMPIStatus* rc, CMPIrc code)
{
    setStatus(rc, code);
    return emptyData(static_cast<CMPIValueState>(CMPI_notFound | CMPI_nullValue));
}

// Reads of named value lists (keys, properties, arguments, context entries).
inline CMPIData listGet(HostImpl& host, const std::vector<NamedValue>& items, const char* name, CMPIrc missing,
                        CMPIStatus* rc)
{
    const NamedValue* item = name != nullptr ? findNamed(items, name) : nullptr;
    if (item == nullptr) {
        return notFoundData(rc, missing);
    }
    setStatus(rc, CMPI_RC_OK);
    return dataFromValue(currentArena(host), item->value);
}

inline CMPIData listGetAt(HostImpl& host, const std::vector<NamedValue>& items, CMPICount index, CMPIString** name,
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

inline CMPIData asKey(CMPIData d)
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

// A release frees nothing before the arena goes; the arena notes it.
template <class Obj, class Cmpi>
CMPIStatus releaseObject(Cmpi* object)
{
    if (object != nullptr && object->hdl != nullptr) {
        static_cast<Obj*>(object->hdl)->arena->released(object);
    }
    return okStatus();
}

template <class Obj, class Table>
Obj* makeObject(Arena& arena, const Table* table)
{
    Obj* o = arena.make<Obj>();
    o->arena = &arena;
    o->cmpi.hdl = o;
    o->cmpi.ft = table;
    return o;
}

// The function tables of the kinds; a table also tells an object's kind.
extern const CMPIStringFT kStringFT;
extern const CMPIArrayFT kArrayFT;
extern const CMPIObjectPathFT kObjectPathFT;
extern const CMPIInstanceFT kInstanceFT;
extern const CMPIArgsFT kArgsFT;
extern const CMPIContextFT kContextFT;
extern const CMPIDateTimeFT kDateTimeFT;
extern const CMPIEnumerationFT kEnumerationFT;
extern const CMPIResultFT kResultFT;
extern const CMPISelectExpFT kSelectExpFT;

struct StringObj : HostObject {
    CMPIString cmpi{};
    Arena* arena = nullptr;
    std::string text;
};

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

struct ObjectPathObj : HostObject {
    CMPIObjectPath cmpi{};
    Arena* arena = nullptr;
    ObjectPathData data;
};

struct InstanceObj : HostObject {
    CMPIInstance cmpi{};
    Arena* arena = nullptr;
    InstanceData data;
    bool filtered = false;
    std::vector<std::string> filter;
    // The definition of the class of data.path, once looked up (the registry never drops a class).
    const ClassDef* classDef = nullptr;
};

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

struct DateTimeObj : HostObject {
    CMPIDateTime cmpi{};
    Arena* arena = nullptr;
    DateTimeValue value;
};

struct EnumerationObj : HostObject {
    CMPIEnumeration cmpi{};
    Arena* arena = nullptr;
    std::vector<Value> items;
    mutable size_t next = 0;
    // Every element handed with CMPI_nullValue set (a test hook).
    bool flagged = false;
};

struct ResultObj : HostObject {
    CMPIResult cmpi{};
    Arena* arena = nullptr;
    Response* sink = nullptr;
    std::mutex mutex;
};

struct SelectExpObj : HostObject {
    CMPISelectExp cmpi{};
    Arena* arena = nullptr;
    std::string query;
    std::string language;
};

inline ObjectPathObj* pathSelf(const CMPIObjectPath* op)
{
    return self<ObjectPathObj>(op, &kObjectPathFT);
}

inline InstanceObj* instSelf(const CMPIInstance* inst)
{
    return self<InstanceObj>(inst, &kInstanceFT);
}

} // namespace cimhost::detail

#endif
