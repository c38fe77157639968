// What a client says about the machine it runs on.
#ifndef PEGASUS_COMMON_SYSTEM_H
#define PEGASUS_COMMON_SYSTEM_H

#include <Pegasus/Common/String.h>

namespace Pegasus {

class PEGASUS_COMMON_API System {
public:
    // The class of this machine's computer-system instance.
    static String getSystemCreationClassName();
    // The DNS name of this machine with its domain where known; "localhost" when it has none.
    static String getFullyQualifiedHostName();
};

} // namespace Pegasus

#endif
