// What a client says about the machine it runs on.
#ifndef PEGASUS_COMMON_SYSTEM_H
#define PEGASUS_COMMON_SYSTEM_H

#include <Pegasus/Common/String.h>

#include <string>

namespace Pegasus {

class PEGASUS_COMMON_API System {
public:
    // The class of this machine's computer-system instance.
    static String getSystemCreationClassName();
    // The DNS name of this machine with its domain where known; "localhost" when it has none.
    static String getFullyQualifiedHostName();
    // Text that this system's programs get (command-line arguments, lines of a text file) as
    // UTF-8: in the Windows form the bytes are in the ANSI code page and are converted; on Linux
    // they are taken as they are.
    static std::string utf8FromSystemText(const std::string& bytes);
};

} // namespace Pegasus

#endif
