// The agent's client library: where the agent keeps its files.
#ifndef RQCLIENT_PLATFORMUTILITIES_H
#define RQCLIENT_PLATFORMUTILITIES_H

#include <qv/export.h>

#if defined(RQCLIENT_BUILD)
#define RQCLIENT_API QV_DLL_EXPORT
#else
#define RQCLIENT_API QV_DLL_IMPORT
#endif

namespace RQ {

class RQCLIENT_API PlatformUtilities {
public:
    // The agent's data folder in UTF-8, ending with a path separator; the text stays valid for the
    // life of the process. The setting QV_DATA_DIR when given; else, on Windows, "Corvane\Data\" in the
    // common application data folder (ProgramData), and elsewhere /var/lib/corvane/.
    static const char* getOsteroDataDir();
};

} // namespace RQ

#endif
