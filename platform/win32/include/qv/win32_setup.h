// The system calls of the install-time setup library: directories and files, environment, shell
// folders, the machine registry, child processes and host names. The Windows form calls the
// Windows API; on Linux the same calls are answered with POSIX, and the machine registry by a
// stand-in that tests fill (qv/win32_setup_testing.h).
//
// Paths are 8-bit texts in the Windows form's spelling: a backslash separates folders in both
// forms (on Linux it is read as a slash).
#ifndef QV_WIN32_SETUP_H
#define QV_WIN32_SETUP_H

#include <qv/replacefile.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv::win32 {

// System error codes, as the Windows API numbers them (on Linux mapped from errno).
using ErrorCode = unsigned long;
const ErrorCode kErrorFileNotFound = 2;
const ErrorCode kErrorPathNotFound = 3;
const ErrorCode kErrorAccessDenied = 5;
const ErrorCode kErrorAlreadyExists = 183;
// Something else than a regular file has the name: a folder, a link, a FIFO or a device.
const ErrorCode kErrorNotRegularFile = 222;

// The separator of the entries of PATH: ';' in the Windows form, ':' on Linux.
char pathListSeparator();
// What follows the last entry the setup adds to PATH: ";" in the Windows form, nothing on Linux,
// where an empty entry would name the working directory.
std::string pathListEnd();
// The path in the spelling of the running system: on Linux every backslash becomes a slash.
std::string nativePath(const std::string& path);
// A program's file name: "name.exe" in the Windows form, "name" on Linux.
std::string programFileName(const std::string& name);
// True for an absolute path of the running system.
bool isAbsolutePath(const std::string& path);

// Texts between the 8-bit form (the active code page in the Windows form, UTF-8 on Linux) and
// wide characters.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

// --- directories and files ---

enum class DirectoryResult { Created, AlreadyExists, Failed };
DirectoryResult createDirectory(const std::string& path, ErrorCode& error);

// Leaves access to the file or directory to its owner, the system account and the administrators
// (Windows: a protected access list granting full control to the user this process runs as,
// SYSTEM and the Administrators group; Linux: the owner's permission bits alone). A directory
// passes that on to what is in it and what is created in it. False with the error when the
// system refuses.
bool restrictToOwnerAndAdministrators(const std::string& path, bool directory, ErrorCode& error);

// Opens an existing file for reading (shared for reading) and closes it at once: 0 when that
// worked, else the system error (kErrorFileNotFound for a missing file).
ErrorCode probeFile(const std::string& path);
// The file or directory exists; otherwise false with the system error.
bool pathExists(const std::string& path, ErrorCode& error);
// The C library's fopen of the path (mode as for fopen).
std::FILE* openFile(const std::string& path, const char* mode);
// Opens an existing regular file for reading ("r" or "rb"), without following a link and without
// waiting on a device; nullptr with the system error otherwise (kErrorFileNotFound when nothing
// has the name, kErrorNotRegularFile for a folder, a link or another kind of file).
std::FILE* openRegularFile(const std::string& path, const char* mode, ErrorCode& error);
std::FILE* openFile(const std::wstring& path, const char* mode);
// The file the path finally names. On Linux, when the path is a symbolic link, the whole chain of
// links is followed to its end, which must be a regular file: false with the system error when a
// link names nothing, the links loop, or the end is not a regular file. A path that is no link
// (or names nothing) is given back as it is. The Windows form gives the path back as it is (a
// link there is then refused where the file is opened).
bool finalPath(const std::string& path, std::string& resolved, ErrorCode& error);
bool deleteFile(const std::string& path, ErrorCode& error);
// Clears the read-only attribute (Windows form); nothing to do on Linux.
bool setNormalAttributes(const std::string& path);
// The path as the file replacement (qv/replacefile.h) takes it: wide characters from the active
// code page in the Windows form, the native spelling on Linux.
FilePath replacementPath(const std::string& path);
// The system error of a failed commit of the replacement, numbered as the Windows API numbers it.
ErrorCode commitError(const FileReplacement& replacement);
// Text as a file opened in text mode holds it: every line feed a CR LF in the Windows form,
// unchanged on Linux.
std::string textFileBytes(const std::string& text);
// The long form of a path; empty when the system cannot convert it.
std::string longPathName(const std::string& path);
bool setCurrentDirectory(const std::string& path);
bool getCurrentDirectory(std::string& path);
// Full path of the executable of this process.
std::wstring moduleFileName();

// A file opened for reading (shared for reading, existing file only) whose handle child
// processes inherit, to be their standard input.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens the file; on failure the result is not open and error holds the system error.
    static InputFile open(const std::string& path, ErrorCode& error);
    bool isOpen() const;
    void close();
    // The system handle (a HANDLE in the Windows form, a file descriptor on Linux).
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// --- environment and shell folders ---

// The variable's value; false when it is not set.
bool getEnvironment(const std::string& name, std::string& value);
bool setEnvironment(const std::string& name, const std::string& value, ErrorCode& error);

enum class ShellFolder { ProgramFiles, CommonProgramFiles };
// The folder's path as the shell knows it; empty when it has none (always empty on Linux).
std::wstring shellFolder(ShellFolder folder);

// --- machine registry ---

// A value under HKEY_LOCAL_MACHINE\key read as text, whatever its type, cut at its first NUL;
// at most maxBytes bytes of data are read. False when the key or the value cannot be read.
bool readMachineValue(const std::wstring& key, const std::wstring& name, unsigned maxBytes, std::wstring& value);

// --- child processes ---

struct ProcessRun {
    enum Outcome { Ended, NotStarted, NotWatched };
    Outcome outcome = NotStarted;
    ErrorCode error = 0;        // system error when not started or not watched
    unsigned long exitCode = 0; // when ended
};

// Runs the program (an absolute path) with the arguments (not including the program), in the
// working directory, without a window, inheriting handles and environment, and waits for its
// end. Its standard input is the given file (or none); its standard output and error go nowhere.
// No shell reads the arguments: each reaches the program as one argument, unchanged.
ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory, const InputFile* standardInput);

// The first of the directories (absolute ones only) that holds the program file; empty if none.
std::string findProgram(const std::string& fileName, const std::vector<std::string>& directories);

// --- host names ---

// Starts the socket library asking for version 2.2: 0 and the granted version's low and high
// byte, or the library's error code.
int startSocketLibrary(unsigned& low, unsigned& high);
void stopSocketLibrary();
// The host name into the buffer of size characters; false with the socket library's last error.
bool hostName(char* buffer, int size, int& error);

// Text for an attached debugger (nothing on Linux).
void debugOutput(const char* text);

} // namespace qv::win32

#endif
