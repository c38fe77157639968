// Linux answers for the setup library's system calls.
#include "SetupRegistryStandin.h"

#include <qv/win32_setup.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

// The process's environment, handed unchanged to every program that runProcess starts.
extern char** environ;

namespace qv::win32 {

namespace {

// Maps errno values to this library's codes. Only five errno values have named codes, with EACCES
// and EPERM both giving access denied. Any other value is passed through as its own number, so
// ENOSPC comes back as the errno number itself.
ErrorCode fromErrno(int e)
{
    switch (e) {
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM: return kErrorAccessDenied;
    case EEXIST: return kErrorAlreadyExists;
    default: return static_cast<ErrorCode>(e);
    }
}

// The inverse of handleOf: the stored value minus one. A null handle gives -1, which no system
// call accepts as open.
int descriptor(void* handle)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)) - 1;
}

void* handleOf(int fd)
{
    // Descriptor 0 is a valid handle; the stored value is one more, so that null means closed.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
}

} // namespace

char pathListSeparator()
{
    return ':';
}

// Nothing follows the last entry of a path list here.
std::string pathListEnd()
{
    return std::string();
}

// Backslashes become forward slashes, so "a\\b" becomes "a/b". Every function below that hands a
// path to the system passes it through here first.
std::string nativePath(const std::string& path)
{
    std::string result = path;
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

// No extension is added to a program's name here.
std::string programFileName(const std::string& name)
{
    return name;
}

// A leading backslash counts as absolute because nativePath turns it into '/'. An empty path is
// never absolute.
bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

// Decodes one lead byte and its continuation bytes at a time. For "é", the bytes C3 A9 give extra
// = 1 and cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::wstring widen(const std::string& text)
{
    // UTF-8 to code points; a malformed byte stands for itself.
    std::wstring result;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t cp = extra == 3 ? c & 0x07u : extra == 2 ? c & 0x0Fu : extra == 1 ? c & 0x1Fu : c;
        // A lead byte whose continuation bytes would run past the end stands alone. The last
        // needed index, i + extra, must be below the size.
        if (extra > 0 && i + extra >= text.size()) {
            extra = 0;
            cp = c;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(text[i + k]);
            // Any byte that is not of the form 10xxxxxx ends the sequence. The lead byte is
            // emitted alone, and decoding resumes at the byte right after it.
            if ((n & 0xC0) != 0x80) {
                extra = 0;
                cp = c;
                break;
            }
            cp = (cp << 6) | (n & 0x3Fu);
        }
        result.push_back(static_cast<wchar_t>(cp));
        i += 1 + extra;
    }
    return result;
}

// Encodes each character in one to four UTF-8 bytes by its size. For example, 0xE9 gives C3 A9,
// and 0x20AC gives E2 82 AC.
std::string narrow(const std::wstring& text)
{
    std::string result;
    for (wchar_t w : text) {
        std::uint32_t const cp = static_cast<std::uint32_t>(w);
        if (cp < 0x80) {
            result.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return result;
}

// The mode 0755 is still narrowed by the umask. EEXIST is reported as AlreadyExists whatever kind
// of entry holds the name.
DirectoryResult createDirectory(const std::string& path, ErrorCode& error)
{
    if (::mkdir(nativePath(path).c_str(), 0755) == 0) {
        return DirectoryResult::Created;
    }
    error = fromErrno(errno);
    return error == kErrorAlreadyExists ? DirectoryResult::AlreadyExists : DirectoryResult::Failed;
}

// Only permission bits are set: 0700 for a folder and 0600 for a file, so no other user or group
// keeps any access.
bool restrictToOwnerAndAdministrators(const std::string& path, bool directory, ErrorCode& error)
{
    if (::chmod(nativePath(path).c_str(), directory ? 0700 : 0600) != 0) {
        error = fromErrno(errno);
        return false;
    }
    return true;
}

// The file is opened for reading and closed at once. A result of 0 means it could be opened.
ErrorCode probeFile(const std::string& path)
{
    const int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fromErrno(errno);
    }
    ::close(fd);
    return 0;
}

// stat follows links, so a link whose end is missing reports the mapped ENOENT and false.
bool pathExists(const std::string& path, ErrorCode& error)
{
    struct stat st;
    if (::stat(nativePath(path).c_str(), &st) != 0) {
        error = fromErrno(errno);
        return false;
    }
    return true;
}

// When standin::takeStreamFailure names this native path, the stream is wrapped by
// standin::failingStream with the count it returns.
std::FILE* openFile(const std::string& path, const char* mode)
{
    std::string const native = nativePath(path);
    std::size_t failAfter = 0;
    if (standin::takeStreamFailure(native, failAfter)) {
        return standin::failingStream(std::fopen(native.c_str(), mode), mode, failAfter);
    }
    return std::fopen(native.c_str(), mode);
}

// O_NOFOLLOW makes a link in the last component fail with ELOOP, which is reported as not a
// regular file. O_NONBLOCK keeps a FIFO from holding the open while it waits for a writer. fstat
// then refuses anything that is not a regular file.
std::FILE* openRegularFile(const std::string& path, const char* mode, ErrorCode& error)
{
    std::string const native = nativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ELOOP ? kErrorNotRegularFile : fromErrno(errno);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = kErrorNotRegularFile;
        return nullptr;
    }
    // Reads of a regular file never wait; the descriptor goes back to blocking for the stream.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor. On failure it is still this function's to close.
    std::FILE* const file = ::fdopen(fd, mode);
    if (file == nullptr) {
        error = fromErrno(errno);
        ::close(fd);
        return nullptr;
    }
    std::size_t failAfter = 0;
    if (standin::takeStreamFailure(native, failAfter)) {
        return standin::failingStream(file, mode, failAfter);
    }
    return file;
}

std::FILE* openFile(const std::wstring& path, const char* mode)
{
    return openFile(narrow(path), mode);
}

// A path that is not a link, or cannot be examined, is returned exactly as given and is not passed
// through nativePath. A link is resolved through its whole chain. Its end must be a regular file,
// or access denied is reported.
bool finalPath(const std::string& path, std::string& resolved, ErrorCode& error)
{
    std::string const native = nativePath(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        resolved = path;
        return true;
    }
    // realpath with a null buffer allocates the result, which free releases.
    const std::unique_ptr<char, decltype(&std::free)> end(::realpath(native.c_str(), nullptr), &std::free);
    if (!end) {
        error = fromErrno(errno);
        return false;
    }
    if (::lstat(end.get(), &st) != 0) {
        error = fromErrno(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kErrorAccessDenied;
        return false;
    }
    resolved = end.get();
    return true;
}

bool deleteFile(const std::string& path, ErrorCode& error)
{
    if (::unlink(nativePath(path).c_str()) != 0) {
        error = fromErrno(errno);
        return false;
    }
    return true;
}

// There are no attributes to clear here, so this always succeeds.
bool setNormalAttributes(const std::string&)
{
    return true;
}

FilePath replacementPath(const std::string& path)
{
    return nativePath(path);
}

// On this platform FileReplacement's error holds an errno value, and it is mapped like any other.
ErrorCode commitError(const FileReplacement& replacement)
{
    return fromErrno(static_cast<int>(replacement.error()));
}

// Text is written as it is, with no change to line endings.
std::string textFileBytes(const std::string& text)
{
    return text;
}

std::string longPathName(const std::string& path)
{
    return path;
}

bool setCurrentDirectory(const std::string& path)
{
    return ::chdir(nativePath(path).c_str()) == 0;
}

bool getCurrentDirectory(std::string& path)
{
    // A working folder longer than PATH_MAX makes getcwd fail, and false is returned.
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        return false;
    }
    path = buffer;
    return true;
}

// readlink does not add a terminator, so exactly n bytes are used. A failed read gives an empty
// name.
std::wstring moduleFileName()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return std::wstring();
    }
    return widen(std::string(buffer, static_cast<std::size_t>(n)));
}

// On failure only error is set, and the returned file keeps its default handle.
InputFile InputFile::open(const std::string& path, ErrorCode& error)
{
    InputFile file;
    const int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = fromErrno(errno);
    } else {
        file.handle_ = handleOf(fd);
    }
    return file;
}

// The handle is nulled after closing, so a second close does nothing.
void InputFile::close()
{
    if (handle_ != nullptr) {
        ::close(descriptor(handle_));
        handle_ = nullptr;
    }
}

// An unset variable gives false and leaves value untouched. A variable set to an empty string
// gives true with an empty value.
bool getEnvironment(const std::string& name, std::string& value)
{
    const char* const v = std::getenv(name.c_str());
    if (v == nullptr) {
        return false;
    }
    value = v;
    return true;
}

// The third argument, 1, replaces any value the variable already has.
bool setEnvironment(const std::string& name, const std::string& value, ErrorCode& error)
{
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
        error = fromErrno(errno);
        return false;
    }
    return true;
}

// Every folder kind gives an empty path here.
std::wstring shellFolder(ShellFolder)
{
    return std::wstring();
}

// With maxBytes 10, at most 5 characters are kept, and the value is then cut at its first null:
// "ab\0cd" becomes "ab".
bool readMachineValue(const std::wstring& key, const std::wstring& name, unsigned maxBytes, std::wstring& value)
{
    std::wstring stored;
    if (!standin::machineValue(key, name, stored)) {
        return false;
    }
    // The stand-in keeps UTF-16-sized characters: maxBytes / 2 of them are read.
    stored = stored.substr(0, maxBytes / 2);
    value = stored.substr(0, stored.find(L'\0'));
    return true;
}

// Standard input comes from the given open file or from /dev/null. Output and errors are
// discarded. The call waits for the child to end.
ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory, const InputFile* standardInput)
{
    ProcessRun run;
    std::vector<char*> argv;
    std::string const path = nativePath(program);
    // argv[0] is the program's native path, and the caller's arguments follow it unchanged.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (standardInput != nullptr && standardInput->isOpen()) {
        posix_spawn_file_actions_adddup2(&actions, descriptor(standardInput->handle()), 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string const directory = nativePath(workingDirectory);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    pid_t pid = 0;
    // posix_spawn takes the path as given and does not search PATH. It returns an errno value
    // rather than setting errno.
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        run.outcome = ProcessRun::NotStarted;
        run.error = fromErrno(rc);
        return run;
    }
    int status = 0;
    pid_t waited;
    // A wait cut short by a signal is retried, so only a real failure reports NotWatched.
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
        run.outcome = ProcessRun::NotWatched;
        run.error = fromErrno(errno);
        return run;
    }
    run.outcome = ProcessRun::Ended;
    // A normal exit gives its status. A child ended by a signal gives 128 plus the signal number,
    // so SIGKILL (9) gives 137.
    run.exitCode = WIFEXITED(status) ? static_cast<unsigned long>(WEXITSTATUS(status))
                                     : 128u + static_cast<unsigned long>(WTERMSIG(status));
    return run;
}

// Relative folders are skipped. The first candidate that is a regular file this process may
// execute wins. An empty string means none was found.
std::string findProgram(const std::string& fileName, const std::vector<std::string>& directories)
{
    for (const std::string& d : directories) {
        if (!isAbsolutePath(d)) {
            continue;
        }
        std::string dir = nativePath(d);
        // dir is never empty here, since isAbsolutePath refused empty entries, so back() is valid.
        if (dir.back() != '/') {
            dir += '/';
        }
        std::string const candidate = dir + fileName;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

// There is nothing to start. Version 2.2 is reported unless standin::socketStartupFailure gives a
// nonzero code, which is returned with low and high untouched.
int startSocketLibrary(unsigned& low, unsigned& high)
{
    const int failure = standin::socketStartupFailure();
    if (failure != 0) {
        return failure;
    }
    low = 2;
    high = 2;
    return 0;
}

void stopSocketLibrary() {}

bool hostName(char* buffer, int size, int& error)
{
    if (size <= 0 || ::gethostname(buffer, static_cast<std::size_t>(size)) != 0) {
        error = errno;
        return false;
    }
    // gethostname need not terminate a name that fills the buffer, so the last byte is forced to
    // null.
    buffer[size - 1] = '\0';
    return true;
}

// Messages are dropped here.
void debugOutput(const char*) {}

} // namespace qv::win32
