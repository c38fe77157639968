// The setup library's system calls through the Windows API.
#include <qv/win32.h>
#include <qv/win32_setup.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <winsock2.h>

#include <cstring>
#include <memory>

namespace qv::win32 {

namespace {

// Handles of what the setup creates and opens can be inherited by its children.
SECURITY_ATTRIBUTES inheritable()
{
    // Every handle made with these attributes is marked inheritable, so a child started by
    // runProcess with handle inheritance on can use it; the null descriptor keeps the default
    // security.
    SECURITY_ATTRIBUTES sa = {};
    sa.nLength = sizeof sa;
    sa.lpSecurityDescriptor = nullptr;
    sa.bInheritHandle = TRUE;
    return sa;
}

// One argument of a command line as the C runtime reads it back: quoted when it holds a blank,
// a tab, a quote or nothing; backslashes doubled where they precede a quote.
void appendQuoted(std::string& line, const std::string& argument)
{
    // A non-empty argument with no blank, tab, newline, vertical tab or quote is passed as it is.
    // An empty one still gets quotes, so it stays as an argument of its own.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    // Backslashes are only counted until the next character shows whether they come before a
    // quote. For example, a\"b becomes "a\\\"b": the one backslash is doubled and one more escapes
    // the quote.
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(backslashes * 2 + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

} // namespace

char pathListSeparator()
{
    return ';';
}

std::string pathListEnd()
{
    return ";";
}

std::string nativePath(const std::string& path)
{
    return path;
}

std::string programFileName(const std::string& name)
{
    return name + ".exe";
}

bool isAbsolutePath(const std::string& path)
{
    // A drive letter, a colon and a separator count as absolute, as in C:\x or C:/x. C:x is
    // relative to that drive's current folder, so it is not absolute.
    if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
        return true;
    }
    // Two leading separators of the same kind, as in \\server\share or //server, count as
    // absolute. A single leading one, or a mixed pair such as \/, does not.
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[0] == path[1];
}

std::wstring widen(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    // The first call only measures the length in the ANSI code page, and the second call converts
    // into a buffer of exactly that size. Sizes are passed explicitly, so no terminator is added
    // or needed.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], n);
    return result;
}

std::string narrow(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    // This uses the same measure-then-convert pattern as widen, with CP_ACP. Characters that the
    // code page cannot show are replaced by its default character, since no flags are passed.
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], n, nullptr, nullptr);
    return result;
}

DirectoryResult createDirectory(const std::string& path, ErrorCode& error)
{
    SECURITY_ATTRIBUTES sa = inheritable();
    if (CreateDirectoryA(path.c_str(), &sa)) {
        return DirectoryResult::Created;
    }
    // An existing directory still sets error, but it returns AlreadyExists and not Failed, so
    // callers can treat it as success.
    error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? DirectoryResult::AlreadyExists : DirectoryResult::Failed;
}

bool restrictToOwnerAndAdministrators(const std::string& path, bool directory, ErrorCode& error)
{
    // A protected access list: full control for the user this process runs as, SYSTEM and the
    // Administrators group. On a directory the entries are inherited by what is in it.
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        error = GetLastError();
        return false;
    }
    DWORD size = 0;
    // This call is made with a null buffer only to learn the size that TokenUser needs, and its
    // failure is expected. The buffer gets at least one byte so that a zero size still allocates.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> user(new BYTE[size > 0 ? size : 1]);
    if (!GetTokenInformation(token, TokenUser, user.get(), size, &size)) {
        error = GetLastError();
        CloseHandle(token);
        return false;
    }
    CloseHandle(token);

    BYTE system[SECURITY_MAX_SID_SIZE];
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD systemSize = sizeof system;
    DWORD administratorsSize = sizeof administrators;
    // SECURITY_MAX_SID_SIZE holds any well-known SID. The size variables are in and out parameters
    // for CreateWellKnownSid.
    if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &systemSize) ||
        !CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &administratorsSize)) {
        error = GetLastError();
        return false;
    }
    const struct {
        PSID sid;
        TRUSTEE_TYPE type;
    } trustees[] = {{reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid, TRUSTEE_IS_USER},
                    {system, TRUSTEE_IS_WELL_KNOWN_GROUP},
                    {administrators, TRUSTEE_IS_GROUP}};
    EXPLICIT_ACCESSA access[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        access[i].grfAccessPermissions = GENERIC_ALL;
        access[i].grfAccessMode = SET_ACCESS;
        // On a directory, each of the three entries is inherited by subfolders and files. On a
        // file, nothing is inherited.
        access[i].grfInheritance = directory ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
        access[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access[i].Trustee.TrusteeType = trustees[i].type;
        access[i].Trustee.ptstrName = static_cast<LPSTR>(trustees[i].sid);
    }
    PACL acl = nullptr;
    DWORD rc = SetEntriesInAclA(3, access, nullptr, &acl);
    if (rc == ERROR_SUCCESS) {
        // PROTECTED_DACL_SECURITY_INFORMATION stops entries inherited from the parent folder from
        // being added. As a result, the three entries above are the whole access list.
        rc = SetNamedSecurityInfoA(const_cast<LPSTR>(path.c_str()), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                   acl, nullptr);
        // SetEntriesInAclA allocates the list with LocalAlloc, so it is freed whether or not
        // applying it succeeded.
        LocalFree(acl);
    }
    if (rc != ERROR_SUCCESS) {
        error = rc;
        return false;
    }
    return true;
}

// Returns 0 when the file exists and can be opened for reading, and otherwise the Windows error.
// The handle is closed at once.
ErrorCode probeFile(const std::string& path)
{
    SECURITY_ATTRIBUTES sa = inheritable();
    HANDLE const file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    CloseHandle(file);
    return 0;
}

bool pathExists(const std::string& path, ErrorCode& error)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = GetLastError();
        return false;
    }
    return true;
}

std::FILE* openFile(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

std::FILE* openFile(const std::wstring& path, const char* mode)
{
    std::wstring const wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
}

// Opening with FILE_FLAG_OPEN_REPARSE_POINT lets a symbolic link or junction be seen by its own
// attributes, not by those of its target.
std::FILE* openRegularFile(const std::string& path, const char* mode, ErrorCode& error)
{
    // A link is opened as itself, so that it is seen and refused.
    HANDLE const h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        // A folder cannot be opened as a file at all.
        DWORD const attributes = GetFileAttributesA(path.c_str());
        // Only a path that exists as a folder is reported as kErrorNotRegularFile. Every other
        // open failure keeps its Windows error.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = kErrorNotRegularFile;
        }
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    // Pipes and devices fail the FILE_TYPE_DISK test, and folders and reparse points fail the
    // attribute test. All of them are refused with kErrorNotRegularFile.
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(h);
        error = kErrorNotRegularFile;
        return nullptr;
    }
    const int text = std::strchr(mode, 'b') == nullptr ? _O_TEXT : _O_BINARY;
    // On success the descriptor owns the handle, so from then on it must be closed through the
    // descriptor, not through CloseHandle. Text mode is chosen unless mode contains 'b'.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | text);
    if (fd < 0) {
        CloseHandle(h);
        error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    std::FILE* const file = _fdopen(fd, mode);
    if (file == nullptr) {
        // Closing the descriptor also closes the Windows handle that it took over.
        _close(fd);
        error = ERROR_INVALID_HANDLE;
    }
    return file;
}

// On Windows this returns the path unchanged and always succeeds. The error is left as it was.
bool finalPath(const std::string& path, std::string& resolved, ErrorCode&)
{
    resolved = path;
    return true;
}

bool deleteFile(const std::string& path, ErrorCode& error)
{
    if (!DeleteFileA(path.c_str())) {
        error = GetLastError();
        return false;
    }
    return true;
}

bool setNormalAttributes(const std::string& path)
{
    return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

FilePath replacementPath(const std::string& path)
{
    return widen(path);
}

ErrorCode commitError(const FileReplacement& replacement)
{
    return replacement.error();
}

// Each newline gets a carriage return in front of it, so "a\nb" becomes "a\r\nb". Other characters
// are copied as they are.
std::string textFileBytes(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    return bytes;
}

std::string longPathName(const std::string& path)
{
    char buffer[MAX_PATH] = {};
    DWORD const n = GetLongPathNameA(path.c_str(), buffer, MAX_PATH);
    // A result of MAX_PATH or more is the size the full name would need. That case, like a failure
    // (0), gives an empty string.
    if (n == 0 || n >= MAX_PATH) {
        return std::string();
    }
    return std::string(buffer, n);
}

bool setCurrentDirectory(const std::string& path)
{
    return SetCurrentDirectoryA(path.c_str()) != 0;
}

bool getCurrentDirectory(std::string& path)
{
    char buffer[MAX_PATH] = {};
    DWORD const n = GetCurrentDirectoryA(MAX_PATH, buffer);
    // A return of MAX_PATH or more means the buffer was too small, and the value is the size
    // needed including the terminator. That case is treated as a failure.
    if (n == 0 || n >= MAX_PATH) {
        return false;
    }
    path.assign(buffer, n);
    return true;
}

std::wstring moduleFileName()
{
    wchar_t buffer[MAX_PATH] = {};
    DWORD const n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // A name that fills the whole buffer is returned cut to MAX_PATH characters.
    return std::wstring(buffer, n < MAX_PATH ? n : MAX_PATH);
}

InputFile InputFile::open(const std::string& path, ErrorCode& error)
{
    InputFile file;
    SECURITY_ATTRIBUTES sa = inheritable();
    // The handle is made inheritable so that it can serve as a child's standard input in
    // runProcess. On failure the returned InputFile holds no handle, and error is set.
    HANDLE const h =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, &sa, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
    } else {
        file.handle_ = h;
    }
    return file;
}

void InputFile::close()
{
    if (handle_ != nullptr) {
        CloseHandle(handle_);
        handle_ = nullptr;
    }
}

bool getEnvironment(const std::string& name, std::string& value)
{
    // The error is cleared first, so that a 0 return with no error means the variable exists and
    // is empty. A 0 return with ERROR_ENVVAR_NOT_FOUND means it does not exist.
    SetLastError(ERROR_SUCCESS);
    DWORD const size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (size == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return false;
        }
        value.clear();
        return true;
    }
    std::string buffer(size, '\0');
    DWORD const n = GetEnvironmentVariableA(name.c_str(), &buffer[0], size);
    // The first size includes the terminator, and the second return does not. A result that still
    // does not fit means the variable grew between the two calls, and that is reported as not
    // found.
    if (n >= size) {
        return false;
    }
    buffer.resize(n);
    value = buffer;
    return true;
}

bool setEnvironment(const std::string& name, const std::string& value, ErrorCode& error)
{
    if (!SetEnvironmentVariableA(name.c_str(), value.c_str())) {
        error = GetLastError();
        return false;
    }
    return true;
}

std::wstring shellFolder(ShellFolder folder)
{
    wchar_t buffer[MAX_PATH] = {};
    // Every value other than ProgramFiles selects the common program files folder. The result is
    // empty on any failure.
    const int csidl = folder == ShellFolder::ProgramFiles ? CSIDL_PROGRAM_FILES : CSIDL_PROGRAM_FILES_COMMON;
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) {
        return std::wstring();
    }
    return buffer;
}

bool readMachineValue(const std::wstring& key, const std::wstring& name, unsigned maxBytes, std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
        return false;
    }
    // The buffer has one wide character more than maxBytes can fill, so even a value that fills
    // maxBytes without a terminator still ends in L'\0'. A larger value makes the query fail.
    std::wstring buffer(maxBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = maxBytes;
    LONG const rc =
        RegQueryValueExW(handle, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&buffer[0]), &bytes);
    RegCloseKey(handle);
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    buffer.resize(bytes / sizeof(wchar_t));
    // The value is cut at its first terminator. For example, "ab" stored as 6 bytes becomes 3
    // characters and then "ab"; a value of two strings keeps only the first.
    value = buffer.substr(0, buffer.find(L'\0'));
    return true;
}

ProcessRun runProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingDirectory, const InputFile* standardInput)
{
    ProcessRun run;
    std::string line;
    // The program is quoted as the first argument, because the C runtime of the child reads
    // argv[0] from the command line as well.
    appendQuoted(line, program);
    for (const std::string& a : arguments) {
        line += ' ';
        appendQuoted(line, a);
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The window is hidden. With STARTF_USESTDHANDLES, the child gets only the given standard
    // input, and its standard output and error handles are null.
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = standardInput != nullptr ? standardInput->handle() : nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = nullptr;
    PROCESS_INFORMATION process = {};
    // CreateProcessA may change the command line in place, so it is given the string's own buffer.
    // Inheritance is on, so the input handle reaches the child.
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, workingDirectory.c_str(),
                        &startup, &process)) {
        run.outcome = ProcessRun::NotStarted;
        run.error = GetLastError();
        return run;
    }
    DWORD exitCode = 0;
    // The wait has no time limit, so this call returns only when the child ends or waiting fails.
    if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &exitCode)) {
        run.outcome = ProcessRun::NotWatched;
        run.error = GetLastError();
    } else {
        run.outcome = ProcessRun::Ended;
        run.exitCode = exitCode;
    }
    // Both handles returned by CreateProcessA are closed on either outcome, once the process has
    // been waited for.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

std::string findProgram(const std::string& fileName, const std::vector<std::string>& directories)
{
    for (const std::string& d : directories) {
        // Relative entries are skipped, so that an entry such as "." or an empty one cannot pick a
        // program relative to the current folder.
        if (!isAbsolutePath(d)) {
            continue;
        }
        std::string candidate = d;
        if (candidate.back() != '\\' && candidate.back() != '/') {
            candidate += '\\';
        }
        candidate += fileName;
        DWORD const attributes = GetFileAttributesA(candidate.c_str());
        // The first match that is not a folder wins. The result is empty when no directory has the
        // file.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            return candidate;
        }
    }
    return std::string();
}

int startSocketLibrary(unsigned& low, unsigned& high)
{
    WSADATA data = {};
    // Version 2.2 is asked for. The library may agree to a lower version, and that version is what
    // low and high report; the return value is WSAStartup's error code, with 0 meaning success.
    const int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) {
        return rc;
    }
    low = LOBYTE(data.wVersion);
    high = HIBYTE(data.wVersion);
    return 0;
}

void stopSocketLibrary()
{
    // Each successful startSocketLibrary should be matched by one call here.
    WSACleanup();
}

bool hostName(char* buffer, int size, int& error)
{
    // Requires the socket library to have been started by startSocketLibrary. The error is the
    // socket library's own error, not GetLastError.
    if (gethostname(buffer, size) == SOCKET_ERROR) {
        error = WSAGetLastError();
        return false;
    }
    return true;
}

void debugOutput(const char* text)
{
    OutputDebugStringA(text);
}

} // namespace qv::win32
