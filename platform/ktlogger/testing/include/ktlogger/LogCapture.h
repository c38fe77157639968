// Test hook: records every logger call, with all nine arguments, while it lives.
#ifndef KTLOGGER_LOGCAPTURE_H
#define KTLOGGER_LOGCAPTURE_H

#include <mutex>
#include <string>
#include <vector>

namespace KTLog {
namespace testing {

enum class CallKind { Log, Trace };

struct LoggedCall {
    CallKind kind;
    std::string function;
    std::string file;
    int line;
    std::string component;
    int level;
    bool reservedIsNull;
    int arg7;
    int arg8;
    std::string message;
};

// One event as the system writes it: a log call and a trace call with equal arguments.
struct LoggedEvent {
    std::string function;
    std::string file;
    int line;
    std::string component;
    int level;
    std::string message;
};

// The logger reads its settings once, before the first event; a test that changes them asks the
// logger to read them again.
void reloadLoggerSettings();

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedCall> calls() const;
    // The calls folded into events; fails (throws std::logic_error) when a call is not paired
    // with an equal call of the other kind right after it.
    std::vector<LoggedEvent> events() const;
    void clear();

    struct Observer;

private:
    Observer* observer_;
};

} // namespace testing
} // namespace KTLog

#endif
