#include "FileSystem.h"

#include <rqcommon/Strings.h>

#include <qv/readfile.h>

#if defined(_WIN32)
#include <qv/win32.h>
#else
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace RQ {
namespace fs {

namespace {

[[noreturn]] void fail(const std::string& what, const File::Path& path, const std::string& reason)
{
    throw FileError(what + " '" + path.str() + "': " + reason);
}

// Temporary files are named `<file>.~new.<six letters or digits>`, a name that no record file
// may have (checkName), so that removing them never removes another store's file.
template <class Char>
bool isTemporaryName(const std::basic_string<Char>& entry, std::size_t stemLength)
{
    static constexpr Char mark[] = {'.', '~', 'n', 'e', 'w', '.', 0};
    const std::basic_string<Char> rest = entry.substr(std::min(stemLength, entry.size()));
    return entry.size() > stemLength && rest.size() == 12 && rest.compare(0, 6, mark) == 0 &&
           std::all_of(rest.begin() + 6, rest.end(), [](Char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// True for a temporary file of the record file `name`, given an entry of the directory.
template <class Char>
bool isTemporaryOf(const std::basic_string<Char>& entry, const std::basic_string<Char>& name)
{
    return entry.compare(0, name.size(), name) == 0 && isTemporaryName(entry, name.size());
}

// Record files are read whole; a larger file is refused rather than read into memory.
constexpr std::size_t maximumFileSize = 256u * 1024u * 1024u;

// The directory and the name of a path, split at the last of the separators.
template <class Char>
std::pair<std::basic_string<Char>, std::basic_string<Char>> split(const std::basic_string<Char>& path,
                                                                  const Char* separators)
{
    std::size_t const cut = path.find_last_of(separators);
    if (cut == std::basic_string<Char>::npos) {
        return {std::basic_string<Char>(1, Char('.')), path};
    }
    return {path.substr(0, cut == 0 ? 1 : cut), path.substr(cut + 1)};
}

} // namespace

void checkName(const File::Path& path)
{
    const std::wstring& text = path.wstr();
    if (text.size() > 12 && isTemporaryName(text, text.size() - 12)) {
        throw FileError("record file '" + path.str() + "': the name has the form of a temporary file (.~new.)");
    }
}

bool readAll(const File::Path& path, std::string& bytes)
{
    std::string reason;
    switch (qv::readRegularFile(path.str(), maximumFileSize, bytes, reason)) {
    case qv::ReadResult::Read: return true;
    case qv::ReadResult::Missing: return false;
    case qv::ReadResult::CannotOpen:
    case qv::ReadResult::Refused: break;
    }
    throw FileError("cannot read '" + path.str() + "': " + reason);
}

bool readRegular(const File::Path& path, std::size_t limit, std::string& bytes)
{
    std::string reason;
    std::uint64_t size = 0;
    switch (qv::readRegularFileStart(path.str(), limit, bytes, size, reason)) {
    case qv::ReadResult::Read: return true;
    case qv::ReadResult::Missing:
    case qv::ReadResult::Refused: return false;
    case qv::ReadResult::CannotOpen: break;
    }
    throw FileError("cannot open '" + path.str() + "': " + reason);
}

#if defined(_WIN32)

namespace {

std::string lastError()
{
    return "system error " + std::to_string(static_cast<unsigned long>(GetLastError()));
}

struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// An ordinary file on a disk: no directory, no link or other reparse point, no device or pipe.
bool isRegular(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) {
        return false;
    }
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

constexpr wchar_t separators[] = L"\\/";

void removeStaleTemporaries(const File::Path& path)
{
    const auto parts = split(path.wstr(), separators);
    std::wstring const directory = path.wstr().substr(0, path.wstr().size() - parts.second.size());
    WIN32_FIND_DATAW found;
    HANDLE const search = FindFirstFileW((path.wstr() + L".~new.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (isTemporaryOf(std::wstring(found.cFileName), parts.second)) {
            // A link is removed itself; what it points to is not touched.
            DeleteFileW((directory + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Creates a temporary file of a name of its own beside `path` (never an existing file or link).
HANDLE createTemporary(const File::Path& path, File::Path& temporary)
{
    static constexpr wchar_t letters[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned long long seed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ GetTickCount();
    static volatile LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long value =
            seed ^ (static_cast<unsigned long long>(InterlockedIncrement(&counter)) * 2654435761u);
        std::wstring name = L".~new.";
        for (int i = 0; i < 6; ++i) {
            name += letters[value % 36];
            value /= 36;
        }
        temporary = path.withSuffix(name);
        HANDLE const h = CreateFileW(temporary.wstr().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE ||
            (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)) {
            return h;
        }
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

std::string identity(const File::Path& path)
{
    DWORD const size = GetFullPathNameW(path.wstr().c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return make_string(path.wstr());
    }
    std::vector<wchar_t> full(size);
    DWORD const length = GetFullPathNameW(path.wstr().c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) {
        return make_string(path.wstr());
    }
    // File names are compared without case on Windows.
    CharUpperBuffW(full.data(), length);
    std::wstring text(full.data(), length);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return make_string(text);
}

bool exists(const File::Path& path)
{
    return GetFileAttributesW(path.wstr().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void replace(const File::Path& path, const std::string& bytes)
{
    removeStaleTemporaries(path);
    File::Path temporary;
    {
        Handle file(createTemporary(path, temporary));
        if (file.h == INVALID_HANDLE_VALUE) {
            fail("cannot create", temporary, lastError());
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            DWORD written = 0;
            if (!WriteFile(file.h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                std::string const reason = lastError();
                CloseHandle(file.h);
                file.h = INVALID_HANDLE_VALUE;
                DeleteFileW(temporary.wstr().c_str());
                fail("cannot write", temporary, reason);
            }
            done += written;
        }
        if (!FlushFileBuffers(file.h)) {
            std::string const reason = lastError();
            CloseHandle(file.h);
            file.h = INVALID_HANDLE_VALUE;
            DeleteFileW(temporary.wstr().c_str());
            fail("cannot flush", temporary, reason);
        }
    }
    if (!MoveFileExW(temporary.wstr().c_str(), path.wstr().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::string const reason = lastError();
        DeleteFileW(temporary.wstr().c_str());
        fail("cannot replace", path, reason);
    }
}

ProcessLock::ProcessLock(const File::Path& lockFile) : path_(lockFile) {}

ProcessLock::~ProcessLock()
{
    unlock();
}

bool ProcessLock::lock(bool exclusive, bool wait)
{
    if (held_ && (exclusive_ || !exclusive)) {
        return true;
    }
    HANDLE h = static_cast<HANDLE>(handle_);
    if (h != nullptr) {
        if (!wait) {
            return false;
        }
        // Windows converts no lock: the shared lock gives way to the exclusive one.
        OVERLAPPED at = {};
        UnlockFileEx(h, 0, 1, 0, &at);
    } else {
        // A link planted at the lock file's name is opened itself, never followed.
        h = CreateFileW(path_.wstr().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD const error = GetLastError();
            const bool cannotMake = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
            if (!exclusive && cannotMake && !exists(path_)) {
                held_ = true;
                exclusive_ = false;
                return true;
            }
            fail("cannot open lock file", path_, lastError());
        }
        if (!isRegular(h)) {
            CloseHandle(h);
            fail("cannot open lock file", path_, "not a regular file");
        }
    }
    OVERLAPPED at = {};
    DWORD const flags = (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!LockFileEx(h, flags, 0, 1, 0, &at)) {
        DWORD const error = GetLastError();
        std::string const reason = lastError();
        CloseHandle(h);
        handle_ = nullptr;
        held_ = false;
        exclusive_ = false;
        if (!wait && error == ERROR_LOCK_VIOLATION) {
            return false;
        }
        fail("cannot lock", path_, reason);
    }
    handle_ = h;
    held_ = true;
    exclusive_ = exclusive;
    return true;
}

void ProcessLock::unlock()
{
    if (handle_ != nullptr) {
        OVERLAPPED at = {};
        UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
    held_ = false;
    exclusive_ = false;
}

#else

namespace {

std::string lastError()
{
    return std::strerror(errno);
}

struct Descriptor {
    int fd;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Record files, temporary files and lock files are made the owner's alone; a deployment widens
// access through the directory and the modes it gives the files.
constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

void removeStaleTemporaries(const std::string& target)
{
    const auto parts = split(target, "/");
    DIR* const directory = ::opendir(parts.first.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        if (isTemporaryOf(std::string(entry->d_name), parts.second)) {
            // unlinkat removes a link itself; what it points to is not touched.
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

} // namespace

std::string identity(const File::Path& path)
{
    std::string const text = path.str();
    const auto parts = split(text, "/");
    struct stat info;
    if (::stat(parts.first.c_str(), &info) != 0) {
        return text;
    }
    return std::to_string(static_cast<unsigned long long>(info.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(info.st_ino)) + "/" + parts.second;
}

bool exists(const File::Path& path)
{
    struct stat info;
    return ::stat(path.str().c_str(), &info) == 0;
}

void replace(const File::Path& path, const std::string& bytes)
{
    std::string const target = path.str();
    removeStaleTemporaries(target);
    // mkostemp creates the file exclusively (a planted link makes it pick another name) with
    // owner-only permissions.
    std::string name = target + ".~new.XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    {
        Descriptor file(::mkostemp(buffer.data(), O_CLOEXEC));
        name.assign(buffer.data());
        if (file.fd < 0) {
            fail("cannot create", File::Path(make_wstring(name)), lastError());
        }
        auto abandon = [&](const char* what) {
            std::string const reason = lastError();
            ::unlink(name.c_str());
            fail(what, File::Path(make_wstring(name)), reason);
        };
        // A rewrite keeps the owner, group and mode that a deployment gave the file. Only a
        // privileged process may give a file away: otherwise the owner becomes the writer (and the
        // group stays where the writer belongs to it).
        struct stat info;
        if (::lstat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
                ::fchown(file.fd, info.st_uid, info.st_gid) != 0) {
                static_cast<void>(::fchown(file.fd, static_cast<uid_t>(-1), info.st_gid));
            }
            if (::fchmod(file.fd, info.st_mode & 0777) != 0) {
                abandon("cannot set the mode of");
            }
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(file.fd, bytes.data() + done, bytes.size() - done);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                abandon("cannot write");
            }
            done += static_cast<std::size_t>(written);
        }
        if (::fsync(file.fd) != 0) {
            abandon("cannot flush");
        }
    }
    if (::rename(name.c_str(), target.c_str()) != 0) {
        std::string const reason = lastError();
        ::unlink(name.c_str());
        fail("cannot replace", path, reason);
    }
    // The new directory entry is durable once the directory is.
    Descriptor directory(::open(split(target, "/").first.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) {
        ::fsync(directory.fd);
    }
}

ProcessLock::ProcessLock(const File::Path& lockFile) : path_(lockFile) {}

ProcessLock::~ProcessLock()
{
    unlock();
}

bool ProcessLock::lock(bool exclusive, bool wait)
{
    if (held_ && (exclusive_ || !exclusive)) {
        return true;
    }
    int fd = fd_;
    if (fd >= 0 && !wait) {
        return false;
    }
    if (fd < 0) {
        // flock takes either kind of lock through a descriptor opened for reading; O_NOFOLLOW
        // refuses a link planted at the lock file's name, O_NONBLOCK opens a FIFO there without
        // waiting for a writer (it is then refused).
        fd =
            ::open(path_.str().c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, ownerOnly);
        if (fd < 0) {
            const bool cannotMake = errno == EACCES || errno == EROFS || errno == EPERM;
            if (!exclusive && cannotMake && !exists(path_)) {
                held_ = true;
                exclusive_ = false;
                return true;
            }
            fail("cannot open lock file", path_, errno == ELOOP ? "not a regular file" : lastError());
        }
        struct stat info;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            fail("cannot open lock file", path_, "not a regular file");
        }
    }
    // Making a held shared lock exclusive converts it (flock lets it go and waits for the other).
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR) {
            const bool taken = errno == EWOULDBLOCK;
            std::string const reason = lastError();
            if (fd != fd_) {
                ::close(fd);
            }
            if (!wait && taken) {
                return false;
            }
            fail("cannot lock", path_, reason);
        }
    }
    fd_ = fd;
    held_ = true;
    exclusive_ = exclusive;
    return true;
}

void ProcessLock::unlock()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    held_ = false;
    exclusive_ = false;
}

#endif

} // namespace fs
} // namespace RQ
