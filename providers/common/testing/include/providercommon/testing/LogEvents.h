// The log events a provider's request is expected to write, built in the formats of the shared
// trace helpers, for every provider's tests:
//     Events expected = providerEntry(fn, "FooProvider", 72) + Events{variable(fn, "FooProvider", 80,
//                       "classname", "Foo_Class")} + providerExit(fn, "FooProvider", 119);
//     EXPECT_EQ(loggedEvents(log.events()), expected);
// Functions are the qualified names the traces carry; lines are the fixed numbers of the log format.
#ifndef PROVIDERCOMMON_TESTING_LOGEVENTS_H
#define PROVIDERCOMMON_TESTING_LOGEVENTS_H

#include <ostream>
#include <string>
#include <vector>

namespace RQ {
namespace testing {

struct Event {
    std::string function;
    std::string file;
    int line;
    int level;
    std::string message;
};

inline bool operator==(const Event& a, const Event& b)
{
    return a.function == b.function && a.file == b.file && a.line == b.line && a.level == b.level &&
           a.message == b.message;
}

inline std::ostream& operator<<(std::ostream& out, const Event& e)
{
    return out << e.function << " " << e.file << ":" << e.line << " [" << e.level << "] " << e.message;
}

using Events = std::vector<Event>;

inline Events operator+(Events a, const Events& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr int kFlow = 4000;
constexpr int kFailure = 6000;

inline std::string place(const std::string& function, const std::string& file, int line)
{
    return function + "() in " + file + " [Line: " + std::to_string(line) + "]";
}

inline std::string separator()
{
    return std::string(78, '=');
}

// markProviderEntry and markProviderExit of an interface function.
inline Events providerEntry(const std::string& function, const std::string& file, int line)
{
    return {{"RQ::markProviderEntry", "Trace", 336, kFlow, separator()},
            {"RQ::markProviderEntry", "Trace", 337, kFlow, "ENTERING: " + place(function, file, line)}};
}

inline Events providerExit(const std::string& function, const std::string& file, int line)
{
    return {{"RQ::markProviderExit", "Trace", 348, kFlow, "EXITING: " + place(function, file, line)},
            {"RQ::markProviderExit", "Trace", 349, kFlow, separator()}};
}

// The ENTERING and EXITING traces of an inner function.
inline Event entering(const std::string& function, const std::string& file, int line)
{
    return {function, file, line, kFlow, "ENTERING: " + place(function, file, line)};
}

inline Event exiting(const std::string& function, const std::string& file, int line)
{
    return {function, file, line, kFlow, "EXITING: " + place(function, file, line)};
}

inline Event message(const std::string& function, const std::string& file, int line, int level, const std::string& text)
{
    return {function, file, line, level, "MESSAGE [File: " + file + ", Line: " + std::to_string(line) + "]: " + text};
}

inline Event variable(const std::string& function, const std::string& file, int line, const std::string& name,
                      const std::string& value)
{
    return {function, file, line, kFlow,
            "VARIABLE: '" + name + "' has Value '" + value + "' at line " + std::to_string(line) + " in " + file};
}

// The events captured (anything with function, file, line, level and message), as Events.
template <typename Captured>
Events loggedEvents(const Captured& captured)
{
    Events events;
    for (const auto& e : captured) {
        events.push_back({e.function, e.file, e.line, e.level, e.message});
    }
    return events;
}

} // namespace testing
} // namespace RQ

#endif
