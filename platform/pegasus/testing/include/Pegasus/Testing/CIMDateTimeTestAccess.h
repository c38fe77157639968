// Test support: a date-time holding any text, as a server-side value that was never checked
// might, to drive the checks of code that reads date-times.
#ifndef PEGASUS_TESTING_CIMDATETIMETESTACCESS_H
#define PEGASUS_TESTING_CIMDATETIMETESTACCESS_H

#include <Pegasus/Common/CIMDateTime.h>

namespace Pegasus {

struct CIMDateTimeTestAccess {
    static CIMDateTime unchecked(const String& text)
    {
        CIMDateTime value;
        value.text_ = text;
        return value;
    }
};

} // namespace Pegasus

#endif
