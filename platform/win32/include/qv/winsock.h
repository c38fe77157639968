// The Windows Sockets part of the door (host-name query). In the Windows form this is the real
// <winsock2.h>; on Linux the same names map onto the system's own calls.
#ifndef QV_WINSOCK_H
#define QV_WINSOCK_H

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <qv/win32_standin.h>

#include <unistd.h>

#ifndef MAKEWORD
#define MAKEWORD(low, high) static_cast<WORD>(((high) << 8) | (low))
#endif

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
};

// Linux needs no start-up of its socket layer.
inline int WSAStartup(WORD version, WSADATA* data)
{
    if (data != nullptr) {
        data->wVersion = version;
        data->wHighVersion = version;
    }
    return 0;
}

inline int WSACleanup()
{
    return 0;
}
#endif

#endif
