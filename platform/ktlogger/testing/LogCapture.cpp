/*
 * Records logger calls for tests. The constructor registers an Observer sink with the logger's
 * detail layer, and each call the sink receives is copied into a LoggedCall vector under the
 * sink's mutex. The destructor unregisters the sink and then deletes it. calls and clear take the
 * same mutex, so they can run while other threads log. events reads a copy of the list and folds
 * it two entries at a time into LoggedEvent values; it requires each Log call to be followed by an
 * equal Trace call.
 */
#include <ktlogger/LogCapture.h>

#include "../src/Sink.h"

#include <stdexcept>

namespace KTLog {
namespace testing {

struct LogCapture::Observer : detail::Sink {
    void record(const detail::Call& c) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Any detail kind other than Log is recorded as Trace.
        calls.push_back(LoggedCall{c.kind == detail::CallKind::Log ? CallKind::Log : CallKind::Trace, c.function,
                                   c.file, c.line, c.component, c.level, c.reservedIsNull, c.arg7, c.arg8, c.message});
    }
    mutable std::mutex mutex;
    std::vector<LoggedCall> calls;
};

void reloadLoggerSettings()
{
    detail::reloadSettings();
}

LogCapture::LogCapture() : observer_(new Observer)
{
    detail::addSink(observer_);
}

LogCapture::~LogCapture()
{
    // Unregistered before the delete, so the logger no longer holds the pointer once it is freed.
    detail::removeSink(observer_);
    delete observer_;
}

std::vector<LoggedCall> LogCapture::calls() const
{
    std::lock_guard<std::mutex> lock(observer_->mutex);
    // Returns a copy taken under the lock, so the caller's vector stays fixed while other threads
    // keep logging.
    return observer_->calls;
}

std::vector<LoggedEvent> LogCapture::events() const
{
    const std::vector<LoggedCall> all = calls();
    std::vector<LoggedEvent> out;
    // Steps by two. For example, [Log, Trace, Log] pairs entries 0 and 1, then reaches i = 2,
    // finds no partner and throws.
    for (std::size_t i = 0; i < all.size(); i += 2) {
        const LoggedCall& a = all[i];
        if (i + 1 >= all.size()) {
            throw std::logic_error("log call without its trace call: " + a.message);
        }
        const LoggedCall& b = all[i + 1];
        // Every field must match, both calls must have reservedIsNull set, and arg7 and arg8 must
        // be zero on both.
        const bool paired = a.kind == CallKind::Log && b.kind == CallKind::Trace && a.function == b.function &&
                            a.file == b.file && a.line == b.line && a.component == b.component && a.level == b.level &&
                            a.message == b.message && a.reservedIsNull && b.reservedIsNull && a.arg7 == 0 &&
                            a.arg8 == 0 && b.arg7 == 0 && b.arg8 == 0;
        if (!paired) {
            throw std::logic_error("logger calls do not form a pair at call " + std::to_string(i) + ": " + a.message);
        }
        out.push_back(LoggedEvent{a.function, a.file, a.line, a.component, a.level, a.message});
    }
    return out;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(observer_->mutex);
    observer_->calls.clear();
}

} // namespace testing
} // namespace KTLog
