// Files by their 8-bit path.
#ifndef PEGASUS_COMMON_FILESYSTEM_H
#define PEGASUS_COMMON_FILESYSTEM_H

#include <Pegasus/Common/XmlWriter.h>

namespace Pegasus {

class PEGASUS_COMMON_API FileSystem {
public:
    static Boolean exists(const String& path);
    // A regular file that this process can open for reading.
    static Boolean canRead(const String& path);
    // Appends the whole file to the buffer; false when it cannot be read.
    static Boolean loadFileToMemory(Buffer& buffer, const String& path);
};

// A file that is not there, or that cannot be read; the message names the path.
class PEGASUS_COMMON_API NoSuchFile : public Exception {
public:
    explicit NoSuchFile(const String& path);
};

class PEGASUS_COMMON_API FileNotReadable : public Exception {
public:
    explicit FileNotReadable(const String& path);
};

} // namespace Pegasus

#endif
