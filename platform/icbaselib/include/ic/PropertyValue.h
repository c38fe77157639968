// Property values of nodes, and the two small value types that go with them.
#ifndef IC_PROPERTYVALUE_H
#define IC_PROPERTYVALUE_H

#include <ic/IcBaseApi.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace IC {

// The value of one node property: a kind, a flag and a payload (a number or a text, by kind).
class ICBASELIB_API PropertyValue {
public:
    enum KindType : std::uint32_t {
        Empty = 0,    // no payload
        Boolean = 1,  // the payload is the number 0 or 1
        Unsigned = 2, // the payload is the number
        Signed = 3,   // the payload is the number, read as two's complement
        Text = 4      // the payload is the text
    };

    // A value of the given kind and flag with an empty payload.
    PropertyValue(KindType kind = Empty, bool flag = true);

    static PropertyValue makeBoolean(bool value);
    static PropertyValue makeUnsigned(std::uint64_t value);
    static PropertyValue makeSigned(std::int64_t value);
    static PropertyValue makeText(const std::string& value);

    KindType getKind() const { return kind_; }
    bool getFlag() const { return flag_; }
    bool getBoolean() const { return number_ != 0; }
    std::uint64_t getUnsigned() const { return number_; }
    std::int64_t getSigned() const;
    const std::string& getText() const { return text_; }

    // Equal kind, flag and payload.
    bool operator==(const PropertyValue& other) const;
    bool operator!=(const PropertyValue& other) const { return !(*this == other); }

private:
    KindType kind_;
    bool flag_;
    std::uint64_t number_;
    std::string text_;
};

// Readable form for diagnostics, such as "Text:Fan 2" or "Unsigned:5".
ICBASELIB_API std::ostream& operator<<(std::ostream& out, const PropertyValue& value);

// A node's properties, by property identifier.
typedef std::map<unsigned, PropertyValue> PropertyMap;

// One 32-bit enumeration value.
class EnumValue {
public:
    explicit EnumValue(std::uint32_t value = 0) : value_(value) {}
    EnumValue(const EnumValue& other) : value_(other.value_) {}
    EnumValue& operator=(const EnumValue& other)
    {
        value_ = other.value_;
        return *this;
    }
    std::uint32_t getValue() const { return value_; }

private:
    std::uint32_t value_;
};

// A property type marker: no data; assignment changes nothing.
class PropertyType {
public:
    PropertyType() {}
    PropertyType(const PropertyType&) {}
    PropertyType& operator=(const PropertyType&) { return *this; }
};

} // namespace IC

#endif
