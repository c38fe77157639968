// Linux stand-in for the registry, event-log and file calls of the Windows API: the same names,
// types and error codes, answered by one in-memory registry and event-log table per process
// (library qvwin32_eventlog) and by the real file system.
//
// The registry and the event logs start empty; on first use they are filled from the setup file
// named by QV_EVENTLOG_SETUP, if set (see <qv/testing/EventLogStandin.h> for its form).
#ifndef QV_WIN32_EVENTLOG_STANDIN_H
#define QV_WIN32_EVENTLOG_STANDIN_H

#include <cstdint>

// Offered by the shared library qvwin32_eventlog (Linux only, so plain default visibility).
#define QV_WIN32_EVENTLOG_API __attribute__((visibility("default")))

typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint8_t BYTE;
typedef int BOOL;
typedef void* HANDLE;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef BYTE* LPBYTE;
typedef LONG LSTATUS;
typedef DWORD REGSAM;
typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef struct _FILETIME* PFILETIME;
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu
#define REG_OPTION_NON_VOLATILE 0u

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

#define GENERIC_READ 0x80000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define OPEN_EXISTING 3u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0)))
#define INVALID_FILE_SIZE 0xFFFFFFFFu

extern "C" {

// Registry. Key names compare without regard to case; subkeys enumerate in that order. Handles
// other than the two predefined roots must be closed with RegCloseKey. Values keep the type and
// the bytes they were set with; RegQueryValueExA hands back exactly those bytes (no terminator is
// added), ERROR_MORE_DATA with the size needed when the buffer is too small.
QV_WIN32_EVENTLOG_API LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result);
QV_WIN32_EVENTLOG_API LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                                              REGSAM sam, LPSECURITY_ATTRIBUTES security, PHKEY result,
                                              LPDWORD disposition);
QV_WIN32_EVENTLOG_API LSTATUS RegCloseKey(HKEY key);
// Only the subkey count, the longest subkey name and the value count are answered; the other
// outputs, where given, are set to 0.
QV_WIN32_EVENTLOG_API LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved,
                                               LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                                               LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                                               LPDWORD securityDescriptor, PFILETIME lastWriteTime);
// ERROR_MORE_DATA when the name and its terminator do not fit in *nameLength characters.
QV_WIN32_EVENTLOG_API LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved,
                                            LPSTR keyClass, LPDWORD classLength, PFILETIME lastWriteTime);
QV_WIN32_EVENTLOG_API LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                               LPDWORD dataLength);
QV_WIN32_EVENTLOG_API LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, BYTE const* data,
                                             DWORD dataLength);
QV_WIN32_EVENTLOG_API LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey);

// Event logs: the logs of the local computer only (server must be null or empty). As on Windows, a
// name that is not an event log opens the Application log.
QV_WIN32_EVENTLOG_API HANDLE OpenEventLogA(LPCSTR server, LPCSTR sourceName);
QV_WIN32_EVENTLOG_API BOOL GetNumberOfEventLogRecords(HANDLE eventLog, PDWORD numberOfRecords);
QV_WIN32_EVENTLOG_API BOOL CloseEventLog(HANDLE eventLog);

// %NAME% references are replaced by the environment variable's value (names without regard to
// case are not looked up: the Linux environment is case-sensitive); unknown names stay as they
// are. Returns the characters needed including the terminator; the text is written only when
// they fit.
QV_WIN32_EVENTLOG_API DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);

// Files: OPEN_EXISTING only; the handle gives the file's size.
QV_WIN32_EVENTLOG_API HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                                         DWORD disposition, DWORD flags, HANDLE templateFile);
QV_WIN32_EVENTLOG_API DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
QV_WIN32_EVENTLOG_API BOOL CloseHandle(HANDLE object);
// The error of the last call above that failed on this thread (ERROR_SUCCESS after a success of
// GetFileSize).
QV_WIN32_EVENTLOG_API DWORD GetLastError();
}

#endif
