// Linux answers for the Windows API stand-in.
#include <qv/win32.h>

#include <unistd.h>

#include <cstring>
#include <string>

BOOL GetComputerNameExA(COMPUTER_NAME_FORMAT format, LPSTR buffer, DWORD* size)
{
    if (size == nullptr) {
        return FALSE;
    }
    char host[256] = {};
    // One byte is held back, so the name always ends in a terminator even if gethostname fills the
    // rest.
    if (gethostname(host, sizeof host - 1) != 0) {
        return FALSE;
    }
    std::string name = host;
    std::string::size_type const dot = name.find('.');
    switch (format) {
    case ComputerNameDnsDomain:
    // The domain formats take what follows the first dot, or nothing if there is no dot. The fully
    // qualified formats keep the whole name, and every other format takes the part before the
    // first dot: node1.lab.local gives lab.local and node1.
    case ComputerNamePhysicalDnsDomain: name = dot == std::string::npos ? std::string() : name.substr(dot + 1); break;
    case ComputerNameDnsFullyQualified:
    case ComputerNamePhysicalDnsFullyQualified: break;
    default: name = name.substr(0, dot); break;
    }
    // When the buffer is missing or too small, size is set to the length plus the terminator and
    // FALSE is returned. On success, size is the length without the terminator.
    if (buffer == nullptr || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}
