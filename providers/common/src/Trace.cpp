/*
 * Builds each provider trace text in a fixed stack buffer and writes it as one KTLog log pair.
 * Interface functions get bracketing events: a separator then ENTERING text, and later EXITING
 * text then a separator. All four are reported from the fixed "Trace" file and lines. Inner traces
 * are reported with the caller's own function, file and line. The format functions return the same
 * texts, cut the same way, as strings.
 */
#include <providercommon/Trace.h>

#include <ktlogger/LogPair.h>

#include <algorithm>
#include <cstring>

namespace RQ {
namespace {

// Marker events report this file name and these fixed lines instead of the caller's, so they look
// the same for every provider. The testing helpers providerEntry and providerExit expect exactly
// these values.
const char* const traceFile = "Trace";
constexpr int entrySeparatorLine = 336;
constexpr int entryTextLine = 337;
constexpr int exitTextLine = 348;
constexpr int exitSeparatorLine = 349;

// One trace text, built on the stack and cut to its first TraceTextLimit characters: traces are
// written for every node a provider reads, so they are composed without heap memory.
class TraceText {
public:
    // A null C string appends nothing.
    TraceText& operator<<(const char* text) { return text != nullptr ? append(text, std::strlen(text)) : *this; }
    TraceText& operator<<(const std::string& text) { return append(text.data(), text.size()); }
    TraceText& operator<<(int number)
    {
        // Decimal, as std::to_string writes it.
        char digits[16];
        // Digits are written backwards from the end of the buffer. Sixteen bytes cover the eleven
        // characters of the lowest int.
        char* const end = digits + sizeof digits;
        char* first = end;
        // Negating in unsigned arithmetic also handles the lowest int without signed overflow. For
        // -42, magnitude is 42, '2' then '4' are written backwards, and '-' goes in front.
        unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (number < 0) {
            *--first = '-';
        }
        return append(first, static_cast<std::size_t>(end - first));
    }

    TraceText() { text_[0] = '\0'; }

    // Built from size_, so bytes after an embedded NUL are kept.
    std::string str() const { return std::string(text_, size_); }

    // One log pair with this text.
    void log(const std::string& component, const char* function, const char* file, int line, int level) const
    {
        // A null function or file is logged as an empty string.
        const char* const where = function != nullptr ? function : "";
        const char* const source = file != nullptr ? file : "";
        // An embedded NUL would end a C string early, so in that case the std::string from str()
        // is logged, which carries all size_ bytes.
        if (std::memchr(text_, '\0', size_) == nullptr) {
            KTLog::logPair(where, source, line, component, level, text_);
        } else {
            KTLog::logPair(where, source, line, component, level, str());
        }
    }

private:
    TraceText& append(const char* text, std::size_t length)
    {
        // Clamps each append to the space left. Once 511 characters are held, later appends add
        // nothing. size_ never exceeds TraceTextLimit, so text_[size_] always lies inside the
        // buffer.
        length = std::min(length, TraceTextLimit - size_);
        std::memcpy(text_ + size_, text, length);
        size_ += length;
        text_[size_] = '\0';
        return *this;
    }

    // 511 characters plus the terminating NUL.
    char text_[TraceTextLimit + 1];
    std::size_t size_ = 0;
};

const std::string& separator()
{
    static std::string const line(78, '=');
    return line;
}

// For example, ("ENTERING: ", "Foo::get", "FooProvider", 72) gives "ENTERING: Foo::get() in
// FooProvider [Line: 72]". A null function or file leaves that part empty.
void place(TraceText& out, const char* what, const char* function, const char* file, int line)
{
    out << what << function << "() in " << file << " [Line: " << line << "]";
}

void variable(TraceText& out, const char* name, const char* file, int line, const std::string& value)
{
    out << "VARIABLE: '" << name << "' has Value '" << value << "' at line " << line << " in " << file;
}

// A template so that both const char* and std::string text use TraceText's own overloads. Null
// const char* text adds nothing.
template <class Text>
void message(TraceText& out, const char* file, int line, const Text& text)
{
    out << "MESSAGE [File: " << file << ", Line: " << line << "]: " << text;
}

// Logs a whole std::string with no cut. Here it is used only for the 78-character separator.
void log(const std::string& component, const char* function, const char* file, int line, int level,
         const std::string& text)
{
    KTLog::logPair(function != nullptr ? function : "", file != nullptr ? file : "", line, component, level, text);
}

} // namespace

// The separator comes first, then the ENTERING text. The caller's function, file and line appear
// only inside the text.
void markProviderEntry(const std::string& component, const char* file, const char* function, int line)
{
    log(component, "RQ::markProviderEntry", traceFile, entrySeparatorLine, TraceLevelFlow, separator());
    TraceText text;
    place(text, "ENTERING: ", function, file, line);
    text.log(component, "RQ::markProviderEntry", traceFile, entryTextLine, TraceLevelFlow);
}

// The reverse of markProviderEntry: the EXITING text comes first and the separator last, so the
// two pairs bracket the function's own traces.
void markProviderExit(const std::string& component, const char* file, const char* function, int line)
{
    TraceText text;
    place(text, "EXITING: ", function, file, line);
    text.log(component, "RQ::markProviderExit", traceFile, exitTextLine, TraceLevelFlow);
    log(component, "RQ::markProviderExit", traceFile, exitSeparatorLine, TraceLevelFlow, separator());
}

std::string formatVariableMessage(const char* name, const char* file, int line, const std::string& value)
{
    TraceText text;
    variable(text, name, file, line, value);
    return text.str();
}

// A null value is written as an empty value.
std::string formatVariableMessage(const char* name, const char* file, int line, const char* value)
{
    return formatVariableMessage(name, file, line, std::string(value != nullptr ? value : ""));
}

std::string formatVariableMessage(const char* name, const char* file, int line, int value)
{
    return formatVariableMessage(name, file, line, std::to_string(value));
}

std::string formatMessage(const char* file, int line, const std::string& text)
{
    TraceText out;
    message(out, file, line, text);
    return out.str();
}

std::string formatEntering(const char* function, const char* file, int line)
{
    TraceText text;
    place(text, "ENTERING: ", function, file, line);
    return text.str();
}

std::string formatExiting(const char* function, const char* file, int line)
{
    TraceText text;
    place(text, "EXITING: ", function, file, line);
    return text.str();
}

void traceEntering(const std::string& component, const char* function, const char* file, int line, int level)
{
    TraceText text;
    place(text, "ENTERING: ", function, file, line);
    text.log(component, function, file, line, level);
}

void traceExiting(const std::string& component, const char* function, const char* file, int line, int level)
{
    TraceText text;
    place(text, "EXITING: ", function, file, line);
    text.log(component, function, file, line, level);
}

void traceEntering(const std::string& component, const char* function, const char* file, int line, int level,
                   const std::string& parameters)
{
    TraceText text;
    place(text, "ENTERING: ", function, file, line);
    // The parameter list comes after the place text, and the combined text is cut at 511
    // characters, so a long list loses its end.
    text << ",Parameters List: " << parameters;
    text.log(component, function, file, line, level);
}

void traceExiting(const std::string& component, const char* function, const char* file, int line, int level,
                  const std::string& parameters)
{
    TraceText text;
    place(text, "EXITING: ", function, file, line);
    text << ",Parameters List: " << parameters;
    text.log(component, function, file, line, level);
}

void traceMessage(const std::string& component, const char* function, const char* file, int line,
                  const std::string& text, int level)
{
    TraceText out;
    message(out, file, line, text);
    out.log(component, function, file, line, level);
}

void traceMessage(const std::string& component, const char* function, const char* file, int line, const char* text,
                  int level)
{
    TraceText out;
    message(out, file, line, text);
    out.log(component, function, file, line, level);
}

void traceVariable(const std::string& component, const char* function, const char* file, int line, const char* name,
                   const std::string& value, int level)
{
    TraceText text;
    variable(text, name, file, line, value);
    text.log(component, function, file, line, level);
}

// std::to_string writes the same digits as TraceText's int overload.
void traceVariable(const std::string& component, const char* function, const char* file, int line, const char* name,
                   int value, int level)
{
    TraceText text;
    variable(text, name, file, line, std::to_string(value));
    text.log(component, function, file, line, level);
}

// Writes nothing unless the broker, its function table and its trace entry all exist.
void brokerTrace(const CMPIBroker* broker, CMPILevel level, const char* component, const char* text)
{
    if (broker != nullptr && broker->eft != nullptr && broker->eft->trace != nullptr) {
        broker->eft->trace(broker, level, component, text, nullptr);
    }
}

} // namespace RQ
