// Values, object paths, instances and method arguments as the CIM host keeps them.
//
// The broker's encapsulated objects (CMPIInstance, CMPIObjectPath, ...) live only until the
// request that made them ends; whatever must outlast a request (results, fixtures, delivered
// indications) is copied into these plain value types.
#ifndef CIMHOST_VALUE_H
#define CIMHOST_VALUE_H

#include <cmpi/CmpiTypes.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cimhost {

struct ObjectPathData;
struct InstanceData;

// A CIM date-time: a point in time (microseconds since 1970-01-01 UTC, with the offset from UTC
// in minutes it was given in) or an interval (microseconds).
struct DateTimeValue {
    CMPIUint64 micros = 0;
    bool interval = false;
    int offsetMinutes = 0;
};

// One typed value. Arrays carry CMPI_ARRAY in `type` and their elements in `elements` (each with
// the element type). Character strings are kept as CMPI_string.
struct Value {
    CMPIType type = CMPI_null;
    bool isNull = true;
    CMPIValue scalar{};
    std::string text;
    DateTimeValue dateTime;
    std::shared_ptr<const ObjectPathData> ref;
    std::shared_ptr<const InstanceData> instance;
    std::vector<Value> elements;

    static Value null(CMPIType type);
    static Value ofString(std::string text);
    static Value ofBoolean(bool value);
    static Value ofUint8(CMPIUint8 value);
    static Value ofUint16(CMPIUint16 value);
    static Value ofUint32(CMPIUint32 value);
    static Value ofUint64(CMPIUint64 value);
    static Value ofSint32(CMPISint32 value);
    static Value ofSint64(CMPISint64 value);
    static Value ofReal64(CMPIReal64 value);
    static Value ofDateTime(DateTimeValue value);
    static Value ofRef(const ObjectPathData& path);
    static Value ofInstance(const InstanceData& instance);
    static Value ofArray(CMPIType elementType, std::vector<Value> elements);

    bool isArray() const { return (type & CMPI_ARRAY) != 0; }
    // The value as an unsigned number (integers, boolean, char16); nullopt for other kinds.
    std::optional<CMPIUint64> asUnsigned() const;
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
};

struct NamedValue {
    std::string name;
    Value value;
};

// Finds a name case-insensitively, as CIM names compare; null when absent.
const NamedValue* findNamed(const std::vector<NamedValue>& list, const std::string& name);
NamedValue* findNamed(std::vector<NamedValue>& list, const std::string& name);
bool namesEqual(const std::string& a, const std::string& b);

struct ObjectPathData {
    std::string nameSpace;
    std::string host;
    std::string className;
    std::vector<NamedValue> keys;

    const Value* key(const std::string& name) const;
    // "//host/namespace:Class.Key=value,..." (host and namespace left out when empty); string
    // and date-time values quoted, with '"' and '\\' in them escaped by '\\'.
    std::string toString() const;
    bool operator==(const ObjectPathData& other) const;
};

struct InstanceData {
    ObjectPathData path;
    std::vector<NamedValue> properties;

    const Value* property(const std::string& name) const;
};

// A property list of a request: absent means every property.
using PropertyList = std::optional<std::vector<std::string>>;

// CIM type names ("uint16", "string", "datetime", "ref", arrays with "[]") and their codes.
std::optional<CMPIType> typeFromName(const std::string& name);
std::string typeName(CMPIType type);

// A value's text: numbers in decimal, strings as they are, references as paths, arrays as
// "{a, b}" with quoted strings. Null values give "NULL".
std::string valueText(const Value& value);
// The text with '"' and '\\' escaped by '\\', as a quoted key value of an object path holds it.
std::string quotedPathText(const std::string& text);

// The 25-character CIM form of a date-time and back (nullopt for malformed text).
std::string dateTimeText(const DateTimeValue& value);
std::optional<DateTimeValue> parseDateTime(const std::string& text);

} // namespace cimhost

#endif
