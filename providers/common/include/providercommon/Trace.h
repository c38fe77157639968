// The providers' trace helpers and message formats. Every event is one log pair (KTLog); every
// text is built for its own call and cut to its first 511 characters.
#ifndef PROVIDERCOMMON_TRACE_H
#define PROVIDERCOMMON_TRACE_H

#include <cmpi/CmpiFunctions.h>

#include <string>

namespace RQ {

// Levels of the providers' log events.
constexpr int TraceLevelDetail = 3000;
constexpr int TraceLevelFlow = 4000;
constexpr int TraceLevelFailure = 6000;

// The longest text a trace carries.
constexpr std::size_t TraceTextLimit = 511;

// Interface functions: a separator line, then "ENTERING: <function>() in <file> [Line: <line>]".
void markProviderEntry(std::string const& component, char const* file, char const* function, int line);
// Interface functions: "EXITING: <function>() in <file> [Line: <line>]", then the separator.
void markProviderExit(std::string const& component, char const* file, char const* function, int line);

// "VARIABLE: '<name>' has Value '<value>' at line <line> in <file>".
std::string formatVariableMessage(char const* name, char const* file, int line, std::string const& value);
std::string formatVariableMessage(char const* name, char const* file, int line, char const* value);
std::string formatVariableMessage(char const* name, char const* file, int line, int value);
// "MESSAGE [File: <file>, Line: <line>]: <text>".
std::string formatMessage(char const* file, int line, std::string const& text);
std::string formatEntering(char const* function, char const* file, int line);
std::string formatExiting(char const* function, char const* file, int line);

// One log pair with the trace point's own function, file and line.
void traceEntering(std::string const& component, char const* function, char const* file, int line,
                   int level = TraceLevelFlow);
void traceExiting(std::string const& component, char const* function, char const* file, int line,
                  int level = TraceLevelFlow);
// The same texts followed by ",Parameters List: <parameters>", for functions that trace their
// parameters.
void traceEntering(std::string const& component, char const* function, char const* file, int line, int level,
                   std::string const& parameters);
void traceExiting(std::string const& component, char const* function, char const* file, int line, int level,
                  std::string const& parameters);
void traceMessage(std::string const& component, char const* function, char const* file, int line,
                  std::string const& text, int level = TraceLevelFlow);
void traceMessage(std::string const& component, char const* function, char const* file, int line,
                  char const* text, int level = TraceLevelFlow);
void traceVariable(std::string const& component, char const* function, char const* file, int line,
                   char const* name, std::string const& value, int level = TraceLevelFlow);
void traceVariable(std::string const& component, char const* function, char const* file, int line,
                   char const* name, int value, int level = TraceLevelFlow);

// The broker's trace with the provider's trace component and no string argument; nothing without
// a broker.
void brokerTrace(CMPIBroker const* broker, CMPILevel level, char const* component, char const* text);

} // namespace RQ

#endif
