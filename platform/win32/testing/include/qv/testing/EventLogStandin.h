// Test hooks of the Linux stand-in for the registry and the event logs (target
// qvwin32_eventlog_testing). Registry keys and values are set up through the ordinary calls
// (RegCreateKeyExA, RegSetValueExA); these hooks add what the API cannot do.
//
// Setup file (QV_EVENTLOG_SETUP, loadSetupFile), JSON:
//   {"keys": [{"path": "HKEY_LOCAL_MACHINE\\SYSTEM\\...\\EventLog\\System",
//              "values": {"MaxSize": {"dword": 20971520}, "File": {"expand_sz": "%LOGS%/sys.evt"},
//                         "Raw": {"type": 3, "bytes": [1, 2, 3]}}}],
//    "eventLogs": [{"name": "System", "records": 2000}]}
// Value kinds: "dword", "sz" and "expand_sz" (stored with their terminator), or "type" with "bytes"
// for any type and raw bytes. An event log may carry "open": false or "count": false to refuse
// OpenEventLogA or GetNumberOfEventLogRecords.
#ifndef QV_TESTING_EVENTLOGSTANDIN_H
#define QV_TESTING_EVENTLOGSTANDIN_H

#include <qv/win32.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace qv {
namespace win32 {

// A setup file that cannot be read or understood; the text names the file and the fault.
class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the registry and the event logs with those of the setup text (throws SetupError and
// leaves them as they were when the text is bad).
QV_WIN32_EVENTLOG_API void loadSetupText(const std::string& text, const std::string& origin);

namespace testing {

// Empties the registry and the event-log table; the setup file is not read afterwards.
QV_WIN32_EVENTLOG_API void resetEventLogStandin();
QV_WIN32_EVENTLOG_API void loadSetupFile(const std::string& path);

// An event log of the local computer with its record count; `opens` false makes OpenEventLogA
// fail for it, `counts` false makes GetNumberOfEventLogRecords fail. As on Windows, OpenEventLogA
// of a name that is no event log of this table opens the "Application" log (and fails when there
// is none).
QV_WIN32_EVENTLOG_API void setEventLog(const std::string& name, DWORD records, bool opens = true, bool counts = true);

// Registry keys, event logs and files opened and not yet closed (predefined roots not counted).
QV_WIN32_EVENTLOG_API std::size_t openHandleCount();

} // namespace testing
} // namespace win32
} // namespace qv

#endif
