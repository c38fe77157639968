// CIM date-time in the 25-character form of DSP0004:
// yyyymmddhhmmss.mmmmmmsutc (time stamp) or ddddddddhhmmss.mmmmmm:000 (interval).
#ifndef PEGASUS_COMMON_CIMDATETIME_H
#define PEGASUS_COMMON_CIMDATETIME_H

#include <Pegasus/Common/String.h>

namespace Pegasus {

class PEGASUS_COMMON_API CIMDateTime {
public:
    // The zero interval, "00000000000000.000000:000".
    CIMDateTime();
    // Throws InvalidDateTimeFormatException unless the text has the 25-character form: digits
    // (or "*") in the number fields, "." at 14, "+", "-" or ":" at 21, and "000" after ":".
    CIMDateTime(const String& text);
    CIMDateTime(const char* text);

    String toString() const { return text_; }
    Boolean isInterval() const { return text_[21] == u':'; }
    Boolean equal(const CIMDateTime& other) const { return text_ == other.text_; }

private:
    friend struct CIMDateTimeTestAccess;
    String text_;
};

PEGASUS_COMMON_API Boolean operator==(const CIMDateTime& a, const CIMDateTime& b);
PEGASUS_COMMON_API Boolean operator!=(const CIMDateTime& a, const CIMDateTime& b);

} // namespace Pegasus

#endif
