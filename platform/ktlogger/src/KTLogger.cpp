#include "Sink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sstream>
#include <vector>

namespace KTLog {
namespace {

// The agent log file is named by the setting QV_AGENT_LOG; with no setting nothing is written.
// The setting is looked at for every event, so a changed setting takes effect at once.
class FileOutput {
public:
    FileOutput() = default;
    ~FileOutput() { close(); }
    FileOutput(FileOutput const&) = delete;
    FileOutput& operator=(FileOutput const&) = delete;

    void write(detail::Call const& call)
    {
        char const* setting = std::getenv("QV_AGENT_LOG");
        std::string const path = setting != nullptr ? setting : "";
        if (path != path_) {
            close();
            path_ = path;
            if (!path_.empty()) {
                file_ = std::fopen(path_.c_str(), "a");
            }
        }
        if (file_ == nullptr) {
            return;
        }
        std::ostringstream line;
        line << timestamp() << ' ' << (call.kind == detail::CallKind::Log ? "LOG  " : "TRACE") << ' '
             << call.level << ' ' << call.component << ' ' << call.function << ' ' << call.file << ':'
             << call.line << ' ';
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
        std::fflush(file_);
    }

private:
    static std::string timestamp()
    {
        auto const now = std::chrono::system_clock::now();
        std::time_t const t = std::chrono::system_clock::to_time_t(now);
        auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
#if defined(_WIN32)
        gmtime_s(&tm, &t);
#else
        gmtime_r(&t, &tm);
#endif
        char text[96];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                      tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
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
};

struct State {
    std::mutex mutex;
    FileOutput output;
    std::vector<detail::Sink*> sinks;
};

State& state()
{
    static State s;
    return s;
}

int dispatch(detail::CallKind kind, char const* function, char const* file, int line,
             std::string const& component, int level, char* reserved, int arg7, int arg8,
             std::string const& message)
{
    detail::Call const call{kind,       function ? function : "", file ? file : "", line, component, level,
                            reserved == nullptr, arg7, arg8, message};
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.output.write(call);
    for (detail::Sink* sink : s.sinks) {
        sink->record(call);
    }
    return 0;
}

} // namespace

int KTLogger::logLevelMessage(char const* function, char const* file, int line, std::string const& component,
                              int level, char* reserved, int arg7, int arg8, std::string const& message)
{
    return dispatch(detail::CallKind::Log, function, file, line, component, level, reserved, arg7, arg8, message);
}

int KTLogger::traceLevelMessage(char const* function, char const* file, int line, std::string const& component,
                                int level, char* reserved, int arg7, int arg8, std::string const& message)
{
    return dispatch(detail::CallKind::Trace, function, file, line, component, level, reserved, arg7, arg8, message);
}

namespace detail {

void addSink(Sink* sink)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.push_back(sink);
}

void removeSink(Sink* sink)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

} // namespace detail
} // namespace KTLog
