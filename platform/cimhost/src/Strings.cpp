// Strings, arrays and date-times as the broker hands them out.
#include "ObjectKinds.h"

namespace cimhost::detail {

namespace {

// The size of a value of a numeric, boolean or char16 type; 0 for other types.
size_t bareSize(CMPIType type)
{
    // Only types with a fixed size get one; newNullArrayObject uses a non-zero size to pick bare
    // storage, and arraySet copies exactly that many bytes.
    switch (type) {
    case CMPI_boolean:
    case CMPI_uint8:
    case CMPI_sint8: return 1;
    case CMPI_char16:
    case CMPI_uint16:
    case CMPI_sint16: return 2;
    case CMPI_uint32:
    case CMPI_sint32:
    case CMPI_real32: return 4;
    case CMPI_uint64:
    case CMPI_sint64:
    case CMPI_real64: return 8;
    default: return 0;
    }
}

// Declared ahead because arrayClone uses it before its definition further down.
ArrayObj* newArray(Arena& arena, CMPIType elementType);

CMPIString* stringClone(const CMPIString* st, CMPIStatus* rc)
{
    // A null from self is reported as CMPI_RC_ERR_INVALID_HANDLE; the copy is made in the current
    // arena of the original's host, not in the original's own arena, and passes through handedOut.
    StringObj* o = self<StringObj>(st, &kStringFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    Arena& made = currentArena(o->arena->host());
    return handedOut(made, newStringObject(made, o->text));
}

const char* stringChars(const CMPIString* st, CMPIStatus* rc)
{
    StringObj* o = self<StringObj>(st, &kStringFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    // The pointer refers into the object's own text, so it stays usable only as long as that
    // object lives and its text is unchanged.
    return o->text.c_str();
}

CMPIArray* arrayClone(const CMPIArray* ar, CMPIStatus* rc)
{
    ArrayObj* o = self<ArrayObj>(ar, &kArrayFT);
    if (o == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_HANDLE);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    // The element type is already normalised by newArray, and both storages and the bare flag are
    // copied, so the copy reads back the same whichever storage the original used.
    ArrayObj* copy = newArray(currentArena(o->arena->host()), o->elementType);
    copy->bare = o->bare;
    copy->bareElements = o->bareElements;
    copy->elements = o->elements;
    return handedOut(*copy->arena, &copy->cmpi);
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
    // An invalid handle gives CMPI_null as the type, next to the error code.
    return o == nullptr ? static_cast<CMPIType>(CMPI_null) : o->elementType;
}

CMPIData arrayGet(const CMPIArray* ar, CMPICount index, CMPIStatus* rc)
{
    ArrayObj* o = self<ArrayObj>(ar, &kArrayFT);
    if (o == nullptr) {
        return notFoundData(rc, CMPI_RC_ERR_INVALID_HANDLE);
    }
    // An index at or past the end, such as 3 in a three-element array, is reported as
    // CMPI_RC_ERR_NO_SUCH_PROPERTY.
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
        // Zeroed first so that a null element reads back as a value of 0 rather than stale bytes.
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
    // CMPI_chars is treated as CMPI_string, as newArray does for element types; any other
    // difference fails, so a uint32 set into a uint16 array gives CMPI_RC_ERR_TYPE_MISMATCH.
    const CMPIType normal = type == CMPI_chars ? static_cast<CMPIType>(CMPI_string) : type;
    if (normal != o->elementType) {
        return cmpiStatusCode(CMPI_RC_ERR_TYPE_MISMATCH);
    }
    if (o->bare) {
        // The element type is a numeric, boolean or char16 one: only its bytes are read.
        BareElement& e = o->bareElements[index];
        // The union is cleared before copying bareSize bytes, so setting a uint16 copies 2 bytes
        // and leaves the rest 0; a null value pointer marks the element null.
        std::memset(&e.value, 0, sizeof e.value);
        e.isNull = value == nullptr;
        if (value != nullptr) {
            std::memcpy(&e.value, value, bareSize(type));
        }
        return okStatus();
    }
    CMPIrc rc = CMPI_RC_OK;
    // If the conversion fails, the error is returned and the element keeps its previous value.
    Value v = valueFromCmpi(value, type, rc);
    if (rc != CMPI_RC_OK) {
        return cmpiStatusCode(rc);
    }
    o->elements[index] = std::move(v);
    return okStatus();
}

CMPIDateTime* dtClone(const CMPIDateTime* dt, CMPIStatus* rc)
{
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    if (o == nullptr) {
        return nullptr;
    }
    Arena& made = currentArena(o->arena->host());
    // Like stringClone, the copy goes into the host's current arena.
    return handedOut(made, newDateTimeObject(made, o->value));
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
    if (o == nullptr) {
        return nullptr;
    }
    Arena& made = currentArena(o->arena->host());
    return handedOut(made, newStringObject(made, dateTimeText(o->value)));
}
CMPIBoolean dtInterval(const CMPIDateTime* dt, CMPIStatus* rc)
{
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    setStatus(rc, o == nullptr ? CMPI_RC_ERR_INVALID_HANDLE : CMPI_RC_OK);
    // An invalid handle reads as not an interval.
    return o != nullptr && o->value.interval ? 1 : 0;
}

ArrayObj* newArray(Arena& arena, CMPIType elementType)
{
    // The new array starts empty and not bare; callers fill elements or bareElements themselves.
    ArrayObj* o = makeObject<ArrayObj>(arena, &kArrayFT);
    o->elementType = elementType == CMPI_chars ? static_cast<CMPIType>(CMPI_string) : elementType;
    return o;
}

} // namespace

// The entries follow the order of the CMPI function tables for each kind; each begins with the
// version and the release function.
const CMPIStringFT kStringFT = {CMPIVersion200, releaseObject<StringObj, CMPIString>, stringClone, stringChars};

const CMPIArrayFT kArrayFT = {
    CMPIVersion200, releaseObject<ArrayObj, CMPIArray>, arrayClone, arraySize, arrayType, arrayGet, arraySet};

const CMPIDateTimeFT kDateTimeFT = {
    CMPIVersion200, releaseObject<DateTimeObj, CMPIDateTime>, dtClone, dtBinary, dtString, dtInterval};

CMPIString* newStringObject(Arena& arena, std::string text)
{
    StringObj* o = makeObject<StringObj>(arena, &kStringFT);
    o->text = std::move(text);
    return &o->cmpi;
}

CMPIArray* newArrayObject(Arena& arena, CMPIType elementType, std::vector<Value> elements)
{
    ArrayObj* o = newArray(arena, elementType);
    o->elements = std::move(elements);
    return &o->cmpi;
}

CMPIArray* newNullArrayObject(Arena& arena, CMPIType elementType, CMPICount size)
{
    ArrayObj* o = newArray(arena, elementType);
    // Fixed-size element types get bare storage and every other type gets Value nulls; for
    // example, uint8 with size 3 gives three bare elements, each null with a value of 0.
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

CMPIDateTime* newDateTimeObject(Arena& arena, DateTimeValue value)
{
    DateTimeObj* o = makeObject<DateTimeObj>(arena, &kDateTimeFT);
    o->value = value;
    return &o->cmpi;
}

const DateTimeValue* dateTimeData(const CMPIDateTime* dt)
{
    // Returns a pointer into the object itself, or null when the handle is not a date-time made
    // here.
    DateTimeObj* o = self<DateTimeObj>(dt, &kDateTimeFT);
    return o == nullptr ? nullptr : &o->value;
}

} // namespace cimhost::detail
