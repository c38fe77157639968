/*
 * Shared provider helpers built on CMPI. TraceScope writes an entering trace when it is built and
 * a single exiting trace when it leaves: either the interface marker pair or an inner-function
 * trace with or without parameters. The readers turn CMPI strings, CMPIData and object-path keys
 * into std::string or bounded unsigned numbers. When they fail they return false and leave their
 * output untouched. The writers set instance properties, keys and arrays, and pass all text
 * through cimText so it reaches CIM as UTF-8. returnInstanceNames sends instance object paths to a
 * result.
 */
#include <providercommon/Road.h>
#include <providercommon/Trace.h>

#include <cstring>
#include <utility>

namespace RQ {

// An interface scope writes the separator/ENTERING marker pair. Any other scope writes one
// ENTERING trace at flow level. Both use lines.entering and keep lines.exiting for the destructor.
TraceScope::TraceScope(bool interface, const std::string& component, const char* file, const char* function,
                       TraceLines lines)
    : interface_(interface), component_(component), file_(file), function_(function), exiting_(lines.exiting)
{
    if (interface_) {
        markProviderEntry(component_, file_, function_, lines.entering);
    } else {
        traceEntering(component_, function_, file_, lines.entering);
    }
}

// A scope for functions that trace their parameters is never an interface scope. The level and
// parameter text are stored so the exiting trace repeats them.
TraceScope::TraceScope(const std::string& component, const char* file, const char* function, TraceLines lines,
                       int level, std::string parameters)
    : interface_(false),
      withParameters_(true),
      level_(level),
      parameters_(std::move(parameters)),
      component_(component),
      file_(file),
      function_(function),
      exiting_(lines.exiting)
{
    traceEntering(component_, function_, file_, lines.entering, level_, parameters_);
}

TraceScope::~TraceScope()
{
    exitAt(exiting_);
}

// Writes the exiting trace at most once. After exitAt has run, open_ is false, so an early
// exitAt(line) reports that line and the later destructor call writes nothing more.
void TraceScope::exitAt(int line)
{
    if (!open_) {
        return;
    }
    open_ = false;
    if (interface_) {
        markProviderExit(component_, file_, function_, line);
    } else if (withParameters_) {
        traceExiting(component_, function_, file_, line, level_, parameters_);
    } else {
        traceExiting(component_, function_, file_, line);
    }
}

void TraceScope::message(int line, const std::string& text, int level) const
{
    traceMessage(component_, function_, file_, line, text, level);
}

// A null list means every property is requested. Otherwise the list must end with a null entry and
// is searched by exact, case-sensitive comparison. An empty list, whose first entry is null,
// requests nothing.
bool propertyRequested(const char** properties, const char* name)
{
    if (properties == nullptr) {
        return true;
    }
    for (const char** p = properties; *p != nullptr; ++p) {
        if (std::strcmp(*p, name) == 0) {
            return true;
        }
    }
    return false;
}

// An unusable string and a null character pointer both give "", so an empty result cannot tell a
// missing value from an empty one.
std::string textOf(const CMPIString* string)
{
    const char* chars = isUsable(string) ? string->ft->getCharPtr(string, nullptr) : nullptr;
    return chars != nullptr ? chars : "";
}

// The path must not be null, because its function table is called directly. status, when given,
// receives getClassName's result.
std::string classNameOf(const CMPIObjectPath* path, CMPIStatus* status)
{
    return textOf(path->ft->getClassName(path, status));
}

// Reads the class name and writes it as a flow-level VARIABLE trace named "classname". The trace
// uses the scope's component, function and file and the caller's line.
std::string tracedClassName(const TraceScope& trace, int line, const CMPIObjectPath* path)
{
    std::string const className = classNameOf(path);
    traceVariable(trace.component(), trace.function(), trace.file(), line, "classname", className);
    return className;
}

// Leaves text unchanged and returns false for a null, missing or bad value, for any type other
// than CMPI_string or CMPI_chars, and for a null character pointer.
bool readText(const CMPIData& data, std::string& text)
{
    if ((data.state & (CMPI_nullValue | CMPI_notFound | CMPI_badValue)) != 0) {
        return false;
    }
    const char* chars = nullptr;
    if (data.type == CMPI_string && isUsable(data.value.string)) {
        chars = data.value.string->ft->getCharPtr(data.value.string, nullptr);
    } else if (data.type == CMPI_chars) {
        chars = data.value.chars;
    }
    if (chars == nullptr) {
        return false;
    }
    text = chars;
    return true;
}

namespace {

// Decimal digits only, no sign, no spaces; false when the number exceeds max.
bool parseDecimal(const char* text, std::uint64_t max, std::uint64_t& value)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    std::uint64_t number = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
        const unsigned digit = static_cast<unsigned>(*c - '0');
        // Checks before multiplying, so number*10+digit never passes max or wraps. With max 255
        // and "256": after "25", digit 6 gives (255-6)/10 = 24, and 25 > 24 rejects it. "255"
        // passes because the last check is 25 > 25. Leading zeros are accepted.
        if (number > (max - digit) / 10) {
            return false;
        }
        number = number * 10 + digit;
    }
    value = number;
    return true;
}

// Signed keys are accepted only when they are not negative. A sint8 key of -1 fails, and 7 with
// max 5 fails.
bool withinRange(std::int64_t number, std::uint64_t max, std::uint64_t& value)
{
    if (number < 0 || static_cast<std::uint64_t>(number) > max) {
        return false;
    }
    value = static_cast<std::uint64_t>(number);
    return true;
}

bool withinRange(std::uint64_t number, std::uint64_t max, std::uint64_t& value)
{
    if (number > max) {
        return false;
    }
    value = number;
    return true;
}

} // namespace

// Reads the key at index and stores it in value only when it fits in 0..max. Integer keys of any
// width are range-checked. String and chars keys must be plain decimal text. A failed getKeyAt, a
// null key and any other type all return false.
bool readUnsignedKey(const CMPIObjectPath* path, CMPICount index, std::uint64_t max, std::uint64_t& value)
{
    if (!isUsable(path)) {
        return false;
    }
    CMPIStatus status{CMPI_RC_OK, nullptr};
    const CMPIData key = path->ft->getKeyAt(path, index, nullptr, &status);
    if (status.rc != CMPI_RC_OK || (key.state & CMPI_nullValue) != 0) {
        return false;
    }
    switch (key.type) {
    case CMPI_uint8: return withinRange(std::uint64_t{key.value.uint8}, max, value);
    case CMPI_uint16: return withinRange(std::uint64_t{key.value.uint16}, max, value);
    case CMPI_uint32: return withinRange(std::uint64_t{key.value.uint32}, max, value);
    case CMPI_uint64: return withinRange(std::uint64_t{key.value.uint64}, max, value);
    case CMPI_sint8: return withinRange(std::int64_t{key.value.sint8}, max, value);
    case CMPI_sint16: return withinRange(std::int64_t{key.value.sint16}, max, value);
    case CMPI_sint32: return withinRange(std::int64_t{key.value.sint32}, max, value);
    case CMPI_sint64: return withinRange(std::int64_t{key.value.sint64}, max, value);
    // A string key whose CMPIString is unusable fails before getCharPtr is called. A null
    // character pointer then fails inside parseDecimal.
    case CMPI_string:
        return isUsable(key.value.string) &&
               parseDecimal(key.value.string->ft->getCharPtr(key.value.string, nullptr), max, value);
    case CMPI_chars: return parseDecimal(key.value.chars, max, value);
    default: return false;
    }
}

namespace {

// Length of the UTF-8 sequence starting at `at`, or 0 when it is not a valid one (overlong forms,
// surrogates and values above U+10FFFF included).
std::size_t utf8SequenceAt(const std::string& text, std::size_t at)
{
    // Byte values are read as unsigned char, so bytes of 0x80 and above compare as 128..255 rather
    // than as negative numbers.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 fall through to the invalid branch: they could only start overlong two-byte
    // forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte has a narrowed range. After 0xE0 it must be A0..BF, which excludes
        // overlong three-byte forms. After 0xED it must be 80..9F, which excludes surrogates. For
        // example, ED A0 80 fails because A0 > 9F.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 the second byte must be at least 90, which excludes overlong four-byte forms.
        // After 0xF4 it must be at most 8F, which keeps values at or below U+10FFFF. Lead bytes
        // above F4 are rejected outright.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this check comes before any
    // continuation byte is read.
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        // Every byte after the second must be a plain continuation byte in 80..BF.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

// The empty string counts as UTF-8. Scanning stops at the first invalid sequence.
bool isUtf8(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const length = utf8SequenceAt(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

} // namespace

// Valid UTF-8 is returned unchanged. Otherwise every byte is read as a Latin-1 code point and
// re-encoded, so one bad byte also re-encodes any bytes that were part of valid sequences.
std::string cimText(const std::string& text)
{
    if (isUtf8(text)) {
        return text;
    }
    std::string converted;
    // Each input byte becomes at most two output bytes.
    converted.reserve(text.size() * 2);
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            converted += c;
        } else {
            // Bytes 0x80..0xFF become a two-byte sequence. For example, 0xE9 gives 0xC0|3 = 0xC3
            // and 0x80|0x29 = 0xA9.
            converted += static_cast<char>(0xC0 | (code >> 6));
            converted += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return converted;
}

// CMPI reads a CMPI_chars value from the pointer itself, which is why the character pointer is
// passed in place of a CMPIValue.
void setProperty(CMPIInstance* instance, Property<CMPI_string> property, const std::string& text)
{
    std::string const value = cimText(text);
    instance->ft->setProperty(instance, property.name, reinterpret_cast<const CMPIValue*>(value.c_str()), CMPI_chars);
}

void setProperty(CMPIInstance* instance, Property<CMPI_uint16> property, std::uint16_t number)
{
    CMPIValue value;
    value.uint16 = number;
    instance->ft->setProperty(instance, property.name, &value, CMPI_uint16);
}

void setProperty(CMPIInstance* instance, Property<CMPI_uint64> property, std::uint64_t number)
{
    CMPIValue value;
    value.uint64 = number;
    instance->ft->setProperty(instance, property.name, &value, CMPI_uint64);
}

void setProperty(CMPIInstance* instance, Property<CMPI_uint32> property, std::uint32_t number)
{
    CMPIValue value;
    value.uint32 = number;
    instance->ft->setProperty(instance, property.name, &value, CMPI_uint32);
}

void setProperty(CMPIInstance* instance, Property<CMPI_ref> property, const CMPIObjectPath* path)
{
    CMPIValue value;
    // CMPIValue::ref is a non-const pointer, so the const path is cast to fit. The helper itself
    // never changes it.
    value.ref = const_cast<CMPIObjectPath*>(path);
    instance->ft->setProperty(instance, property.name, &value, CMPI_ref);
}

void addKey(CMPIObjectPath* path, Property<CMPI_string> key, const std::string& text)
{
    std::string const value = cimText(text);
    path->ft->addKey(path, key.name, reinterpret_cast<const CMPIValue*>(value.c_str()), CMPI_chars);
}

void addKey(CMPIObjectPath* path, Property<CMPI_ref> key, const CMPIObjectPath* reference)
{
    CMPIValue value;
    value.ref = const_cast<CMPIObjectPath*>(reference);
    path->ft->addKey(path, key.name, &value, CMPI_ref);
}

// An unusable dateTime leaves the property unset and reports nothing.
void setProperty(CMPIInstance* instance, Property<CMPI_dateTime> property, CMPIDateTime* dateTime)
{
    if (!isUsable(dateTime)) {
        return;
    }
    CMPIValue value;
    value.dateTime = dateTime;
    instance->ft->setProperty(instance, property.name, &value, CMPI_dateTime);
}

// Returns false only when the array cannot be created. An element is set only if
// statusIsOk(status) holds after its newString call; otherwise it is skipped and the loop goes on.
// The property is then set with whatever the array holds.
bool setArray(const CMPIBroker* broker, CMPIInstance* instance, Property<CMPI_stringA> property,
              const std::vector<std::string>& texts, CMPIStatus* status)
{
    const CMPICount count = static_cast<CMPICount>(texts.size());
    CMPIArray* array = broker->eft->newArray(broker, count, CMPI_string, status);
    if (!isUsable(array)) {
        return false;
    }
    for (CMPICount i = 0; i < count; ++i) {
        CMPIValue element;
        element.string = broker->eft->newString(broker, cimText(texts[i]).c_str(), status);
        if (statusIsOk(status)) {
            array->ft->setElementAt(array, i, &element, CMPI_string);
        }
    }
    CMPIValue value;
    value.array = array;
    instance->ft->setProperty(instance, property.name, &value, CMPI_stringA);
    return true;
}

bool setArray(const CMPIBroker* broker, CMPIInstance* instance, Property<CMPI_uint8A> property,
              const std::vector<unsigned>& values, CMPIStatus* status)
{
    const CMPICount count = static_cast<CMPICount>(values.size());
    CMPIArray* array = broker->eft->newArray(broker, count, CMPI_uint8, status);
    if (!isUsable(array)) {
        return false;
    }
    // Filling stops as soon as statusIsOk(status) fails, leaving the remaining elements unset. The
    // property is still set and the function returns true.
    for (CMPICount i = 0; i < count && statusIsOk(status); ++i) {
        CMPIValue element;
        // Only the low eight bits are kept, so 300 becomes 300 & 0xFF = 44.
        element.uint8 = static_cast<CMPIUint8>(values[i] & 0xFFu);
        array->ft->setElementAt(array, i, &element, CMPI_uint8);
    }
    CMPIValue value;
    value.array = array;
    instance->ft->setProperty(instance, property.name, &value, CMPI_uint8A);
    return true;
}

bool setArray(const CMPIBroker* broker, CMPIInstance* instance, Property<CMPI_uint16A> property,
              const std::vector<std::uint16_t>& values, CMPIStatus* status)
{
    const CMPICount count = static_cast<CMPICount>(values.size());
    CMPIArray* array = broker->eft->newArray(broker, count, CMPI_uint16, status);
    if (!isUsable(array)) {
        return false;
    }
    for (CMPICount i = 0; i < count; ++i) {
        CMPIValue element;
        element.uint16 = values[i];
        // Filling stops at the first element that setElementAt rejects. The array set so far still
        // becomes the property, and the function returns true.
        if (array->ft->setElementAt(array, i, &element, CMPI_uint16).rc != CMPI_RC_OK) {
            break;
        }
    }
    CMPIValue value;
    value.array = array;
    instance->ft->setProperty(instance, property.name, &value, CMPI_uint16A);
    return true;
}

// Unusable instances and unusable paths are skipped without error. Each remaining path gets the
// given namespace and host before it is returned. This function does not call returnDone.
void returnInstanceNames(const CMPIResult* result, const std::vector<CMPIInstance*>& instances,
                         const std::string& nameSpace, const std::string& host, CMPIStatus* status)
{
    for (CMPIInstance* instance : instances) {
        if (!isUsable(instance)) {
            continue;
        }
        CMPIObjectPath* name = instance->ft->getObjectPath(instance, status);
        if (isUsable(name)) {
            name->ft->setNameSpace(name, nameSpace.c_str());
            name->ft->setHostname(name, host.c_str());
            result->ft->returnObjectPath(result, name);
        }
    }
}

} // namespace RQ
