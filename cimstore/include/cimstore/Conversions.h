// Conversions between the CIM object model and the agent's strings and date-times, and two
// helpers for CIM instances.
#ifndef CIMSTORE_CONVERSIONS_H
#define CIMSTORE_CONVERSIONS_H

#include <cimstore/Api.h>

#include <Pegasus/Common/CIMInstance.h>
#include <Pegasus/Common/CIMOMHandle.h>
#include <rqcommon/DateTime.h>

#include <ostream>
#include <string>

namespace Pegasus {

// Writes the low byte of every character, NULs included.
CIMSTORE_API std::ostream& operator<<(std::ostream& out, const String& text);

} // namespace Pegasus

namespace RQ {

// Characters before the first NUL.
CIMSTORE_API unsigned long length(const Pegasus::String& text);
// Pegasus::String::compareNoCase of the two.
CIMSTORE_API long compare(const Pegasus::String& a, const Pegasus::String& b);

// The characters before the first NUL, one wide character each (where wide characters have
// more than 16 bits, a surrogate pair becomes the one character it encodes).
CIMSTORE_API std::wstring make_wstring(const Pegasus::String& text);
// All characters, each as its low 16 bits (where wide characters have more than 16 bits, a
// character above U+FFFF becomes its surrogate pair).
CIMSTORE_API Pegasus::String make_String(const std::wstring& text);
CIMSTORE_API Pegasus::String make_String(const std::string& text);
CIMSTORE_API std::string make_string(const Pegasus::String& text);

// The 25-character CIM date-time; a year of 0 makes an interval. Throws
// Pegasus::InvalidDateTimeFormatException for a millisecond above 999 and for fields too large
// for the form (year above 9999, offset of 17 hours or more).
CIMSTORE_API Pegasus::CIMDateTime make_CIMDateTime(const DateTime& value);
// Throws std::invalid_argument with "incorrect CIM datetime length." or "incorrect CIM
// datetime format.".
CIMSTORE_API DateTime make_DateTime(const Pegasus::CIMDateTime& value);

// A new instance of the class with every property of the class (its default values), and a
// path of only the namespace and the class name. The handle's exceptions pass.
CIMSTORE_API Pegasus::CIMInstance spawnInstance(Pegasus::CIMOMHandle& handle,
                                                const Pegasus::CIMNamespaceName& nameSpace,
                                                const Pegasus::CIMName& className);
// Sets the value of an existing property and moves the property to the end; false (instance
// unchanged) when there is no such property or the value does not fit it. Never throws.
CIMSTORE_API bool setProperty(Pegasus::CIMInstance& instance, const Pegasus::CIMName& name,
                              const Pegasus::CIMValue& value);

} // namespace RQ

#endif
