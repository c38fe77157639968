/*
 * Converts between Pegasus strings and the agent's wide and narrow strings, and between CIM
 * date-times and the agent's DateTime. The string conversions stop at the first NUL where they go
 * through make_wstring and join or split surrogate pairs only where wchar_t has more than 16 bits.
 * The date-time pair writes and reads the fixed 25-character form with fields at set positions.
 * Two instance helpers build an instance from a class and replace a property's value.
 */
#include <cimstore/Conversions.h>

#include <rqcommon/Strings.h>

#include <Pegasus/Common/Exception.h>

#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace {

// The results of converting empty inputs; built when the library loads.
const std::wstring emptyWide;
// Returned for empty input by make_String(std::wstring), just as emptyWide is by make_wstring.
const Pegasus::String emptyString;

// True where wchar_t has 16 bits: code units are copied one to one and surrogate pairs stay two
// characters.
constexpr bool wideIsUtf16 = sizeof(wchar_t) == 2;

// A field of a date-time text as a decimal number: blanks, a sign, then the leading digits;
// 0 when there are none.
long fieldValue(const std::string& text, std::size_t from, std::size_t length)
{
    // strtol reads blanks, a sign and digits, e.g. "+120" gives 120 and "**" gives 0.
    std::string const field = text.substr(from, length);
    return std::strtol(field.c_str(), nullptr, 10);
}

} // namespace

namespace Pegasus {

std::ostream& operator<<(std::ostream& out, const String& text)
{
    const Char16* const data = text.getChar16Data();
    for (Uint32 i = 0; i < text.size(); ++i) {
        // Keeps only the low byte, so U+00E9 is written as 0xE9 and U+20AC as 0xAC.
        out.put(static_cast<char>(data[i] & 0xFF));
    }
    return out;
}

} // namespace Pegasus

namespace RQ {

unsigned long length(const Pegasus::String& text)
{
    const Pegasus::Char16* const data = text.getChar16Data();
    unsigned long n = 0;
    // Counts up to the first zero unit, which is where make_wstring and _writeRecord's check cut
    // the text.
    while (data[n] != 0) {
        ++n;
    }
    return n;
}

long compare(const Pegasus::String& a, const Pegasus::String& b)
{
    return Pegasus::String::compareNoCase(a, b);
}

std::wstring make_wstring(const Pegasus::String& text)
{
    const unsigned long n = length(text);
    if (n == 0) {
        return emptyWide;
    }
    const Pegasus::Char16* const data = text.getChar16Data();
    std::wstring out;
    out.reserve(n);
    for (unsigned long i = 0; i < n; ++i) {
        char32_t c = data[i];
        // Only a high surrogate followed by a low one is joined; a lone surrogate is copied as it
        // is.
        if (!wideIsUtf16 && c >= 0xD800 && c <= 0xDBFF && i + 1 < n && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (data[i + 1] - 0xDC00u);
            ++i;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

Pegasus::String make_String(const std::wstring& text)
{
    std::size_t const n = RQ::length(text);
    if (n == 0) {
        return emptyString;
    }
    Pegasus::String out;
    out.reserveCapacity(static_cast<Pegasus::Uint32>(n));
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // For U+1F600: c becomes 0xF600, giving D800 + 0x3D = D83D and DC00 + 0x200 = DE00; values
        // above 0x10FFFF keep only their low 16 bits.
        if (!wideIsUtf16 && c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out.append(static_cast<Pegasus::Char16>(0xD800 + (c >> 10)));
            out.append(static_cast<Pegasus::Char16>(0xDC00 + (c & 0x3FF)));
            continue;
        }
        out.append(static_cast<Pegasus::Char16>(c & 0xFFFF));
    }
    return out;
}

Pegasus::String make_String(const std::string& text)
{
    return make_String(make_wstring(text));
}

std::string make_string(const Pegasus::String& text)
{
    // Goes through make_wstring, so the result also stops at the first NUL.
    return make_string(make_wstring(text));
}

Pegasus::CIMDateTime make_CIMDateTime(const DateTime& value)
{
    // A millisecond of 1000 or more would not fit the six microsecond digits; checked here
    // because the microsecond count would overflow 32 bits for large values.
    if (value.getMillisecond() > 999) {
        throw Pegasus::InvalidDateTimeFormatException(
            Pegasus::String(("millisecond " + std::to_string(value.getMillisecond()) + " is above 999").c_str()));
    }
    std::ostringstream text;
    text.fill('0');
    // Year, month, day, hour, minute and second as zero-padded 4 and then 2 digits, e.g.
    // 2015-08-05 23:30:38 gives "20150805233038".
    text << std::setw(4) << value.getYear() << std::setw(2) << static_cast<unsigned>(value.getMonth()) << std::setw(2)
         << static_cast<unsigned>(value.getDay()) << std::setw(2) << static_cast<unsigned>(value.getHour())
         << std::setw(2) << static_cast<unsigned>(value.getMinute()) << std::setw(2)
         << static_cast<unsigned>(value.getSecond());
    text << '.';
    // The check above keeps this at most 999,000, six digits, e.g. millisecond 123 gives "123000".
    text << std::setw(6) << value.getMillisecond() * 1000u;
    const long offset = value.getOffset();
    if (value.getYear() == 0) {
        text << ':';
    } else {
        text << (offset < 0 ? '-' : '+');
    }
    // The offset is multiplied by 60 into three minute digits, e.g. 2 gives "+120" and -2 gives
    // "-120"; 17 or more gives four digits, a 26-character text the CIMDateTime constructor
    // refuses.
    text << std::setw(3) << (offset < 0 ? -offset : offset) * 60;
    return Pegasus::CIMDateTime(make_String(text.str()));
}

DateTime make_DateTime(const Pegasus::CIMDateTime& value)
{
    // Positions: year 0-3, month 4-5, day 6-7, hour 8-9, minute 10-11, second 12-13, '.' at 14,
    // microseconds 15-20, sign or ':' at 21, minutes 22-24.
    std::string const text = make_string(value.toString());
    if (text.size() != 25) {
        throw std::invalid_argument("incorrect CIM datetime length.");
    }
    if (text[14] != '.' || (text[21] != ':' && text[21] != '+' && text[21] != '-')) {
        throw std::invalid_argument("incorrect CIM datetime format.");
    }
    DateTime result;
    result.setYear(static_cast<std::uint16_t>(fieldValue(text, 0, 4)));
    result.setMonth(static_cast<std::uint8_t>(fieldValue(text, 4, 2)));
    result.setDay(static_cast<std::uint8_t>(fieldValue(text, 6, 2)));
    result.setHour(static_cast<std::uint8_t>(fieldValue(text, 8, 2)));
    result.setMinute(static_cast<std::uint8_t>(fieldValue(text, 10, 2)));
    result.setSecond(static_cast<std::uint8_t>(fieldValue(text, 12, 2)));
    // Microseconds are cut to milliseconds, e.g. 123456 gives 123.
    result.setMillisecond(static_cast<std::uint32_t>(fieldValue(text, 15, 6) / 1000));
    if (text[21] != ':') {
        // The four characters include the sign, so "-120" gives -120 / 60 = -2; for an interval
        // (':') the offset is left as DateTime has it.
        result.setOffset(static_cast<std::int16_t>(fieldValue(text, 21, 4) / 60));
    }
    return result;
}

Pegasus::CIMInstance spawnInstance(Pegasus::CIMOMHandle& handle, const Pegasus::CIMNamespaceName& nameSpace,
                                   const Pegasus::CIMName& className)
{
    // The class is fetched before anything is built, so an exception from the handle leaves no
    // half-built instance.
    Pegasus::CIMClass const cimClass = handle.getClass(Pegasus::OperationContext(), nameSpace, className, false, false,
                                                       false, Pegasus::CIMPropertyList());
    Pegasus::CIMInstance instance(className);
    Pegasus::CIMObjectPath path;
    path.setNameSpace(nameSpace);
    path.setClassName(className);
    instance.setPath(path);
    for (Pegasus::Uint32 i = 0; i < cimClass.getPropertyCount(); ++i) {
        // A copy, so that changing the instance cannot change the class the handle gave.
        instance.addProperty(cimClass.getProperty(i).clone());
    }
    return instance;
}

bool setProperty(Pegasus::CIMInstance& instance, const Pegasus::CIMName& name, const Pegasus::CIMValue& value)
{
    try {
        // findProperty's PEG_NOT_FOUND means no property of that name, and false is returned with
        // the instance untouched.
        Pegasus::Uint32 const index = instance.findProperty(name);
        if (index == Pegasus::PEG_NOT_FOUND) {
            return false;
        }
        Pegasus::CIMProperty property = instance.getProperty(index);
        // setValue is made on the copy before the instance is touched, so a value that does not
        // fit throws here and the catch returns false.
        property.setValue(value);
        instance.removeProperty(index);
        // Removing and adding again puts the property at the end of the instance.
        instance.addProperty(property);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace RQ
