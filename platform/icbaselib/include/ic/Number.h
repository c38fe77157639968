// The framework's tagged numeric value: a kind, an 8-byte value and a node reference.
#ifndef IC_NUMBER_H
#define IC_NUMBER_H

#include <ic/IcBaseApi.h>

#include <cstdint>

namespace IC {

// A reference to a node of the instrumentation tree: two 32-bit words.
struct sNodeRef {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
};

inline bool operator==(const sNodeRef& a, const sNodeRef& b)
{
    return a.high == b.high && a.low == b.low;
}

inline bool operator!=(const sNodeRef& a, const sNodeRef& b)
{
    return !(a == b);
}

class ICBASELIB_API Number {
public:
    enum KindType : std::uint32_t {
        Empty = 0,    // no value
        Unsigned = 1, // value holds an unsigned number
        NodeRef = 10  // ref holds a node reference
    };

    // A number of the given kind with value 0 and an empty reference.
    Number(KindType kind = Empty);
    // A number of kind Unsigned. Note that Number(0) is this one: a number from kind 0 is
    // Number() or Number(Number::Empty).
    Number(unsigned value);
    // A number of kind NodeRef carrying ref; its value is 0.
    Number(const sNodeRef& ref);

    Number(const Number& other) : kind_(other.kind_), value_(other.value_), ref_(other.ref_) {}
    Number& operator=(const Number& other)
    {
        kind_ = other.kind_;
        value_ = other.value_;
        ref_ = other.ref_;
        return *this;
    }

    KindType getKind() const { return kind_; }
    std::uint64_t getValue() const { return value_; }
    const sNodeRef& getRef() const { return ref_; }

private:
    KindType kind_;
    std::uint64_t value_;
    sNodeRef ref_;
};

} // namespace IC

#endif
