/*
 * Sends setup messages to one process-wide log file held in gLog. OpenLogFile closes any open file
 * and opens a new one, LogText and LogMessage write to it, and CloseLogFile closes it. While no
 * file is open, text goes to the debugger output and standard error instead.
 */
#include "SetupLog.h"

#include <qv/win32_setup.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace cimsrvsetup {

namespace {

std::FILE* gLog = nullptr;

} // namespace

void LogText(const std::string& text)
{
    if (gLog != nullptr) {
        std::fputs(text.c_str(), gLog);
        return;
    }
    qv::win32::debugOutput(text.c_str());
    std::fputs(text.c_str(), stderr);
}

void LogMessage(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list measure;
    va_copy(measure, args);
    // vsnprintf with no buffer gives the length, and a copy of the arguments is used because each
    // pass consumes them. A negative length means a format error, and the message is dropped.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(args);
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    LogText(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

std::string ForwardSlashes(const std::string& path)
{
    std::string result = path;
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

void OpenLogFile(const std::string& root, const std::string& relativeName)
{
    CloseLogFile();
    std::string const path = ForwardSlashes(root) + "\\" + relativeName;
    gLog = qv::win32::openFile(path, "w");
    if (gLog == nullptr) {
        std::printf("Could not open \"%s\" for output\n", path.c_str());
    }
}

bool IsLogOpen()
{
    return gLog != nullptr;
}

void CloseLogFile()
{
    if (gLog != nullptr) {
        std::fclose(gLog);
        gLog = nullptr;
    }
}

} // namespace cimsrvsetup
