// Where the logger's calls go. Internal: only the logger and its test capture see this.
#ifndef KTLOGGER_SINK_H
#define KTLOGGER_SINK_H

#include <ktlogger/KTLogger.h>

#include <string>

namespace KTLog {
namespace detail {

enum class CallKind { Log, Trace };

// One logger call as the observers see it; it refers to the caller's arguments and lives only for
// the call.
struct Call {
    CallKind kind;
    const char* function;
    const char* file;
    int line;
    const std::string& component;
    int level;
    bool reservedIsNull;
    int arg7;
    int arg8;
    const std::string& message;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void record(const Call& call) = 0;
};

// Adds or removes an observer of every call; observers see calls in order, under one lock.
KTLOGGER_API void addSink(Sink* sink);
KTLOGGER_API void removeSink(Sink* sink);
// Reads the logger's settings (QV_AGENT_LOG) again.
KTLOGGER_API void reloadSettings();

} // namespace detail
} // namespace KTLog

#endif
