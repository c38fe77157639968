// Status values, conversions between CMPI values and the host's own, and the text of any
// object the broker handed out.
#include "ObjectKinds.h"

#include <type_traits>

namespace cimhost::detail {

namespace {

// Only the bytes of the given type are read, without alignment: callers often pass the address of
// a plain variable of that type.
template <class T>
T readAs(const CMPIValue* value)
{
    // Copying with memcpy instead of dereferencing a cast pointer reads exactly sizeof(T) bytes
    // from any address, so a caller may pass a lone variable of that type rather than a whole
    // CMPIValue union.
    T out;
    std::memcpy(&out, value, sizeof out);
    return out;
}

// A scalar of the given type; only the bytes of that type are read.
template <class T>
Value scalarFrom(const CMPIValue* value, CMPIType type, T CMPIValue::*member)
{
    // Starting from the typed null value gives the result its type; clearing isNull then marks it
    // present before the one member is filled.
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
    // For object kinds the union holds a pointer, so a null pointer becomes a typed null value,
    // while a pointer whose lookup fails is not one of ours and yields INVALID_HANDLE with an
    // empty Value.
    const Cmpi* object = readAs<Cmpi*>(value);
    if (object == nullptr) {
        return Value::null(type);
    }
    const Data* data = lookup(object);
    if (data == nullptr) {
        rc = CMPI_RC_ERR_INVALID_HANDLE;
        return Value();
    }
    // Date-times are handed to the maker by value, other kinds by const reference, which is the
    // parameter type the std::conditional picks.
    return make(*data);
}

} // namespace

CMPIStatus okStatus()
{
    return cmpiStatusCode(CMPI_RC_OK);
}

CMPIStatus cmpiStatusCode(CMPIrc rc)
{
    // No message object is made, so no arena is needed for a bare code.
    CMPIStatus st;
    st.rc = rc;
    st.msg = nullptr;
    return st;
}

CMPIStatus errorStatus(Arena& arena, CMPIrc rc, const std::string& message)
{
    CMPIStatus st;
    st.rc = rc;
    // The message becomes a string object in the given arena, so it lives only as long as that
    // arena.
    st.msg = newStringObject(arena, message);
    return st;
}

void setStatus(CMPIStatus* rc, CMPIrc code)
{
    // CMPI callers may pass NULL when they want no status, so nothing is written then.
    if (rc != nullptr) {
        rc->rc = code;
        rc->msg = nullptr;
    }
}

void setStatus(CMPIStatus* rc, Arena& arena, CMPIrc code, const std::string& message)
{
    // The message object is only allocated when a status will actually be written.
    if (rc != nullptr) {
        *rc = errorStatus(arena, code, message);
    }
}

Value valueFromCmpi(const CMPIValue* value, CMPIType type, CMPIrc& rc)
{
    rc = CMPI_RC_OK;
    // base is the element or scalar type without the array flag, used to spot CMPI_chars in either
    // form.
    const CMPIType base = static_cast<CMPIType>(type & ~CMPI_ARRAY);
    if (value == nullptr) {
        // A char-pointer type is reported as a string null, keeping the array flag:
        // CMPI_chars|CMPI_ARRAY gives a null of CMPI_string|CMPI_ARRAY; any other type stays as
        // given.
        return Value::null(base == CMPI_chars ? static_cast<CMPIType>((type & CMPI_ARRAY) | CMPI_string) : type);
    }
    if ((type & CMPI_ARRAY) != 0) {
        ArrayObj* o = self<ArrayObj>(readAs<CMPIArray*>(value), &kArrayFT);
        // A null array pointer is a null array value; this is tested before the foreign-handle
        // check, so it is never reported as invalid.
        if (readAs<CMPIArray*>(value) == nullptr) {
            return Value::null(type);
        }
        if (o == nullptr) {
            rc = CMPI_RC_ERR_INVALID_HANDLE;
            return Value();
        }
        CMPIType elementType = base == CMPI_chars ? static_cast<CMPIType>(CMPI_string) : base;
        // Arrays store strings, so a declared chars array matches an array of CMPI_string
        // elements; any other difference is a type mismatch and nothing is copied.
        if (elementType != o->elementType) {
            rc = CMPI_RC_ERR_TYPE_MISMATCH;
            return Value();
        }
        return Value::ofArray(elementType, o->values());
    }
    // The array flag is already handled above, so the switch sees only scalar and object types.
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
        // A null string object and a string object with no text both give a null string value, not
        // an empty one.
        return text == nullptr ? Value::null(CMPI_string) : Value::ofString(text);
    }
    case CMPI_dateTime: return objectFrom(value, type, dateTimeData, Value::ofDateTime, rc);
    case CMPI_ref: return objectFrom(value, type, objectPathData, Value::ofRef, rc);
    case CMPI_instance: return objectFrom(value, type, instanceData, Value::ofInstance, rc);
    // Unhandled types leave an empty Value and set rc, so callers must check rc before using the
    // result.
    default: rc = CMPI_RC_ERR_INVALID_DATA_TYPE; return Value();
    }
}

CMPIData dataFromValue(Arena& arena, const Value& value)
{
    CMPIData d;
    d.type = value.type;
    d.state = value.isNull ? static_cast<CMPIValueState>(CMPI_nullValue) : static_cast<CMPIValueState>(CMPI_goodValue);
    // Clearing the union means null data never carries stale bits from an earlier value.
    d.value.uint64 = 0;
    if (value.isNull) {
        return d;
    }
    if (value.isArray()) {
        // Array elements are wrapped into a new array object whose element type has the array flag
        // removed.
        d.value.array = newArrayObject(arena, static_cast<CMPIType>(value.type & ~CMPI_ARRAY), value.elements);
        return d;
    }
    switch (value.type) {
    case CMPI_string: d.value.string = newStringObject(arena, value.text); break;
    case CMPI_dateTime: d.value.dateTime = newDateTimeObject(arena, value.dateTime); break;
    case CMPI_ref: d.value.ref = newObjectPathObject(arena, *value.ref); break;
    case CMPI_instance: d.value.inst = newInstanceObject(arena, *value.instance); break;
    // Any remaining type is a plain scalar, copied union to union; the four object types above get
    // new objects made in the arena instead.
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
    // Each kind is picked by its function table; a table not listed here, or an object we did not
    // make, yields an empty string.
    if (ft == &kStringFT) {
        return static_cast<StringObj*>(probe->hdl)->text;
    }
    if (ft == &kObjectPathFT) {
        return static_cast<ObjectPathObj*>(probe->hdl)->data.toString();
    }
    if (ft == &kInstanceFT) {
        const InstanceData& data = static_cast<InstanceObj*>(probe->hdl)->data;
        // Example: a CIM_Foo instance with property Name renders as "instance of CIM_Foo { Name =
        // <its valueText>; }", with properties in stored order.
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

// Same table probe as objectText, but it also names args, context, enumeration and result objects,
// for which objectText gives only an empty string.
std::string objectTypeName(const void* object)
{
    if (object == nullptr) {
        return std::string();
    }
    const void* ft = static_cast<const CMPIString*>(object)->ft;
    if (ft == &kStringFT)
        return "CMPIString";
    if (ft == &kObjectPathFT)
        return "CMPIObjectPath";
    if (ft == &kInstanceFT)
        return "CMPIInstance";
    if (ft == &kDateTimeFT)
        return "CMPIDateTime";
    if (ft == &kArrayFT)
        return "CMPIArray";
    if (ft == &kArgsFT)
        return "CMPIArgs";
    if (ft == &kContextFT)
        return "CMPIContext";
    if (ft == &kEnumerationFT)
        return "CMPIEnumeration";
    if (ft == &kResultFT)
        return "CMPIResult";
    if (ft == &kSelectExpFT)
        return "CMPISelectExp";
    return std::string();
}
} // namespace cimhost::detail
