// Where the logger's calls go. Internal: only the logger and its test capture see this.
#ifndef KTLOGGER_SINK_H
#define KTLOGGER_SINK_H

#include <ktlogger/KTLogger.h>

#include <string>

namespace KTLog {
namespace detail {

enum class CallKind { Log, Trace };

struct Call {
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

class Sink {
public:
    virtual ~Sink() = default;
    virtual void record(Call const& call) = 0;
};

// Adds or removes an observer of every call; observers see calls in order, under one lock.
KTLOGGER_API void addSink(Sink* sink);
KTLOGGER_API void removeSink(Sink* sink);

} // namespace detail
} // namespace KTLog

#endif
