/*
 * Walks the subkeys of the EventLog services registry key and stops at each one that looks like a
 * log and whose event log opens with at least one record, keeping its registry key, event-log
 * handle and record count as the current log. nextLog and findNextLog move logIndex forward,
 * closeCurrentLog releases the handles and steps past the subkey, and the getters read from
 * whatever log is current. The EventLogValues functions turn a log key's Retention, MaxSize and
 * File values into the overwrite policy and an estimated maximum record count.
 */
#include "EventLogReader.h"

#include <providercommon/Exceptions.h>

#include <cstring>

namespace RQ {

namespace {

constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog";
constexpr char kAccessFailedText[] = "Could not access Record Log";
// KEY_WOW64_64KEY makes a 32-bit build read the 64-bit registry view, the same key a 64-bit build
// opens.
constexpr REGSAM kRights = KEY_READ | KEY_WOW64_64KEY;
constexpr DWORD kLogNameSize = 64;
constexpr DWORD kPathSize = 512;

// A REG_DWORD value of exactly four bytes.
bool readDword(HKEY key, const char* name, DWORD& value)
{
    DWORD type = REG_NONE;
    DWORD data = 0;
    DWORD size = sizeof data;
    // A value of another type or width, such as a four-byte REG_BINARY or an eight-byte value, is
    // refused, and value is left untouched on every failure.
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data) {
        return false;
    }
    value = data;
    return true;
}

// A subkey of the services key is an event log when it holds at least one of the values a log has
// ("MaxSize", "File", "Retention"), of whatever type. Other subkeys (such as "Parameters" or
// "State") are not logs; OpenEventLogA would open the Application log for their names.
bool isLogKey(HKEY key)
{
    for (const char* name : {"MaxSize", "File", "Retention"}) {
        // Null type, data and size pointers only test whether the value exists.
        if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            return true;
        }
    }
    return false;
}

// "File" as a terminated text with its environment references expanded; false when the value is
// missing, not a text, or the path does not fit in kPathSize characters before or after expansion.
bool readLogFilePath(HKEY key, std::string& path)
{
    char logFilePath[kPathSize + 1] = {};
    DWORD type = REG_NONE;
    // size is in bytes and the buffer has one byte more, so the terminator written after the data
    // always fits, even when the stored text already carries its own.
    DWORD size = kPathSize;
    if (RegQueryValueExA(key, "File", nullptr, &type, reinterpret_cast<LPBYTE>(logFilePath), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > kPathSize) {
        return false;
    }
    logFilePath[size] = '\0';
    char expandedLogFilePath[kPathSize] = {};
    // The count includes the terminator, so an expansion of 512 characters needs 513 and is
    // refused; 0 means the call failed.
    DWORD const needed = ExpandEnvironmentStringsA(logFilePath, expandedLogFilePath, kPathSize);
    if (needed == 0 || needed > kPathSize) {
        return false;
    }
    path = expandedLogFilePath;
    return true;
}

} // namespace

EventLogReader::EventLogReader()
{
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServicesKey, 0, kRights, &rootKey) != ERROR_SUCCESS) {
        rootKey = nullptr;
        throw InstrumentationException(kAccessFailedText);
    }
    DWORD subKeys = 0;
    if (RegQueryInfoKeyA(rootKey, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS ||
        subKeys == 0) {
        RegCloseKey(rootKey);
        rootKey = nullptr;
        throw InstrumentationException(kAccessFailedText);
    }
    // findNextLog enumerates indices 0 to logCount - 1 against this fixed count.
    logCount = subKeys;
    DWORD size = sizeof dnsHostName;
    // If the host name cannot be read it stays empty, so instance IDs end in a bare @; the last
    // byte is forced to a terminator in either case.
    if (!GetComputerNameExA(ComputerNameDnsHostname, dnsHostName, &size)) {
        std::memset(dnsHostName, 0, sizeof dnsHostName);
    }
    dnsHostName[sizeof dnsHostName - 1] = '\0';
}

EventLogReader::~EventLogReader()
{
    closeLogHandles();
    if (rootKey != nullptr) {
        RegCloseKey(rootKey);
    }
}

bool EventLogReader::nextLog()
{
    // Once past the last subkey the handles have already been released, so it returns false at
    // once.
    if (logIndex >= logCount) {
        return false;
    }
    // A log left current is examined again: its handles are opened afresh.
    closeLogHandles();
    return findNextLog();
}

bool EventLogReader::findNextLog()
{
    while (logIndex < logCount) {
        // Clearing the buffer keeps a failed enumeration from leaving the previous log's name
        // behind.
        std::memset(logName, 0, sizeof logName);
        // RegEnumKeyExA takes the buffer size in and hands back the name's length without
        // terminator, so it is reset on every pass.
        logNameLength = kLogNameSize;
        if (RegEnumKeyExA(rootKey, logIndex, logName, &logNameLength, nullptr, nullptr, nullptr, nullptr) ==
                ERROR_SUCCESS &&
            logNameLength < kLogNameSize && RegOpenKeyExA(rootKey, logName, 0, kRights, &logKey) == ERROR_SUCCESS) {
            // Cleared first so a subkey that is skipped leaves no count from an earlier log.
            recordCount = 0;
            eventLog = isLogKey(logKey) ? OpenEventLogA(nullptr, logName) : nullptr;
            if (eventLog != nullptr) {
                DWORD records = 0;
                if (GetNumberOfEventLogRecords(eventLog, &records) && records > 0) {
                    recordCount = records;
                    // logIndex is not advanced and both handles stay open for the getters.
                    return true;
                }
            }
            closeLogHandles();
        }
        // Also covers a failed RegOpenKeyExA, so closeLogHandles never sees a stale key.
        logKey = nullptr;
        ++logIndex;
    }
    return false;
}

void EventLogReader::closeLogHandles()
{
    if (eventLog != nullptr) {
        CloseEventLog(eventLog);
        eventLog = nullptr;
    }
    if (logKey != nullptr) {
        RegCloseKey(logKey);
        logKey = nullptr;
    }
}

void EventLogReader::closeCurrentLog()
{
    closeLogHandles();
    // This step is what lets nextLog move past a log it has already returned.
    ++logIndex;
}

bool EventLogReader::getInstanceID(std::string& value) const
{
    // A log named System on host h gives System@h.
    value = std::string(logName) + "@" + dnsHostName;
    return true;
}

bool EventLogReader::getLogName(std::string& value) const
{
    // An out-of-range stored length falls back to an empty name.
    value.assign(logName, logNameLength < kLogNameSize ? logNameLength : 0);
    return true;
}

bool EventLogReader::getHealthState(std::uint16_t& value) const
{
    value = 5;
    return true;
}

bool EventLogReader::getOperationalStatus(std::vector<std::uint16_t>& values) const
{
    values.push_back(2);
    return true;
}

bool EventLogReader::getCurrentNumberOfRecords(std::uint64_t& value) const
{
    value = recordCount;
    return true;
}

bool EventLogReader::getOverwritePolicy(std::uint16_t& value) const
{
    // Reads the current log's key, so it only has meaning between a true nextLog and
    // closeCurrentLog.
    return EventLogValues::readOverwritePolicy(logKey, value);
}

bool EventLogReader::getMaxNumberOfRecords(std::uint64_t& value) const
{
    return EventLogValues::readMaxNumberOfRecords(logKey, recordCount, value);
}

namespace EventLogValues {

bool readOverwritePolicy(HKEY logKey, std::uint16_t& value)
{
    DWORD retention = 0;
    if (!readDword(logKey, "Retention", retention)) {
        return false;
    }
    value = retention == 0 ? 2 : retention == 0xFFFFFFFFu ? 7 : 0;
    return true;
}

bool fileSize(const std::string& path, std::uint64_t& size)
{
    // Desired access 0 opens the file only to query it, with neither read nor write rights.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD high = 0;
    DWORD const low = GetFileSize(file, &high);
    // A low part equal to INVALID_FILE_SIZE is a real size when GetLastError reports no error, as
    // for a file whose low 32 bits are all ones.
    const bool ok = low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR;
    CloseHandle(file);
    if (!ok) {
        return false;
    }
    // High 1 and low 0x200 give 4294967808 bytes.
    size = (static_cast<std::uint64_t>(high) << 32) | low;
    return true;
}

bool readMaxNumberOfRecords(HKEY logKey, std::uint32_t recordCount, std::uint64_t& value)
{
    DWORD maxSize = 0;
    std::string path;
    if (!readDword(logKey, "MaxSize", maxSize) || !readLogFilePath(logKey, path)) {
        return false;
    }
    std::uint64_t size = 0;
    if (!fileSize(path, size)) {
        // A file that cannot be opened still counts as success, with value 0.
        value = 0;
        return true;
    }
    // Sizes under 1024 bytes round down to 0 kilobytes and would divide by zero, so they are
    // refused.
    std::uint64_t const fileKilobytes = size >> 10;
    if (fileKilobytes == 0) {
        return false;
    }
    // 1000 records, MaxSize 20971520 bytes (20480 KiB) and a 1048576-byte file (1024 KiB) give
    // 1000 * 20480 / 1024 = 20000; the product is formed in 64 bits, where it cannot exceed 2^54.
    value = static_cast<std::uint64_t>(recordCount) * (maxSize >> 10) / fileKilobytes;
    return true;
}

} // namespace EventLogValues
} // namespace RQ
