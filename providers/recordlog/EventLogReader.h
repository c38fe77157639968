// The record log provider's view of the local Windows event logs: walks the subkeys of the
// event-log services key and stops at each log that holds records, offering one getter per
// property of Windows_RecordLog for it.
#ifndef RECORDLOG_EVENTLOGREADER_H
#define RECORDLOG_EVENTLOGREADER_H

#include <qv/win32.h>

#include <cstdint>
#include <string>
#include <vector>

namespace RQ {

class EventLogReader {
public:
    // Opens the services key and counts its subkeys; throws RQ::InstrumentationException
    // ("Could not access Record Log") when it cannot be opened or read or has no subkeys.
    EventLogReader();
    // Closes the services key and a log still current.
    ~EventLogReader();
    EventLogReader(const EventLogReader&) = delete;
    EventLogReader& operator=(const EventLogReader&) = delete;

    // From the current index on, stops at the first subkey that is a log (it holds "MaxSize",
    // "File" or "Retention") and whose event log opens and holds records; false when there is none
    // left. Without closeCurrentLog it examines the same subkey again.
    bool nextLog();
    // Closes the current log's handles and moves to the next subkey.
    void closeCurrentLog();

    bool getInstanceID(std::string& value) const;
    bool getLogName(std::string& value) const;
    bool getHealthState(std::uint16_t& value) const;
    bool getOperationalStatus(std::vector<std::uint16_t>& values) const;
    bool getCurrentNumberOfRecords(std::uint64_t& value) const;
    // False when "Retention" cannot be read.
    bool getOverwritePolicy(std::uint16_t& value) const;
    // False when "MaxSize" or "File" cannot be read, or the log file is smaller than 1 KiB.
    bool getMaxNumberOfRecords(std::uint64_t& value) const;
    // Caption, Description, EnabledState, RequestedState: never available.
    template <typename T>
    bool propertyNotAvailable(T&) const
    {
        return false;
    }

private:
    bool findNextLog();
    void closeLogHandles();

    HKEY rootKey = nullptr;
    HKEY logKey = nullptr;
    HANDLE eventLog = nullptr;
    std::uint32_t logIndex = 0;
    std::uint32_t recordCount = 0;
    std::uint32_t logCount = 0;
    DWORD logNameLength = 0;
    char dnsHostName[256] = {};
    char logName[64] = {};
};

namespace EventLogValues {

// What the getters read from a log's registry key, offered on their own for any open key.

// "Retention" (REG_DWORD): 0 gives 2, 0xFFFFFFFF gives 7, any other value 0.
bool readOverwritePolicy(HKEY logKey, std::uint16_t& value);

// recordCount scaled by the ratio of "MaxSize" (REG_DWORD) to the size of the file named by
// "File" (REG_SZ or REG_EXPAND_SZ), both in whole kilobytes, in 64-bit arithmetic. A file that
// cannot be opened gives 0; a file under 1 KiB, a missing or malformed value or an over-long path
// gives false.
bool readMaxNumberOfRecords(HKEY logKey, std::uint32_t recordCount, std::uint64_t& value);

// The size of a file in bytes; false when it cannot be opened. The file is closed again.
bool fileSize(const std::string& path, std::uint64_t& size);

} // namespace EventLogValues
} // namespace RQ

#endif
