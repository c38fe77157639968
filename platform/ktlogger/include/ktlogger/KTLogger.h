// The agent's logger: every event is written as a pair, logLevelMessage then traceLevelMessage,
// with the same nine arguments.
#ifndef KTLOGGER_KTLOGGER_H
#define KTLOGGER_KTLOGGER_H

#include <qv/export.h>

#include <memory>
#include <ostream>
#include <string>

#if defined(KTLOGGER_BUILD)
#define KTLOGGER_API QV_DLL_EXPORT
#else
#define KTLOGGER_API QV_DLL_IMPORT
#endif

namespace KTLog {

class KTLOGGER_API KTLogger {
public:
    // function: qualified name of the calling operation; file: its source file; line: the call's
    // line; component: the module's component name; level: 3000, 4000 or 6000; reserved, arg7 and
    // arg8 are passed as null, 0 and 0; message: the text, written as data.
    static int logLevelMessage(const char* function, const char* file, int line, const std::string& component,
                               int level, char* reserved, int arg7, int arg8, const std::string& message);
    static int traceLevelMessage(const char* function, const char* file, int line, const std::string& component,
                                 int level, char* reserved, int arg7, int arg8, const std::string& message);
};

// Composes one event's text. str() hands out what was streamed since the buffer was made or
// since the previous str(), so one buffer serves both calls of a log pair. The text handed out
// stays valid until the buffer is streamed to again, str() is called again or the buffer ends.
class KTLOGGER_API KTMessageBuffer {
public:
    KTMessageBuffer();
    ~KTMessageBuffer();
    KTMessageBuffer(const KTMessageBuffer&) = delete;
    KTMessageBuffer& operator=(const KTMessageBuffer&) = delete;

    KTMessageBuffer& operator<<(const char* text);
    KTMessageBuffer& operator<<(const std::string& text);
    std::ostream& operator<<(unsigned value);
    operator std::ostream&();

    struct Impl;

private:
    friend KTLOGGER_API const std::string& str(KTMessageBuffer& buffer);
    friend KTLOGGER_API const std::string& str(std::ostream& stream);
    const std::string& take();
    void startText();

    // Text streamed since the last str() (once the stream exists, what follows goes to it), or
    // what the last str() handed out.
    std::string text_;
    bool handedOut_ = false;
    // The stream for numbers and pointers, made on first use only.
    std::unique_ptr<Impl> impl_;
};

KTLOGGER_API const std::string& str(KTMessageBuffer& buffer);
KTLOGGER_API const std::string& str(std::ostream& stream);

} // namespace KTLog

#endif
