// Linux stand-in for the part of the Windows API that the system calls: the same names and
// types, answered by the agent's own implementation (libqvwin32).
#ifndef QV_WIN32_STANDIN_H
#define QV_WIN32_STANDIN_H

#include <cstdint>

typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint16_t WORD;
typedef std::uint8_t BYTE;
typedef int BOOL;
typedef unsigned int UINT;
typedef void* HANDLE;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define ERROR_SUCCESS 0L
#define ERROR_MORE_DATA 234L

typedef enum _COMPUTER_NAME_FORMAT {
    ComputerNameNetBIOS,
    ComputerNameDnsHostname,
    ComputerNameDnsDomain,
    ComputerNameDnsFullyQualified,
    ComputerNamePhysicalNetBIOS,
    ComputerNamePhysicalDnsHostname,
    ComputerNamePhysicalDnsDomain,
    ComputerNamePhysicalDnsFullyQualified,
    ComputerNameMax
} COMPUTER_NAME_FORMAT;

// The machine's name in the form asked for: on success the length without the terminator goes
// to *size; when the buffer is too small, the length it needs (terminator included) goes to *size
// and the answer is FALSE. Answered from the host name (the domain part for the DNS domain).
BOOL GetComputerNameExA(COMPUTER_NAME_FORMAT format, LPSTR buffer, DWORD* size);

// Registry, event logs and files.
#include <qv/win32_eventlog_standin.h>

#endif
