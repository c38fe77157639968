/*
 * Maps CIM type codes to and from their names, and compares and prints CIMValue objects whose
 * elements are held in elements_ as std::variant items. ElementEqual and ElementText are visitors
 * applied to each element through std::visit. Equality first requires the same type, array flag,
 * null flag and element count, then compares the elements pair by pair. Text output joins the
 * elements with commas. check guards typed reads by throwing TypeMismatchException naming both
 * types, and the free == and != operators both delegate to equal.
 */
#include <Pegasus/Common/CIMValue.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace Pegasus {

namespace {

// Indexed by the CIMType value, so the order here has to follow the CIMType enumeration;
// cimTypeToString and cimTypeFromString both depend on it.
const char* const typeNames[CIMTYPE_COUNT] = {"boolean", "uint8",  "sint8",  "uint16",   "sint16",
                                              "uint32",  "sint32", "uint64", "sint64",   "real32",
                                              "real64",  "char16", "string", "datetime", "reference"};

template <class R>
bool sameReal(R a, R b)
{
    // NaN never compares equal to itself, so two NaNs are treated as equal here; otherwise a value
    // holding NaN would not equal its own copy.
    return a == b || (std::isnan(a) && std::isnan(b));
}

struct ElementEqual {
    // Chosen when the two variants hold different alternatives, which never count as equal; the
    // more specialised same-type template below wins when both types match.
    template <class A, class B>
    bool operator()(const A&, const B&) const
    {
        return false;
    }
    // Non-template overloads beat both templates, so real32 and real64 pairs go through sameReal
    // instead of plain ==.
    bool operator()(Real32 a, Real32 b) const { return sameReal(a, b); }
    bool operator()(Real64 a, Real64 b) const { return sameReal(a, b); }
    template <class A>
    bool operator()(const A& a, const A& b) const
    {
        return a == b;
    }
};

// Writes one element to out; it holds the stream by reference, so the stream has to outlive the
// visitor.
struct ElementText {
    std::ostringstream& out;
    void operator()(Boolean v) const { out << (v ? "TRUE" : "FALSE"); }
    // Widened so that uint8 and sint8 print as numbers, not as characters.
    void operator()(Uint8 v) const { out << static_cast<unsigned>(v); }
    void operator()(Sint8 v) const { out << static_cast<int>(v); }
    // A single Char16 is wrapped in a one-character String so it goes through the same narrow
    // conversion as strings.
    void operator()(Char16 v) const { out << String(&v, 1).getCString().str(); }
    void operator()(const String& v) const { out << v.getCString().str(); }
    void operator()(const CIMDateTime& v) const { out << v.toString().getCString().str(); }
    void operator()(const CIMObjectPath& v) const { out << v.toString().getCString().str(); }
    // Any alternative without its own overload above is written with the stream's operator<<.
    template <class T>
    void operator()(T v) const
    {
        out << v;
    }
};

} // namespace

const char* cimTypeToString(CIMType type)
{
    // Out-of-range codes, negative ones included, give "unknown" instead of indexing past
    // typeNames.
    return type >= 0 && type < CIMTYPE_COUNT ? typeNames[type] : "unknown";
}

Boolean cimTypeFromString(const char* name, CIMType& type)
{
    // Linear, case-sensitive match; type is written only on success, so after false it keeps the
    // caller's value.
    for (int i = 0; i < CIMTYPE_COUNT; ++i) {
        if (std::strcmp(name, typeNames[i]) == 0) {
            type = static_cast<CIMType>(i);
            return true;
        }
    }
    return false;
}

CIMValue::CIMValue(CIMType type, Boolean isArray, Uint32 arraySize) : type_(type), isArray_(isArray)
{
    // Rejects codes outside the table, so type_ always has a name in cimTypeToString.
    if (type < 0 || type >= CIMTYPE_COUNT) {
        throw TypeMismatchException("unknown CIM type");
    }
    (void)arraySize;
}

void CIMValue::check(CIMType type, Boolean isArray) const
{
    // For a uint32 array read as a scalar uint32, the message is "value of type uint32[] read as
    // uint32".
    if (type != type_ || isArray != isArray_) {
        throw TypeMismatchException(String("value of type ") + String(cimTypeToString(type_)) +
                                    String(isArray_ ? "[]" : "") + String(" read as ") + String(cimTypeToString(type)) +
                                    String(isArray ? "[]" : ""));
    }
}

Boolean CIMValue::equal(const CIMValue& other) const
{
    // Null values equal only null values of the same type and array flag; the size test also keeps
    // the loop below within other.elements_.
    if (type_ != other.type_ || isArray_ != other.isArray_ || isNull_ != other.isNull_ ||
        elements_.size() != other.elements_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (!std::visit(ElementEqual{}, elements_[i], other.elements_[i])) {
            return false;
        }
    }
    return true;
}

String CIMValue::toString() const
{
    // Null comes before any element; a non-null value with no elements gives an empty string.
    if (isNull_) {
        return String("NULL");
    }
    std::ostringstream out;
    // Seventeen significant digits let a real64 print back to the same value.
    out.precision(17);
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        // Elements are joined with a comma between each pair, so three elements 1, 2 and 3 give
        // "1,2,3".
        if (i != 0) {
            out << ',';
        }
        std::visit(ElementText{out}, elements_[i]);
    }
    return String(out.str().c_str());
}

Boolean operator==(const CIMValue& a, const CIMValue& b)
{
    return a.equal(b);
}
Boolean operator!=(const CIMValue& a, const CIMValue& b)
{
    return !a.equal(b);
}

} // namespace Pegasus
