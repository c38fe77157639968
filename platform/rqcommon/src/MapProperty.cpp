/*
 * Copies one named property from a source instance, passed as a CMPIData value, onto a target
 * instance, converted to a requested DataType. The helpers sort integer types and narrow any
 * integer to an unsigned 16-bit value with a range check. The steps run in a fixed order: check
 * the inputs, read the property, reject a null, missing or bad value, convert it by type, then set
 * it on the target. Each failure returns through fail, so the target is written only on the last
 * step.
 */
#include <rqcommon/MapProperty.h>

namespace RQ {
namespace {

// Sets the code and clears the message only when the caller passed a status. It always returns
// false, so callers can write "return fail(...)".
bool fail(CMPIStatus* status, CMPIrc rc)
{
    if (status != nullptr) {
        status->rc = rc;
        status->msg = nullptr;
    }
    return false;
}

bool isUnsigned(CMPIType type)
{
    return type == CMPI_uint8 || type == CMPI_uint16 || type == CMPI_uint32 || type == CMPI_uint64;
}

bool isSignedInteger(CMPIType type)
{
    return type == CMPI_sint8 || type == CMPI_sint16 || type == CMPI_sint32 || type == CMPI_sint64;
}

// The integer as an unsigned 16-bit value; false when it does not fit.
bool toUint16(const CMPIData& d, CMPIUint16& out)
{
    // Every integer width except uint64 fits in long long, so one range check covers all of them.
    // For example, a uint32 of 70000 is above 0xFFFF and is refused, and a sint32 of -1 is below 0
    // and is refused.
    long long value = 0;
    switch (d.type) {
    case CMPI_uint8: value = d.value.uint8; break;
    case CMPI_uint16: value = d.value.uint16; break;
    case CMPI_uint32: value = d.value.uint32; break;
    case CMPI_uint64:
        // A uint64 is bounded before the cast, so the conversion to long long only ever sees a
        // value that fits.
        if (d.value.uint64 > 0xFFFF) {
            return false;
        }
        value = static_cast<long long>(d.value.uint64);
        break;
    case CMPI_sint8: value = d.value.sint8; break;
    case CMPI_sint16: value = d.value.sint16; break;
    case CMPI_sint32: value = d.value.sint32; break;
    case CMPI_sint64: value = d.value.sint64; break;
    default: return false;
    }
    if (value < 0 || value > 0xFFFF) {
        return false;
    }
    out = static_cast<CMPIUint16>(value);
    return true;
}

} // namespace

bool mapProperty(CMPIData data, CMPIInstance* target, const char* name, DataType type, CMPIStatus* status)
{
    // Every handle is checked before any function-table call. Data that is not an instance, or a
    // missing name or target, gives INVALID_PARAMETER and writes nothing.
    if (data.type != CMPI_instance || data.value.inst == nullptr || data.value.inst->hdl == nullptr ||
        target == nullptr || target->hdl == nullptr || name == nullptr) {
        return fail(status, CMPI_RC_ERR_INVALID_PARAMETER);
    }
    const CMPIInstance* source = data.value.inst;
    // Starts as OK, so a getProperty that leaves the status untouched counts as a successful read.
    CMPIStatus read = {CMPI_RC_OK, nullptr};
    const CMPIData value = source->ft->getProperty(source, name, &read);
    if (read.rc != CMPI_RC_OK) {
        return fail(status, read.rc);
    }
    // A property that is present but null, flagged bad, or marked not found is treated like a
    // missing one, and the target keeps no entry for it.
    if ((value.state & (CMPI_nullValue | CMPI_notFound | CMPI_badValue)) != 0) {
        return fail(status, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    }
    // out starts as the source value, so every case except Uint16 passes the value through
    // unchanged; only the Uint16 case rewrites out.uint16.
    CMPIValue out = value.value;
    CMPIType outType = CMPI_null;
    switch (type) {
    case DataTypeUint16:
        // Any signed or unsigned integer width is accepted as long as its value lies between 0 and
        // 65535.
        if (!(isUnsigned(value.type) || isSignedInteger(value.type)) || !toUint16(value, out.uint16)) {
            return fail(status, CMPI_RC_ERR_TYPE_MISMATCH);
        }
        outType = CMPI_uint16;
        break;
    case DataTypeBoolean:
        if (value.type != CMPI_boolean) {
            return fail(status, CMPI_RC_ERR_TYPE_MISMATCH);
        }
        outType = CMPI_boolean;
        break;
    case DataTypeString:
        if (value.type != CMPI_string && value.type != CMPI_chars) {
            return fail(status, CMPI_RC_ERR_TYPE_MISMATCH);
        }
        // A string keeps its source form (CMPI_string or CMPI_chars), so setProperty receives the
        // same kind of value it was read as.
        outType = value.type;
        break;
    case DataTypeDateTime:
        if (value.type != CMPI_dateTime) {
            return fail(status, CMPI_RC_ERR_TYPE_MISMATCH);
        }
        outType = CMPI_dateTime;
        break;
    case DataTypeReference:
        if (value.type != CMPI_ref) {
            return fail(status, CMPI_RC_ERR_TYPE_MISMATCH);
        }
        outType = CMPI_ref;
        break;
    // A DataType that matches none of the cases above is reported as INVALID_DATA_TYPE rather than
    // as a mismatch.
    default: return fail(status, CMPI_RC_ERR_INVALID_DATA_TYPE);
    }
    // A CMPI_chars value is handed over as the character pointer itself.
    const CMPIValue* const given = outType == CMPI_chars ? reinterpret_cast<const CMPIValue*>(out.chars) : &out;
    // The caller's status becomes setProperty's own result, message included. True is returned
    // only when that result is OK.
    const CMPIStatus set = target->ft->setProperty(target, name, given, outType);
    if (status != nullptr) {
        *status = set;
    }
    return set.rc == CMPI_RC_OK;
}

} // namespace RQ
