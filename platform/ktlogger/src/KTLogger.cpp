/*
 * Routes each log and trace call to an optional append-mode file and to any registered sinks. A
 * process-wide State is made on first use and configured from QV_AGENT_LOG once. Its mutex guards
 * the file and the sink list. Two atomic flags let a call return without locking when nobody
 * receives it. Both public entry points go through dispatch, which builds one Call over the
 * caller's arguments and hands it, under the lock, first to the file and then to each sink in the
 * order they were added.
 */
#include "Sink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sstream>
#include <vector>

namespace KTLog {
namespace {

const char* const agentLogSetting = "QV_AGENT_LOG";

// The agent log file is named by the setting QV_AGENT_LOG; with no setting nothing is written.
// The setting is read once, before the process's first event (and again on a test's request).
class FileOutput {
public:
    FileOutput() = default;
    ~FileOutput() { close(); }
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // Reopens only when the setting's value has changed: the same path keeps its handle, and an
    // unset or empty setting closes the file. A failed open records the path anyway, so it is not
    // retried until the setting changes.
    void configure()
    {
        const char* setting = std::getenv(agentLogSetting);
        std::string const path = setting != nullptr ? setting : "";
        if (path != path_) {
            close();
            path_ = path;
            if (!path_.empty()) {
                file_ = std::fopen(path_.c_str(), "a");
            }
        }
        // The release store pairs with the acquire load in mayWrite, so callers can check for a
        // file without taking the lock.
        open_.store(file_ != nullptr, std::memory_order_release);
    }

    // True while a file is open: calls then go through the lock.
    bool mayWrite() const { return open_.load(std::memory_order_acquire); }

    // Called only under the state's mutex, since file_ is shared.
    void write(const detail::Call& call)
    {
        if (file_ == nullptr) {
            return;
        }
        std::ostringstream line;
        // Fields are separated by spaces. "LOG  " is padded to the width of "TRACE" so the later
        // columns line up.
        line << timestamp() << ' ' << (call.kind == detail::CallKind::Log ? "LOG  " : "TRACE") << ' ' << call.level
             << ' ' << call.component << ' ' << call.function << ' ' << call.file << ':' << call.line << ' ';
        // One event a line: line ends inside the message are written escaped.
        for (char c : call.message) {
            if (c == '\n') {
                line << "\\n";
            } else if (c == '\r') {
                line << "\\r";
            } else {
                line << c;
            }
        }
        line << '\n';
        std::string const text = line.str();
        std::fwrite(text.data(), 1, text.size(), file_);
        // Flushing each line keeps the file current even if the process ends without closing it.
        std::fflush(file_);
    }

private:
    static std::string timestamp()
    {
        const auto now = std::chrono::system_clock::now();
        std::time_t const t = std::chrono::system_clock::to_time_t(now);
        // Milliseconds since the epoch modulo 1000 give the fraction of the current second; for
        // example, a count ending in 1234 prints as .234.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
#if defined(_WIN32)
        gmtime_s(&tm, &t);
#else
        // The time is broken down in UTC, which matches the trailing Z in the format.
        gmtime_r(&t, &tm);
#endif
        char text[96];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
        return text;
    }

    void close()
    {
        if (file_ != nullptr) {
            std::fclose(file_);
            file_ = nullptr;
        }
    }

    std::string path_;
    std::FILE* file_ = nullptr;
    std::atomic<bool> open_{false};
};

struct State {
    std::mutex mutex;
    FileOutput output;
    std::vector<detail::Sink*> sinks;
    std::atomic<bool> observed{false}; // true while there are sinks
    std::once_flag configured;
};

State& state()
{
    static State s;
    // Function-local static initialization is thread-safe, and call_once reads the setting exactly
    // once before the first event. The lock is still taken because reloadSettings configures the
    // same output.
    std::call_once(s.configured, [] {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.output.configure();
    });
    return s;
}

int dispatch(detail::CallKind kind, const char* function, const char* file, int line, const std::string& component,
             int level, char* reserved, int arg7, int arg8, const std::string& message)
{
    State& s = state();
    // Nobody receives the event: no observer and no file open.
    if (!s.observed.load(std::memory_order_acquire) && !s.output.mayWrite()) {
        return 0;
    }
    detail::Call const call{
        kind,   function ? function : "", file ? file : "", line, component, level, reserved == nullptr, arg7, arg8,
        message};
    std::lock_guard<std::mutex> lock(s.mutex);
    s.output.write(call);
    for (detail::Sink* sink : s.sinks) {
        sink->record(call);
    }
    // Every call returns 0, whether or not anything received it.
    return 0;
}

} // namespace

int KTLogger::logLevelMessage(const char* function, const char* file, int line, const std::string& component, int level,
                              char* reserved, int arg7, int arg8, const std::string& message)
{
    return dispatch(detail::CallKind::Log, function, file, line, component, level, reserved, arg7, arg8, message);
}

int KTLogger::traceLevelMessage(const char* function, const char* file, int line, const std::string& component,
                                int level, char* reserved, int arg7, int arg8, const std::string& message)
{
    return dispatch(detail::CallKind::Trace, function, file, line, component, level, reserved, arg7, arg8, message);
}

namespace detail {

void addSink(Sink* sink)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // No duplicate check: a sink added twice records each call twice.
    s.sinks.push_back(sink);
    s.observed.store(true, std::memory_order_release);
}

void removeSink(Sink* sink)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Removes every copy of the pointer, then clears observed when no sink is left.
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
    s.observed.store(!s.sinks.empty(), std::memory_order_release);
}

void reloadSettings()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.output.configure();
}

} // namespace detail
} // namespace KTLog
