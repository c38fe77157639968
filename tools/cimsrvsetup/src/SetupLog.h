// The setup log: one process-wide file, opened by OpenLogFile and closed by CloseLogFile.
#ifndef CIMSRVSETUP_SETUPLOG_H
#define CIMSRVSETUP_SETUPLOG_H

#include <string>

namespace cimsrvsetup {

// Fills the format with the arguments and writes the text, unchanged, to the setup log, or to
// the debugger output and standard error while the log is closed.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes the text as it is (never read as a format).
void LogText(const std::string& text);

// Opens "<root with forward slashes>\<relativeName>" for writing, emptying it. On failure one line
// goes to standard output and the log stays closed.
void OpenLogFile(const std::string& root, const std::string& relativeName);
bool IsLogOpen();
void CloseLogFile();

// The root with every backslash turned into a forward slash.
std::string ForwardSlashes(const std::string& path);

} // namespace cimsrvsetup

#endif
