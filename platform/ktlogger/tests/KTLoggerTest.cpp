/*
 * gtest cases for the logger: the message buffer's str, the two calls logPair makes, the error on
 * an unpaired call, writing to the agent log file named by QV_AGENT_LOG, and logging from several
 * threads. Tests that inspect calls build a LogCapture first, so its sink is registered before any
 * call is made. AgentLogSetting changes the environment variable and reloads the logger's settings
 * at both ends of its scope, because the logger reads its settings only once.
 */
#include <ktlogger/KTLogger.h>
#include <ktlogger/LogCapture.h>
#include <ktlogger/LogPair.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using KTLog::testing::CallKind;
using KTLog::testing::LogCapture;

TEST(KTMessageBuffer, StrHandsOutWhatWasStreamedSinceTheLastStr)
{
    KTLog::KTMessageBuffer buffer;
    buffer << "value " << std::string("is ");
    buffer << 42u << " units";
    EXPECT_EQ(KTLog::str(buffer), "value is 42 units");
    // str hands out the streamed text and empties the buffer, so a second call with nothing
    // streamed in between returns "".
    EXPECT_EQ(KTLog::str(buffer), "");
    buffer << "again";
    // The buffer converts to std::ostream&; text streamed through that reference collects in the
    // same buffer, and str accepts the stream as well.
    std::ostream& stream = buffer;
    stream << ' ' << 7;
    EXPECT_EQ(KTLog::str(stream), "again 7");
}

TEST(KTLogger, CaptureSeesAllNineArgumentsOfBothCalls)
{
    LogCapture capture;
    std::string const component = "Corvane.Test";
    KTLog::logPair("Test::op", "TestFile", 12, component, 4000, "hello");
    auto calls = capture.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, CallKind::Log);
    EXPECT_EQ(calls[1].kind, CallKind::Trace);
    for (const auto& c : calls) {
        EXPECT_EQ(c.function, "Test::op");
        EXPECT_EQ(c.file, "TestFile");
        EXPECT_EQ(c.line, 12);
        EXPECT_EQ(c.component, component);
        EXPECT_EQ(c.level, 4000);
        EXPECT_TRUE(c.reservedIsNull);
        EXPECT_EQ(c.arg7, 0);
        EXPECT_EQ(c.arg8, 0);
        EXPECT_EQ(c.message, "hello");
    }
    // The Log and Trace calls fold into a single event.
    ASSERT_EQ(capture.events().size(), 1u);
}

TEST(KTLogger, UnpairedCallsAreReported)
{
    LogCapture capture;
    // Only one call is made, so events finds no partner for it and throws.
    KTLog::KTLogger::logLevelMessage("f", "F", 1, "C", 3000, nullptr, 0, 0, "only one");
    EXPECT_THROW(capture.events(), std::logic_error);
}

// Sets the agent log setting for one scope, and has the logger read it.
class AgentLogSetting {
public:
    explicit AgentLogSetting(const std::string& path)
    {
        set(path.c_str());
        // Reloads the settings so the logger picks up the new path.
        KTLog::testing::reloadLoggerSettings();
    }
    ~AgentLogSetting()
    {
        set(nullptr);
        // Removes the variable and reloads the settings, so calls after this scope are not written
        // to the file.
        KTLog::testing::reloadLoggerSettings();
    }

private:
    static void set(const char* value)
    {
#if defined(_WIN32)
        // On Windows an empty value removes the variable.
        _putenv_s("QV_AGENT_LOG", value ? value : "");
#else
        value ? setenv("QV_AGENT_LOG", value, 1) : unsetenv("QV_AGENT_LOG");
#endif
    }
};

std::string readFile(const std::string& path)
{
    // Text mode: the log is a text file, with CR LF line ends in the Windows form.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(KTLogger, AgentLogGetsBothCallsWithTheMessageAsData)
{
    std::string const path = ::testing::TempDir() + "ktlogger_test.log";
    // Deletes any file left by an earlier run, so the search below sees only this run's lines.
    std::remove(path.c_str());
    {
        AgentLogSetting setting(path);
        // The message holds printf-style conversions and a newline. The expected lines show them
        // unchanged, with the newline written as backslash and n, so the message is written as
        // data, not used as a format.
        KTLog::logPair("Test::op", "TestFile", 7, "Corvane.Test", 6000, "%s%n%x 100%\nsecond line");
    }
    // The setting is gone by this point, so this text must not reach the file.
    KTLog::logPair("Test::op", "TestFile", 8, "Corvane.Test", 6000, "not written: setting removed");
    std::string const text = readFile(path);
    std::remove(path.c_str());
    EXPECT_NE(text.find("LOG   6000 Corvane.Test Test::op TestFile:7 %s%n%x 100%\\nsecond line\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("TRACE 6000 Corvane.Test Test::op TestFile:7 %s%n%x 100%\\nsecond line\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("not written"), std::string::npos);
}

TEST(KTLogger, ConcurrentWritersKeepEveryCallWhole)
{
    LogCapture capture;
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) {
                // The line argument is the thread index t, so each recorded call's message can be
                // checked against its own line.
                KTLog::logPair("f", "F", t, "C", 3000, "thread " + std::to_string(t) + " event " + std::to_string(i));
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    auto calls = capture.calls();
    // 4 threads × 200 events × 2 calls = 1600 calls.
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(threads * perThread * 2));
    for (const auto& c : calls) {
        // rfind(..., 0) == 0 is a prefix test: a message must begin with "thread <its line> event
        // ", which shows that no call's fields were mixed with another thread's.
        EXPECT_EQ(c.message.rfind("thread " + std::to_string(c.line) + " event ", 0), 0u) << c.message;
    }
}

} // namespace
