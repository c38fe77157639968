// A typed CIM value: one value or an array of values of one CIM type, or null (typed).
#ifndef PEGASUS_COMMON_CIMVALUE_H
#define PEGASUS_COMMON_CIMVALUE_H

#include <Pegasus/Common/CIMDateTime.h>
#include <Pegasus/Common/CIMObjectPath.h>
#include <Pegasus/Common/CIMType.h>
#include <Pegasus/Common/Exception.h>

#include <type_traits>
#include <variant>
#include <vector>

namespace Pegasus {

// Which C++ type holds which CIM type; the order of the variant is the order of CIMType.
template <class T>
struct CIMTypeOf {
    static constexpr bool known = false;
};
#define PEGASUS_CIMTYPE_OF(cxx, cim)                                                                                   \
    template <>                                                                                                        \
    struct CIMTypeOf<cxx> {                                                                                            \
        static constexpr bool known = true;                                                                            \
        static constexpr CIMType type = cim;                                                                           \
    }
PEGASUS_CIMTYPE_OF(Boolean, CIMTYPE_BOOLEAN);
PEGASUS_CIMTYPE_OF(Uint8, CIMTYPE_UINT8);
PEGASUS_CIMTYPE_OF(Sint8, CIMTYPE_SINT8);
PEGASUS_CIMTYPE_OF(Uint16, CIMTYPE_UINT16);
PEGASUS_CIMTYPE_OF(Sint16, CIMTYPE_SINT16);
PEGASUS_CIMTYPE_OF(Uint32, CIMTYPE_UINT32);
PEGASUS_CIMTYPE_OF(Sint32, CIMTYPE_SINT32);
PEGASUS_CIMTYPE_OF(Uint64, CIMTYPE_UINT64);
PEGASUS_CIMTYPE_OF(Sint64, CIMTYPE_SINT64);
PEGASUS_CIMTYPE_OF(Real32, CIMTYPE_REAL32);
PEGASUS_CIMTYPE_OF(Real64, CIMTYPE_REAL64);
PEGASUS_CIMTYPE_OF(Char16, CIMTYPE_CHAR16);
PEGASUS_CIMTYPE_OF(String, CIMTYPE_STRING);
PEGASUS_CIMTYPE_OF(CIMDateTime, CIMTYPE_DATETIME);
PEGASUS_CIMTYPE_OF(CIMObjectPath, CIMTYPE_REFERENCE);
#undef PEGASUS_CIMTYPE_OF

class PEGASUS_COMMON_API CIMValue {
public:
    using Element = std::variant<Boolean, Uint8, Sint8, Uint16, Sint16, Uint32, Sint32, Uint64, Sint64, Real32, Real64,
                                 Char16, String, CIMDateTime, CIMObjectPath>;

    // A null string.
    CIMValue() = default;
    // A null value of the type; an array of arraySize elements when isArray.
    CIMValue(CIMType type, Boolean isArray, Uint32 arraySize = 0);
    CIMValue(const char* text) : CIMValue(String(text)) {}
    template <class T, class = std::enable_if_t<CIMTypeOf<T>::known>>
    CIMValue(const T& value) : type_(CIMTypeOf<T>::type), isNull_(false)
    {
        elements_.emplace_back(std::in_place_type<T>, value);
    }
    template <class T, class = std::enable_if_t<CIMTypeOf<T>::known>>
    CIMValue(const Array<T>& values) : type_(CIMTypeOf<T>::type), isArray_(true), isNull_(false)
    {
        elements_.reserve(values.size());
        for (const T& value : values.items()) {
            elements_.emplace_back(std::in_place_type<T>, value);
        }
    }

    CIMType getType() const { return type_; }
    Boolean isArray() const { return isArray_; }
    Boolean isNull() const { return isNull_; }
    // Elements of an array (0 for a null value).
    Uint32 getArraySize() const { return isNull_ ? 0 : static_cast<Uint32>(elements_.size()); }
    Boolean typeCompatible(const CIMValue& other) const { return type_ == other.type_ && isArray_ == other.isArray_; }

    template <class T, class = std::enable_if_t<CIMTypeOf<T>::known>>
    void set(const T& value)
    {
        *this = CIMValue(value);
    }
    template <class T, class = std::enable_if_t<CIMTypeOf<T>::known>>
    void set(const Array<T>& values)
    {
        *this = CIMValue(values);
    }
    void setNullValue(CIMType type, Boolean isArray, Uint32 arraySize = 0)
    {
        *this = CIMValue(type, isArray, arraySize);
    }
    void clear() { *this = CIMValue(); }

    // Throw TypeMismatchException when T is not the value's type; a null value leaves the
    // argument as it is.
    template <class T, class = std::enable_if_t<CIMTypeOf<T>::known>>
    void get(T& value) const
    {
        check(CIMTypeOf<T>::type, false);
        if (!isNull_) {
            value = std::get<T>(elements_.front());
        }
    }
    template <class T, class = std::enable_if_t<CIMTypeOf<T>::known>>
    void get(Array<T>& values) const
    {
        check(CIMTypeOf<T>::type, true);
        if (!isNull_) {
            values.clear();
            for (const Element& e : elements_) {
                values.append(std::get<T>(e));
            }
        }
    }

    // The elements (one for a non-null scalar, none for null).
    const std::vector<Element>& elements() const { return elements_; }

    // Same type, arrayness, nullness and elements (a NaN equals a NaN).
    Boolean equal(const CIMValue& other) const;
    // Readable text of the value, for messages.
    String toString() const;

private:
    void check(CIMType type, Boolean isArray) const;

    CIMType type_ = CIMTYPE_STRING;
    Boolean isArray_ = false;
    Boolean isNull_ = true;
    std::vector<Element> elements_;
};

PEGASUS_COMMON_API Boolean operator==(const CIMValue& a, const CIMValue& b);
PEGASUS_COMMON_API Boolean operator!=(const CIMValue& a, const CIMValue& b);

} // namespace Pegasus

#endif
