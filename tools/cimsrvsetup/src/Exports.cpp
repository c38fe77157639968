// The library's exports, called by the agent's installer.
#include "ServerSetup.h"

#include <qv/export.h>

QV_C_EXPORT void ConfigureServer(const char* root, const char* serverName)
{
    try {
        cimsrvsetup::ConfigureServer(root != nullptr ? root : "", serverName != nullptr ? serverName : "");
    } catch (...) {
        // Nothing crosses into the installer; the setup log tells what was done.
    }
}

QV_C_EXPORT void GetServerName(char* buffer, int size)
{
    cimsrvsetup::GetServerName(buffer, size);
}
