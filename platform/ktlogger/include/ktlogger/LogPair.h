// One logged event: the pair of logger calls with a single composed text.
#ifndef KTLOGGER_LOGPAIR_H
#define KTLOGGER_LOGPAIR_H

#include <ktlogger/KTLogger.h>

#include <string>

namespace KTLog {

// `text` is a std::string or a C string.
template <class Text>
inline void logPair(const char* function, const char* file, int line, const std::string& component, int level,
                    const Text& text)
{
    KTMessageBuffer buffer;
    buffer << text;
    KTLogger::logLevelMessage(function, file, line, component, level, nullptr, 0, 0, str(buffer));
    buffer << text;
    KTLogger::traceLevelMessage(function, file, line, component, level, nullptr, 0, 0, str(buffer));
}

} // namespace KTLog

#endif
