// Linux answers for the event-log, environment-expansion and file calls.
#include "EventLogStandinState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace qv::win32::standin;

namespace {

constexpr char kFallbackLog[] = "Application";

// Closes a handle only when it is open and of the expected kind, so CloseHandle on an event-log
// handle, or CloseEventLog on a file handle, fails with ERROR_INVALID_HANDLE and leaves that
// handle open; the lock covers both the lookup and the removal.
BOOL closeObject(HANDLE object, Handle::Kind kind)
{
    auto lock = lockState();
    State& s = state();
    Handle* h = findHandle(s, object, kind);
    if (h == nullptr) {
        setLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    removeHandle(s, h);
    return TRUE;
}

} // namespace

HANDLE OpenEventLogA(LPCSTR server, LPCSTR sourceName)
{
    // Only the local machine is served: a non-empty server name is refused, while a null or empty
    // server both mean local.
    if ((server != nullptr && *server != '\0') || sourceName == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto lock = lockState();
    State& s = state();
    auto it = s.eventLogs.find(sourceName);
    if (it == s.eventLogs.end()) {
        // As on Windows: a name that is no event log opens the Application log.
        it = s.eventLogs.find(kFallbackLog);
    }
    // A name missing from the table gives ERROR_FILE_NOT_FOUND; an entry that is present but set
    // not to open gives ERROR_ACCESS_DENIED.
    if (it == s.eventLogs.end() || !it->second.opens) {
        setLastError(it == s.eventLogs.end() ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The handle keeps the log's name as stored in the table (Application after the fallback), not
    // the entry itself, so each later call looks the entry up again.
    return addHandle(s, Handle{Handle::Kind::EventLog, nullptr, it->first, -1});
}

BOOL GetNumberOfEventLogRecords(HANDLE eventLog, PDWORD numberOfRecords)
{
    auto lock = lockState();
    State& s = state();
    Handle* h = findHandle(s, eventLog, Handle::Kind::EventLog);
    if (h == nullptr || numberOfRecords == nullptr) {
        setLastError(h == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Looked up at call time: a count changed after opening is seen, and an entry removed after
    // opening reports ERROR_ACCESS_DENIED.
    const auto it = s.eventLogs.find(h->eventLog);
    if (it == s.eventLogs.end() || !it->second.counts) {
        setLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *numberOfRecords = it->second.records;
    return TRUE;
}

BOOL CloseEventLog(HANDLE eventLog)
{
    return closeObject(eventLog, Handle::Kind::EventLog);
}

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size)
{
    if (source == nullptr) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string out;
    for (const char* p = source; *p != '\0';) {
        // A '%' starts a name only when another '%' follows with at least one character between
        // them; '%%' or a lone '%' is copied as text, so "50%" stays "50%".
        const char* end = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
        if (end == nullptr || end == p + 1) {
            out += *p++;
            continue;
        }
        std::string const name(p + 1, end);
        const char* value = std::getenv(name.c_str());
        if (value != nullptr) {
            out += value;
            p = end + 1;
        } else {
            out.append(p, end); // the text up to the second '%' stays; that '%' may open a name
            p = end;
        }
    }
    // The length counts the terminator. The text is written only when it fits in size; otherwise
    // nothing is written and the caller gets the needed size. For example, "%HOME%" with
    // HOME=/root needs 6.
    DWORD const needed = static_cast<DWORD>(out.size() + 1);
    if (destination != nullptr && needed <= size) {
        std::memcpy(destination, out.c_str(), needed);
    }
    return needed;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE)
{
    // Only opening an existing file for reading is served; any other disposition is refused.
    if (fileName == nullptr || disposition != OPEN_EXISTING) {
        setLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Every failure of open, whatever errno holds, is reported as ERROR_FILE_NOT_FOUND.
        setLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto lock = lockState();
    return addHandle(state(), Handle{Handle::Kind::File, nullptr, {}, fd});
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    int fd = -1;
    {
        auto lock = lockState();
        Handle* h = findHandle(state(), file, Handle::Kind::File);
        fd = h != nullptr ? h->fd : -1;
    }
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    // The size is split into 32-bit halves: a 5,000,000,000-byte file gives a high half of 1 and a
    // low half of 705,032,704.
    std::uint64_t const size = static_cast<std::uint64_t>(info.st_size);
    if (fileSizeHigh != nullptr) {
        *fileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    // The error is cleared on success so that a caller can tell a low half equal to
    // INVALID_FILE_SIZE from a failure.
    setLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE object)
{
    return closeObject(object, Handle::Kind::File);
}

DWORD GetLastError()
{
    // Returns the calling thread's own last error, as set by the calls above.
    return currentLastError();
}
