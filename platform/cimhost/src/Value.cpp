/*
 * Builds and compares the host's CIM values, renders values, object paths and type names as text,
 * and converts CIM datetime strings. A Value carries a CMPI type, a null flag and one payload (a
 * scalar union, text, datetime, shared path or instance, or elements for arrays). Name matching
 * everywhere goes through namesEqual, which findNamed uses to look up keys and properties.
 * Datetimes hold microseconds, since the epoch in UTC for timestamps, plus the offset they were
 * given in; parseDateTime reads the 25-character CIM form and dateTimeText writes it back in that
 * same offset.
 */
#include <cimhost/Value.h>

#include "Names.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace cimhost {

namespace {

// Marks the value non-null with the given type; each of* constructor below then fills in only the
// payload its type uses.
Value scalarValue(CMPIType type)
{
    Value v;
    v.type = type;
    v.isNull = false;
    return v;
}

struct TypeName {
    const char* name;
    CMPIType type;
};

// The single table of type names that both typeFromName and typeName walk.
constexpr TypeName kTypeNames[] = {
    {"boolean", CMPI_boolean}, {"char16", CMPI_char16},     {"real32", CMPI_real32}, {"real64", CMPI_real64},
    {"uint8", CMPI_uint8},     {"uint16", CMPI_uint16},     {"uint32", CMPI_uint32}, {"uint64", CMPI_uint64},
    {"sint8", CMPI_sint8},     {"sint16", CMPI_sint16},     {"sint32", CMPI_sint32}, {"sint64", CMPI_sint64},
    {"string", CMPI_string},   {"datetime", CMPI_dateTime}, {"ref", CMPI_ref},       {"instance", CMPI_instance},
};

// Days since 1970-01-01 of a civil date, and back.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Counts years from March so that a leap day falls at the end of a year; for 1970-03-01, era
    // 4, yoe 370 and doy 0 give doe 135139, and 584388 + 135139 − 719468 = 59.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil; day 59 gives doe 135139, yoe 370, doy 0 and mp 0, so it yields
// 1970-03-01.
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

bool digitsAt(const std::string& text, size_t pos, size_t count, unsigned long long& out)
{
    out = 0;
    // Reads text[i] with no bounds check, so the caller must ensure that pos + count is at most
    // the text's size; parseDateTime checks the length of 25 first.
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

} // namespace

Value Value::null(CMPIType type)
{
    // Only the type is set here, so the null state comes from the members' defaults in Value.
    Value v;
    v.type = type;
    return v;
}

Value Value::ofString(std::string text)
{
    Value v = scalarValue(CMPI_string);
    v.text = std::move(text);
    return v;
}

Value Value::ofBoolean(bool value)
{
    Value v = scalarValue(CMPI_boolean);
    v.scalar.boolean = value ? 1 : 0;
    return v;
}

Value Value::ofUint8(CMPIUint8 value)
{
    Value v = scalarValue(CMPI_uint8);
    v.scalar.uint8 = value;
    return v;
}

Value Value::ofUint16(CMPIUint16 value)
{
    Value v = scalarValue(CMPI_uint16);
    v.scalar.uint16 = value;
    return v;
}

Value Value::ofUint32(CMPIUint32 value)
{
    Value v = scalarValue(CMPI_uint32);
    v.scalar.uint32 = value;
    return v;
}

Value Value::ofUint64(CMPIUint64 value)
{
    Value v = scalarValue(CMPI_uint64);
    v.scalar.uint64 = value;
    return v;
}

Value Value::ofSint32(CMPISint32 value)
{
    Value v = scalarValue(CMPI_sint32);
    v.scalar.sint32 = value;
    return v;
}

Value Value::ofSint64(CMPISint64 value)
{
    Value v = scalarValue(CMPI_sint64);
    v.scalar.sint64 = value;
    return v;
}

Value Value::ofReal64(CMPIReal64 value)
{
    Value v = scalarValue(CMPI_real64);
    v.scalar.real64 = value;
    return v;
}

Value Value::ofDateTime(DateTimeValue value)
{
    Value v = scalarValue(CMPI_dateTime);
    v.dateTime = value;
    return v;
}

Value Value::ofRef(const ObjectPathData& path)
{
    Value v = scalarValue(CMPI_ref);
    v.ref = std::make_shared<const ObjectPathData>(path);
    return v;
}

Value Value::ofInstance(const InstanceData& instance)
{
    Value v = scalarValue(CMPI_instance);
    v.instance = std::make_shared<const InstanceData>(instance);
    return v;
}

Value Value::ofArray(CMPIType elementType, std::vector<Value> elements)
{
    // The type of an array value is its element type with the CMPI_ARRAY bit set; for example, a
    // uint8 array has type CMPI_uint8 | CMPI_ARRAY.
    Value v = scalarValue(static_cast<CMPIType>(elementType | CMPI_ARRAY));
    v.elements = std::move(elements);
    return v;
}

std::optional<CMPIUint64> Value::asUnsigned() const
{
    if (isNull) {
        return std::nullopt;
    }
    switch (type) {
    case CMPI_boolean: return scalar.boolean;
    case CMPI_char16: return scalar.char16;
    case CMPI_uint8: return scalar.uint8;
    case CMPI_uint16: return scalar.uint16;
    case CMPI_uint32: return scalar.uint32;
    case CMPI_uint64: return scalar.uint64;
    // Signed values are sign-extended to 64 bits, so an sint8 of −1 reads as 0xFFFFFFFFFFFFFFFF,
    // and valueText turns it back into a signed number; reals, text, datetimes, refs and instances
    // give nullopt.
    case CMPI_sint8: return static_cast<CMPIUint64>(static_cast<CMPISint64>(scalar.sint8));
    case CMPI_sint16: return static_cast<CMPIUint64>(static_cast<CMPISint64>(scalar.sint16));
    case CMPI_sint32: return static_cast<CMPIUint64>(static_cast<CMPISint64>(scalar.sint32));
    case CMPI_sint64: return static_cast<CMPIUint64>(scalar.sint64);
    default: return std::nullopt;
    }
}

bool Value::operator==(const Value& other) const
{
    // Type and nullness must both match, so a uint8 of 5 is never equal to a uint16 of 5.
    if (type != other.type || isNull != other.isNull) {
        return false;
    }
    if (isNull) {
        return true;
    }
    if (isArray()) {
        return elements == other.elements;
    }
    switch (type) {
    case CMPI_string: return text == other.text;
    // An interval and a timestamp with equal microseconds differ; offsetMinutes is not compared,
    // so one instant given in two offsets is equal.
    case CMPI_dateTime: return dateTime.micros == other.dateTime.micros && dateTime.interval == other.dateTime.interval;
    case CMPI_ref: return ref && other.ref && *ref == *other.ref;
    // Instances compare by shared pointer, so only values that share the same InstanceData are
    // equal, and equal contents made by separate ofInstance calls are not.
    case CMPI_instance: return instance == other.instance;
    case CMPI_real32: return scalar.real32 == other.scalar.real32;
    case CMPI_real64: return scalar.real64 == other.scalar.real64;
    // Integer types, boolean and char16 compare through asUnsigned after the types matched.
    default: return asUnsigned() == other.asUnsigned();
    }
}

bool namesEqual(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Characters that are equal byte for byte are accepted without calling detail::foldCase.
        if (a[i] != b[i] && detail::foldCase(a[i]) != detail::foldCase(b[i])) {
            return false;
        }
    }
    return true;
}

const NamedValue* findNamed(const std::vector<NamedValue>& list, const std::string& name)
{
    // A linear search, so with duplicate names the first entry wins.
    for (const NamedValue& item : list) {
        if (item.name.size() == name.size() && namesEqual(item.name, name)) {
            return &item;
        }
    }
    return nullptr;
}

NamedValue* findNamed(std::vector<NamedValue>& list, const std::string& name)
{
    // Reuses the const search and only removes const from its result.
    return const_cast<NamedValue*>(findNamed(static_cast<const std::vector<NamedValue>&>(list), name));
}

const Value* ObjectPathData::key(const std::string& name) const
{
    const NamedValue* found = findNamed(keys, name);
    return found != nullptr ? &found->value : nullptr;
}

// Puts a backslash before each '"' and '\\', so a"b becomes a\"b.
std::string quotedPathText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Writes //host/namespace:Class.key=value,key=value and drops the parts that are empty; for
// example, namespace root/cimv2, class CIM_X and keys Name "a" and Id 5 give
// root/cimv2:CIM_X.Name="a",Id=5.
std::string ObjectPathData::toString() const
{
    std::string out;
    if (!host.empty()) {
        out += "//" + host + "/";
    }
    if (!nameSpace.empty()) {
        out += nameSpace + ":";
    }
    out += className;
    for (size_t i = 0; i < keys.size(); ++i) {
        out += i == 0 ? "." : ",";
        out += keys[i].name + "=";
        const Value& v = keys[i].value;
        if (v.type == CMPI_string || v.type == CMPI_dateTime) {
            // Quoted, with '"' and '\\' escaped, so that a value cannot end the quote and add keys.
            out += "\"" + quotedPathText(valueText(v)) + "\"";
        } else {
            out += valueText(v);
        }
    }
    return out;
}

bool ObjectPathData::operator==(const ObjectPathData& other) const
{
    // Class names compare ignoring case, namespaces byte for byte, and the host is not compared.
    if (!namesEqual(className, other.className) || nameSpace != other.nameSpace || keys.size() != other.keys.size()) {
        return false;
    }
    // Keys are looked up by name ignoring case, so their order in either path does not matter.
    for (const NamedValue& k : keys) {
        const Value* theirs = other.key(k.name);
        if (theirs == nullptr || *theirs != k.value) {
            return false;
        }
    }
    return true;
}

const Value* InstanceData::property(const std::string& name) const
{
    const NamedValue* found = findNamed(properties, name);
    return found != nullptr ? &found->value : nullptr;
}

std::optional<CMPIType> typeFromName(const std::string& name)
{
    std::string base = name;
    CMPIType array = 0;
    // A trailing "[]" marks an array, so "uint8[]" gives CMPI_uint8 | CMPI_ARRAY; "[]" by itself
    // is not stripped and matches nothing.
    if (base.size() > 2 && base.compare(base.size() - 2, 2, "[]") == 0) {
        base.resize(base.size() - 2);
        array = CMPI_ARRAY;
    }
    for (const TypeName& t : kTypeNames) {
        if (namesEqual(base, t.name)) {
            return static_cast<CMPIType>(t.type | array);
        }
    }
    return std::nullopt;
}

std::string typeName(CMPIType type)
{
    // CMPI_chars reads as "string", a base type found in neither place reads as "unknown", and
    // arrays add "[]".
    const CMPIType base = static_cast<CMPIType>(type & ~CMPI_ARRAY);
    std::string name = "unknown";
    if (base == CMPI_chars) {
        name = "string";
    }
    for (const TypeName& t : kTypeNames) {
        if (t.type == base) {
            name = t.name;
        }
    }
    return (type & CMPI_ARRAY) != 0 ? name + "[]" : name;
}

std::string valueText(const Value& value)
{
    // A null value prints as NULL even when it is an array.
    if (value.isNull) {
        return "NULL";
    }
    if (value.isArray()) {
        std::string out = "{";
        for (size_t i = 0; i < value.elements.size(); ++i) {
            if (i != 0) {
                out += ", ";
            }
            const Value& e = value.elements[i];
            // Non-null strings inside arrays are quoted without escaping, while a scalar string
            // below is returned bare; for example, a uint8 array of 1 and 2 prints as {1, 2}.
            out += (e.type == CMPI_string && !e.isNull) ? "\"" + e.text + "\"" : valueText(e);
        }
        return out + "}";
    }
    char buffer[64];
    switch (value.type) {
    case CMPI_string: return value.text;
    case CMPI_boolean: return value.scalar.boolean != 0 ? "true" : "false";
    case CMPI_real32:
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value.scalar.real32));
        return buffer;
    case CMPI_real64: std::snprintf(buffer, sizeof buffer, "%g", value.scalar.real64); return buffer;
    case CMPI_dateTime: return dateTimeText(value.dateTime);
    case CMPI_ref: return value.ref ? value.ref->toString() : "NULL";
    case CMPI_instance: return value.instance ? "instance of " + value.instance->path.className : "NULL";
    case CMPI_sint8:
    case CMPI_sint16:
    case CMPI_sint32:
    case CMPI_sint64: return std::to_string(static_cast<long long>(*value.asUnsigned()));
    default: {
        const std::optional<CMPIUint64> n = value.asUnsigned();
        // Types asUnsigned does not handle print as "?".
        return n ? std::to_string(*n) : "?";
    }
    }
}

std::string dateTimeText(const DateTimeValue& value)
{
    char buffer[32];
    const CMPIUint64 micros = value.micros % 1000000;
    CMPIUint64 seconds = value.micros / 1000000;
    if (value.interval) {
        // An interval prints as days, hours, minutes and seconds; 90061000000 µs is 1 day and 3661
        // s, giving 00000001010101.000000:000.
        const CMPIUint64 days = seconds / 86400;
        seconds %= 86400;
        std::snprintf(buffer, sizeof buffer, "%08llu%02llu%02llu%02llu.%06llu:000",
                      static_cast<unsigned long long>(days % 100000000),
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60),
                      static_cast<unsigned long long>(micros));
        return buffer;
    }
    // Shown in the offset it was given in.
    const long long local = static_cast<long long>(seconds) + value.offsetMinutes * 60LL;
    // local is the wall-clock second in the given offset; for micros 0 and offset +60 it is 3600,
    // which prints 19700101010000.000000+060.
    long long days = local / 86400;
    long long rest = local % 86400;
    // local is negative only with a negative offset near the epoch; moving a day here makes days a
    // floor division, so rest stays within 0 to 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    long long y;
    unsigned m;
    unsigned d;
    civilFromDays(days, y, m, d);
    const int offset = value.offsetMinutes;
    std::snprintf(buffer, sizeof buffer, "%04lld%02u%02u%02lld%02lld%02lld.%06llu%c%03d", y % 10000, m, d, rest / 3600,
                  rest / 60 % 60, rest % 60, static_cast<unsigned long long>(micros), offset < 0 ? '-' : '+',
                  (offset < 0 ? -offset : offset) % 1000);
    return buffer;
}

std::optional<DateTimeValue> parseDateTime(const std::string& text)
{
    // Fixed layout: 14 digits, '.' at 14, microseconds at 15 to 20, the sign or ':' at 21, and
    // three digits at 22 to 24.
    if (text.size() != 25 || text[14] != '.') {
        return std::nullopt;
    }
    unsigned long long micros = 0;
    unsigned long long utc = 0;
    if (!digitsAt(text, 15, 6, micros) || !digitsAt(text, 22, 3, utc)) {
        return std::nullopt;
    }
    DateTimeValue out;
    const char sign = text[21];
    if (sign == ':') {
        unsigned long long days = 0, h = 0, mi = 0, s = 0;
        if (!digitsAt(text, 0, 8, days) || !digitsAt(text, 8, 2, h) || !digitsAt(text, 10, 2, mi) ||
            !digitsAt(text, 12, 2, s) || h > 23 || mi > 59 || s > 59) {
            return std::nullopt;
        }
        out.interval = true;
        // The hours, minutes and seconds checked above are folded into one count of microseconds;
        // intervals carry no offset.
        out.micros = (((days * 24 + h) * 60 + mi) * 60 + s) * 1000000 + micros;
        return out;
    }
    if (sign != '+' && sign != '-') {
        return std::nullopt;
    }
    unsigned long long y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The year must be at least 1970 and a second of 60 is accepted; the day is only checked to be
    // between 1 and 31, whatever the month.
    if (!digitsAt(text, 0, 4, y) || !digitsAt(text, 4, 2, mo) || !digitsAt(text, 6, 2, d) || !digitsAt(text, 8, 2, h) ||
        !digitsAt(text, 10, 2, mi) || !digitsAt(text, 12, 2, s) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 ||
        mi > 59 || s > 60 || y < 1970) {
        return std::nullopt;
    }
    out.offsetMinutes = static_cast<int>(utc) * (sign == '-' ? -1 : 1);
    const long long days =
        daysFromCivil(static_cast<long long>(y), static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // The offset is subtracted to reach UTC: "19700101010000.000000+060" gives 3600 − 3600 = 0,
    // the reverse of dateTimeText's example.
    const long long seconds = days * 86400 + static_cast<long long>(h * 3600 + mi * 60 + s) - out.offsetMinutes * 60LL;
    // A time before the epoch once in UTC, such as 1970-01-01 00:00 at +060 (−3600 s), cannot be
    // held in the unsigned micros and is rejected.
    if (seconds < 0) {
        return std::nullopt;
    }
    out.micros = static_cast<CMPIUint64>(seconds) * 1000000 + micros;
    return out;
}

} // namespace cimhost
