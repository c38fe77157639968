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
void markProviderEntry(const std::string& component, const char* file, const char* function, int line);
// Interface functions: "EXITING: <function>() in <file> [Line: <line>]", then the separator.
void markProviderExit(const std::string& component, const char* file, const char* function, int line);

// "VARIABLE: '<name>' has Value '<value>' at line <line> in <file>".
std::string formatVariableMessage(const char* name, const char* file, int line, const std::string& value);
std::string formatVariableMessage(const char* name, const char* file, int line, const char* value);
std::string formatVariableMessage(const char* name, const char* file, int line, int value);
// "MESSAGE [File: <file>, Line: <line>]: <text>".
std::string formatMessage(const char* file, int line, const std::string& text);
std::string formatEntering(const char* function, const char* file, int line);
std::string formatExiting(const char* function, const char* file, int line);

// One log pair with the trace point's own function, file and line.
void traceEntering(const std::string& component, const char* function, const char* file, int line,
                   int level = TraceLevelFlow);
void traceExiting(const std::string& component, const char* function, const char* file, int line,
                  int level = TraceLevelFlow);
// The same texts followed by ",Parameters List: <parameters>", for functions that trace their
// parameters.
void traceEntering(const std::string& component, const char* function, const char* file, int line, int level,
                   const std::string& parameters);
void traceExiting(const std::string& component, const char* function, const char* file, int line, int level,
                  const std::string& parameters);
void traceMessage(const std::string& component, const char* function, const char* file, int line,
                  const std::string& text, int level = TraceLevelFlow);
void traceMessage(const std::string& component, const char* function, const char* file, int line, const char* text,
                  int level = TraceLevelFlow);
void traceVariable(const std::string& component, const char* function, const char* file, int line, const char* name,
                   const std::string& value, int level = TraceLevelFlow);
void traceVariable(const std::string& component, const char* function, const char* file, int line, const char* name,
                   int value, int level = TraceLevelFlow);

// The broker's trace with the provider's trace component and no string argument; nothing without
// a broker.
void brokerTrace(const CMPIBroker* broker, CMPILevel level, const char* component, const char* text);

} // namespace RQ

#endif
