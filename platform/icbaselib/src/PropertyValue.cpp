/*
 * Holds one tagged property value: a kind, a flag, a 64-bit number and a text, built by one
 * factory per kind that sets the kind and fills only the payload it uses. Equality and printing
 * read every field, so two values with the same payload but a different kind or flag are unequal.
 */
#include <ic/PropertyValue.h>

namespace IC {

PropertyValue::PropertyValue(KindType kind, bool flag) : kind_(kind), flag_(flag), number_(0) {}

PropertyValue PropertyValue::makeBoolean(bool value)
{
    PropertyValue result(Boolean);
    // Booleans share the number field: true is stored as 1, false as 0.
    result.number_ = value ? 1 : 0;
    return result;
}

PropertyValue PropertyValue::makeUnsigned(std::uint64_t value)
{
    PropertyValue result(Unsigned);
    result.number_ = value;
    return result;
}

PropertyValue PropertyValue::makeSigned(std::int64_t value)
{
    PropertyValue result(Signed);
    // Keeps the two's complement bits: -5 is stored as 0xFFFFFFFFFFFFFFFB.
    result.number_ = static_cast<std::uint64_t>(value);
    return result;
}

PropertyValue PropertyValue::makeText(const std::string& value)
{
    PropertyValue result(Text);
    result.text_ = value;
    return result;
}

std::int64_t PropertyValue::getSigned() const
{
    // Two's complement read back without relying on an implementation-defined conversion.
    if (number_ <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(number_);
    }
    // Example: the bits of -5 are above INT64_MAX, ~number_ is 4, and -4 - 1 gives -5. For
    // INT64_MIN, ~number_ is INT64_MAX and no step overflows.
    return -static_cast<std::int64_t>(~number_) - 1;
}

bool PropertyValue::operator==(const PropertyValue& other) const
{
    return kind_ == other.kind_ && flag_ == other.flag_ && number_ == other.number_ && text_ == other.text_;
}

std::ostream& operator<<(std::ostream& out, const PropertyValue& value)
{
    switch (value.getKind()) {
    case PropertyValue::Empty: out << "Empty"; break;
    case PropertyValue::Boolean: out << "Boolean:" << (value.getBoolean() ? "true" : "false"); break;
    case PropertyValue::Unsigned: out << "Unsigned:" << value.getUnsigned(); break;
    case PropertyValue::Signed: out << "Signed:" << value.getSigned(); break;
    case PropertyValue::Text: out << "Text:" << value.getText(); break;
    // Kinds outside the named ones print their kind number and the raw number field.
    default: out << "Kind" << static_cast<std::uint32_t>(value.getKind()) << ':' << value.getUnsigned(); break;
    }
    if (!value.getFlag()) {
        out << " (flag off)";
    }
    return out;
}

} // namespace IC
