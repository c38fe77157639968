// The reader's walk over the event-log services key of the Linux stand-in, whose event logs hold
// the record counts the test sets.
#include "../EventLogReader.h"
#include "RegistryFixture.h"

#include <providercommon/Exceptions.h>
#include <qv/testing/EventLogStandin.h>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace standin = qv::win32::testing;
using recordlogtest::dnsHostName;
using recordlogtest::TestKey;

constexpr char kServices[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog";

struct Walked {
    std::string instanceId;
    std::string logName;
    std::uint64_t records = 0;
};

// Every log the reader yields, with `handles()` while each is current.
template <typename Count>
std::vector<Walked> walk(RQ::EventLogReader& reader, Count handles, std::vector<std::size_t>& handlesWhileCurrent)
{
    std::vector<Walked> logs;
    while (reader.nextLog()) {
        Walked w;
        EXPECT_TRUE(reader.getInstanceID(w.instanceId));
        EXPECT_TRUE(reader.getLogName(w.logName));
        EXPECT_TRUE(reader.getCurrentNumberOfRecords(w.records));
        handlesWhileCurrent.push_back(handles());
        logs.push_back(w);
        reader.closeCurrentLog();
    }
    return logs;
}

class EventLogReaderWalk : public ::testing::Test {
protected:
    void SetUp() override { standin::resetEventLogStandin(); }
    void TearDown() override
    {
        logs.clear();
        EXPECT_EQ(standin::openHandleCount(), 0u);
        standin::resetEventLogStandin();
    }

    // A subkey of the services key, kept for the test; a log's key holds the value "File".
    TestKey& addLogKey(const std::string& name, bool isLog = true)
    {
        logs.push_back(std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, std::string(kServices) + "\\" + name));
        if (isLog) {
            logs.back()->setText("File", "%SystemRoot%\\System32\\Config\\" + name + ".evt");
        }
        return *logs.back();
    }

    // Handles open apart from the test's own keys.
    std::size_t handles() const { return standin::openHandleCount() - logs.size(); }

    std::vector<std::unique_ptr<TestKey>> logs;
};

TEST_F(EventLogReaderWalk, YieldsOnlyLogsThatOpenAndHoldRecords)
{
    std::string const name63(63, 'L');
    std::string const name64(64, 'M');
    for (const std::string& name : {std::string("System"), std::string("application"), std::string("Empty"),
                                    std::string("Shut"), std::string("Uncounted"), name63, name64}) {
        addLogKey(name);
    }
    addLogKey("NotALog", false);
    standin::setEventLog("Application", 2000); // names compare without case
    standin::setEventLog("System", 7);
    standin::setEventLog("Empty", 0);
    standin::setEventLog("Shut", 5, false);
    standin::setEventLog("Uncounted", 5, true, false);
    standin::setEventLog(name63, 1);
    standin::setEventLog(name64, 1);

    std::vector<std::size_t> handles;
    {
        RQ::EventLogReader reader;
        const std::vector<Walked> walked = walk(
            reader, [this] { return this->handles(); }, handles);
        ASSERT_EQ(walked.size(), 3u);
        // Subkeys in the registry's order (names without case): application, L..., System.
        EXPECT_EQ(walked[0].logName, "application");
        EXPECT_EQ(walked[0].records, 2000u);
        EXPECT_EQ(walked[1].logName, name63);
        EXPECT_EQ(walked[2].logName, "System");
        EXPECT_EQ(walked[2].instanceId, "System@" + dnsHostName());
        EXPECT_EQ(walked[2].records, 7u);
        EXPECT_FALSE(reader.nextLog());
        EXPECT_EQ(this->handles(), 1u); // the services key only
    }
    // The services key, the log's key and its event log while a log is current.
    EXPECT_EQ(handles, (std::vector<std::size_t>{3, 3, 3}));
}

// As on Windows, opening an event log by a name that is no log opens the Application log, so the
// reader serves a subkey only where it is a log: it holds "MaxSize", "File" or "Retention". Other
// subkeys of the services key, such as "Parameters" and "State", are passed over.
TEST_F(EventLogReaderWalk, SubkeysThatAreNoLogsArePassedOver)
{
    addLogKey("Application");
    addLogKey("Parameters", false).setText("ServiceDll", "%SystemRoot%\\System32\\wevtsvc.dll");
    addLogKey("Sized", false).setDword("MaxSize", 1048576);
    addLogKey("State", false).setDword("LastAliveStamp", 7);
    addLogKey("Kept", false).setDword("Retention", 0);
    standin::setEventLog("Application", 2000);
    standin::setEventLog("Sized", 11);
    standin::setEventLog("Kept", 12);

    std::vector<std::size_t> handles;
    RQ::EventLogReader reader;
    const std::vector<Walked> walked = walk(
        reader, [this] { return this->handles(); }, handles);
    std::vector<std::string> names;
    std::vector<std::uint64_t> records;
    for (const Walked& w : walked) {
        names.push_back(w.logName);
        records.push_back(w.records);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Application", "Kept", "Sized"}));
    EXPECT_EQ(records, (std::vector<std::uint64_t>{2000, 12, 11}));
}

// The stand-in's event-log service: a name that is no event log opens the Application log (its
// record count), and fails when there is no Application log either.
TEST_F(EventLogReaderWalk, StandInOpensTheApplicationLogForAnUnknownName)
{
    HANDLE none = OpenEventLogA(nullptr, "Parameters");
    EXPECT_EQ(none, nullptr);
    standin::setEventLog("Application", 2000);
    standin::setEventLog("System", 7);
    for (const char* name : {"Parameters", "State", "application"}) {
        HANDLE log = OpenEventLogA(nullptr, name);
        ASSERT_NE(log, nullptr) << name;
        DWORD count = 0;
        EXPECT_TRUE(GetNumberOfEventLogRecords(log, &count)) << name;
        EXPECT_EQ(count, 2000u) << name;
        EXPECT_TRUE(CloseEventLog(log));
    }
    HANDLE system = OpenEventLogA(nullptr, "System");
    ASSERT_NE(system, nullptr);
    DWORD count = 0;
    EXPECT_TRUE(GetNumberOfEventLogRecords(system, &count));
    EXPECT_EQ(count, 7u);
    EXPECT_TRUE(CloseEventLog(system));
}

TEST_F(EventLogReaderWalk, WithoutCloseCurrentLogExaminesTheSameLogAgain)
{
    addLogKey("Application");
    addLogKey("System");
    standin::setEventLog("Application", 3);
    standin::setEventLog("System", 4);
    RQ::EventLogReader reader;
    std::string name;
    ASSERT_TRUE(reader.nextLog());
    ASSERT_TRUE(reader.nextLog());
    reader.getLogName(name);
    EXPECT_EQ(name, "Application");
    EXPECT_EQ(handles(), 3u);
}

TEST_F(EventLogReaderWalk, ALogStillCurrentIsClosedWithTheReader)
{
    addLogKey("Application");
    standin::setEventLog("Application", 3);
    {
        RQ::EventLogReader reader;
        ASSERT_TRUE(reader.nextLog());
    }
    EXPECT_EQ(handles(), 0u);
}

TEST_F(EventLogReaderWalk, GettersReadTheCurrentLogsKey)
{
    addLogKey("Application");
    standin::setEventLog("Application", 2000);
    logs.back()->setDword("Retention", 0xFFFFFFFFu);
    logs.back()->setDword("MaxSize", 20971520);
    logs.back()->setText("File", "/nonexistent/qv/application.evt");

    RQ::EventLogReader reader;
    ASSERT_TRUE(reader.nextLog());
    std::uint16_t policy = 0;
    std::uint64_t maxRecords = 99;
    EXPECT_TRUE(reader.getOverwritePolicy(policy));
    EXPECT_EQ(policy, 7);
    EXPECT_TRUE(reader.getMaxNumberOfRecords(maxRecords));
    EXPECT_EQ(maxRecords, 0u);
    std::uint16_t health = 0;
    std::vector<std::uint16_t> status{9};
    EXPECT_TRUE(reader.getHealthState(health));
    EXPECT_EQ(health, 5);
    EXPECT_TRUE(reader.getOperationalStatus(status));
    EXPECT_EQ(status, (std::vector<std::uint16_t>{9, 2}));
    std::string caption = "untouched";
    EXPECT_FALSE(reader.propertyNotAvailable(caption));
    EXPECT_EQ(caption, "untouched");
    EXPECT_EQ(handles(), 3u);
}

TEST_F(EventLogReaderWalk, ConstructorThrowsWithoutTheServicesKeyOrItsSubkeys)
{
    for (bool makeKey : {false, true}) {
        std::unique_ptr<TestKey> services;
        if (makeKey) {
            services = std::make_unique<TestKey>(HKEY_LOCAL_MACHINE, kServices);
        }
        std::size_t const before = standin::openHandleCount();
        try {
            RQ::EventLogReader reader;
            ADD_FAILURE() << "no exception, services key made: " << makeKey;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Could not access Record Log");
            EXPECT_NE(dynamic_cast<const RQ::InstrumentationException*>(&e), nullptr);
        }
        EXPECT_EQ(standin::openHandleCount(), before);
    }
}

// A setup of one event log with its services key.
std::string setupOfOneLog(const std::string& name, unsigned records)
{
    return R"({"keys": [{"path": "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\)" + name +
           R"(", "values": {"File": {"expand_sz": "%SystemRoot%\\System32\\Config\\Log.Evt"}}}], "eventLogs": [{"name": ")" +
           name + R"(", "records": )" + std::to_string(records) + "}]}";
}

// The setup file is read whole up to 16 MiB: one of exactly 16777216 bytes (its JSON, then zero
// bytes, which end the JSON text) sets up its log; one byte more is refused with the bound and the
// registry stays as it was.
TEST_F(EventLogReaderWalk, SetupFileIsReadUpTo16MiB)
{
    std::string const path = ::testing::TempDir() + "recordlog_bound_setup.json";
    for (std::size_t size : {std::size_t(16777216), std::size_t(16777217)}) {
        SCOPED_TRACE(size);
        qv::win32::loadSetupText(setupOfOneLog("Application", 3), "setup before");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << setupOfOneLog("System", 7);
        std::filesystem::resize_file(path, size);
        try {
            standin::loadSetupFile(path);
            EXPECT_EQ(size, 16777216u) << "loaded";
        } catch (const qv::win32::SetupError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "event-log setup '" + path + "': cannot be read: larger than 16777216 bytes");
        }
        std::vector<std::size_t> handles;
        RQ::EventLogReader reader;
        const std::vector<Walked> walked = walk(
            reader, [this] { return this->handles(); }, handles);
        ASSERT_EQ(walked.size(), 1u);
        EXPECT_EQ(walked[0].logName, size == 16777216u ? "System" : "Application");
        EXPECT_EQ(walked[0].records, size == 16777216u ? 7u : 3u);
    }
    std::filesystem::remove(path);
}

#if !defined(_WIN32)
// The setup file is the one the setting names: a link there is followed to the file, whose logs
// are set up; a link to a FIFO is refused at once and the registry stays as it was.
TEST_F(EventLogReaderWalk, SetupFileNamedThroughALinkIsRead)
{
    std::filesystem::path const folder = std::filesystem::path(::testing::TempDir()) / "recordlog_linked_setup";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "setup.json", std::ios::binary) << setupOfOneLog("System", 7);
    std::filesystem::create_symlink("setup.json", folder / "linked.json");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("fifo", folder / "fifo.json");
    struct Case {
        const char* name;
        const char* error; // empty when the setup loads
    };
    for (const Case& c : {Case{"linked.json", ""}, Case{"fifo.json", ": cannot be read: not a regular file"}}) {
        SCOPED_TRACE(c.name);
        qv::win32::loadSetupText(setupOfOneLog("Application", 3), "setup before");
        std::string const path = (folder / c.name).string();
        try {
            standin::loadSetupFile(path);
            EXPECT_STREQ(c.error, "") << "loaded";
        } catch (const qv::win32::SetupError& e) {
            EXPECT_EQ(std::string(e.what()), "event-log setup '" + path + "'" + c.error);
        }
        std::vector<std::size_t> handles;
        RQ::EventLogReader reader;
        const std::vector<Walked> walked = walk(
            reader, [this] { return this->handles(); }, handles);
        ASSERT_EQ(walked.size(), 1u);
        EXPECT_EQ(walked[0].logName, *c.error == '\0' ? "System" : "Application");
    }
    std::filesystem::remove_all(folder);
}
#endif

} // namespace
