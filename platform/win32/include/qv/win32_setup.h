// The system calls of the install-time setup library: directories and files, environment, shell
// folders, the machine registry, child processes and host names. The Windows form calls the
// Windows API; on Linux the same calls are answered with POSIX, and the machine registry by a
// stand-in that tests fill (qv/win32_setup_testing.h).
//
// Paths are 8-bit texts in the Windows form's spelling: a backslash separates folders in both
// forms (on Linux it is read as a slash).
#ifndef QV_WIN32_SETUP_H
#define QV_WIN32_SETUP_H

#include <cstdio>
#include <string>
#include <vector>

namespace qv::win32
{

// System error codes, as the Windows API numbers them (on Linux mapped from errno).
using ErrorCode = unsigned long;
ErrorCode const kErrorFileNotFound = 2;
ErrorCode const kErrorPathNotFound = 3;
ErrorCode const kErrorAccessDenied = 5;
ErrorCode const kErrorAlreadyExists = 183;

// The separator of the entries of PATH: ';' in the Windows form, ':' on Linux.
char pathListSeparator();
// The path in the spelling of the running system: on Linux every backslash becomes a slash.
std::string nativePath(std::string const& path);
// A program's file name: "name.exe" in the Windows form, "name" on Linux.
std::string programFileName(std::string const& name);
// True for an absolute path of the running system.
bool isAbsolutePath(std::string const& path);

// Texts between the 8-bit form (the active code page in the Windows form, UTF-8 on Linux) and
// wide characters.
std::wstring widen(std::string const& text);
std::string narrow(std::wstring const& text);

// --- directories and files ---

enum class DirectoryResult { Created, AlreadyExists, Failed };
DirectoryResult createDirectory(std::string const& path, ErrorCode& error);

// Leaves access to the file or directory to its owner alone (a directory passes that on to what
// is created in it). False with the error when the system refuses.
bool restrictToOwner(std::string const& path, bool directory, ErrorCode& error);

// Opens an existing file for reading (shared for reading) and closes it at once: 0 when that
// worked, else the system error (kErrorFileNotFound for a missing file).
ErrorCode probeFile(std::string const& path);
// The file or directory exists; otherwise false with the system error.
bool pathExists(std::string const& path, ErrorCode& error);
// The C library's fopen of the path (mode as for fopen).
std::FILE* openFile(std::string const& path, char const* mode);
std::FILE* openFile(std::wstring const& path, char const* mode);
bool deleteFile(std::string const& path, ErrorCode& error);
// Clears the read-only attribute (Windows form); nothing to do on Linux.
bool setNormalAttributes(std::string const& path);
// Moves a file onto another name in one step, replacing a file of that name.
bool replaceFile(std::string const& from, std::string const& to, ErrorCode& error);
// The long form of a path; empty when the system cannot convert it.
std::string longPathName(std::string const& path);
bool setCurrentDirectory(std::string const& path);
bool getCurrentDirectory(std::string& path);
// Full path of the executable of this process.
std::wstring moduleFileName();

// A file opened for reading (shared for reading, existing file only) whose handle child
// processes inherit, to be their standard input.
class InputFile
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(InputFile const&) = delete;
    InputFile& operator=(InputFile const&) = delete;

    // Opens the file; on failure the result is not open and error holds the system error.
    static InputFile open(std::string const& path, ErrorCode& error);
    bool isOpen() const;
    void close();
    // The system handle (a HANDLE in the Windows form, a file descriptor on Linux).
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// --- environment and shell folders ---

// The variable's value; false when it is not set.
bool getEnvironment(std::string const& name, std::string& value);
bool setEnvironment(std::string const& name, std::string const& value, ErrorCode& error);

enum class ShellFolder { ProgramFiles, CommonProgramFiles };
// The folder's path as the shell knows it; empty when it has none (always empty on Linux).
std::wstring shellFolder(ShellFolder folder);

// --- machine registry ---

// A value under HKEY_LOCAL_MACHINE\key read as text, whatever its type, cut at its first NUL;
// at most maxBytes bytes of data are read. False when the key or the value cannot be read.
bool readMachineValue(std::wstring const& key, std::wstring const& name, unsigned maxBytes,
    std::wstring& value);

// --- child processes ---

struct ProcessRun
{
    enum Outcome { Ended, NotStarted, NotWatched };
    Outcome outcome = NotStarted;
    ErrorCode error = 0;        // system error when not started or not watched
    unsigned long exitCode = 0; // when ended
};

// Runs the program (an absolute path) with the arguments (not including the program), in the
// working directory, without a window, inheriting handles and environment, and waits for its
// end. Its standard input is the given file (or none); its standard output and error go nowhere.
// No shell reads the arguments: each reaches the program as one argument, unchanged.
ProcessRun runProcess(std::string const& program, std::vector<std::string> const& arguments,
    std::string const& workingDirectory, InputFile const* standardInput);

// The first of the directories (absolute ones only) that holds the program file; empty if none.
std::string findProgram(std::string const& fileName, std::vector<std::string> const& directories);

// --- host names ---

// Starts the socket library asking for version 2.2: 0 and the granted version's low and high
// byte, or the library's error code.
int startSocketLibrary(unsigned& low, unsigned& high);
void stopSocketLibrary();
// The host name into the buffer of size characters; false with the socket library's last error.
bool hostName(char* buffer, int size, int& error);

// Text for an attached debugger (nothing on Linux).
void debugOutput(char const* text);

} // namespace qv::win32

#endif
