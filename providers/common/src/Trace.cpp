#include <providercommon/Trace.h>

#include <ktlogger/LogPair.h>

namespace RQ {
namespace {

char const* const traceFile = "Trace";
constexpr int entrySeparatorLine = 336;
constexpr int entryTextLine = 337;
constexpr int exitTextLine = 348;
constexpr int exitSeparatorLine = 349;

std::string const& separator()
{
    static std::string const line(78, '=');
    return line;
}

std::string orEmpty(char const* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

std::string cut(std::string text)
{
    if (text.size() > TraceTextLimit) {
        text.resize(TraceTextLimit);
    }
    return text;
}

std::string place(char const* what, char const* function, char const* file, int line)
{
    return cut(std::string(what) + orEmpty(function) + "() in " + orEmpty(file) + " [Line: " + std::to_string(line) +
               "]");
}

void log(std::string const& component, char const* function, char const* file, int line, int level,
         std::string const& text)
{
    KTLog::logPair(function != nullptr ? function : "", file != nullptr ? file : "", line, component, level, text);
}

} // namespace

void markProviderEntry(std::string const& component, char const* file, char const* function, int line)
{
    log(component, "RQ::markProviderEntry", traceFile, entrySeparatorLine, TraceLevelFlow, separator());
    log(component, "RQ::markProviderEntry", traceFile, entryTextLine, TraceLevelFlow,
        formatEntering(function, file, line));
}

void markProviderExit(std::string const& component, char const* file, char const* function, int line)
{
    log(component, "RQ::markProviderExit", traceFile, exitTextLine, TraceLevelFlow,
        formatExiting(function, file, line));
    log(component, "RQ::markProviderExit", traceFile, exitSeparatorLine, TraceLevelFlow, separator());
}

std::string formatVariableMessage(char const* name, char const* file, int line, std::string const& value)
{
    return cut("VARIABLE: '" + orEmpty(name) + "' has Value '" + value + "' at line " + std::to_string(line) +
               " in " + orEmpty(file));
}

std::string formatVariableMessage(char const* name, char const* file, int line, char const* value)
{
    return formatVariableMessage(name, file, line, orEmpty(value));
}

std::string formatVariableMessage(char const* name, char const* file, int line, int value)
{
    return formatVariableMessage(name, file, line, std::to_string(value));
}

std::string formatMessage(char const* file, int line, std::string const& text)
{
    return cut("MESSAGE [File: " + orEmpty(file) + ", Line: " + std::to_string(line) + "]: " + text);
}

std::string formatEntering(char const* function, char const* file, int line)
{
    return place("ENTERING: ", function, file, line);
}

std::string formatExiting(char const* function, char const* file, int line)
{
    return place("EXITING: ", function, file, line);
}

void traceEntering(std::string const& component, char const* function, char const* file, int line, int level)
{
    log(component, function, file, line, level, formatEntering(function, file, line));
}

void traceExiting(std::string const& component, char const* function, char const* file, int line, int level)
{
    log(component, function, file, line, level, formatExiting(function, file, line));
}

void traceMessage(std::string const& component, char const* function, char const* file, int line,
                  std::string const& text, int level)
{
    log(component, function, file, line, level, formatMessage(file, line, text));
}

void traceVariable(std::string const& component, char const* function, char const* file, int line, char const* name,
                   std::string const& value, int level)
{
    log(component, function, file, line, level, formatVariableMessage(name, file, line, value));
}

void traceVariable(std::string const& component, char const* function, char const* file, int line, char const* name,
                   int value, int level)
{
    log(component, function, file, line, level, formatVariableMessage(name, file, line, value));
}

void brokerTrace(CMPIBroker const* broker, CMPILevel level, char const* component, char const* text)
{
    if (broker != nullptr && broker->eft != nullptr && broker->eft->trace != nullptr) {
        broker->eft->trace(broker, level, component, text, nullptr);
    }
}

} // namespace RQ
