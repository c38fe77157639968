#include "FileSystem.h"

#include <rqcommon/Strings.h>

#include <qv/readfile.h>
#include <qv/replacefile.h>

#if defined(_WIN32)
#include <qv/win32.h>
#else
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <functional>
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

// Record files, temporary files and lock files are made the owner's alone (Linux); a deployment
// widens access through the directory and the modes it gives the files.
constexpr unsigned ownerOnly = 0600;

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
    // Temporary files are named `<file>.~new.<six letters or digits>` (qv/replacefile.h); a record
    // file of such a name would be removed by the writers of another.
    if (qv::hasTemporaryForm(path.wstr())) {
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

void replace(const File::Path& path, const std::string& bytes)
{
    // The caller holds the file's lock: no other writer is at work, and temporary files of this
    // file are leftovers of writers that died. A rewrite keeps the owner, group and rights that a
    // deployment gave the file, where the process may give them.
    std::string reason;
#if defined(_WIN32)
    qv::FilePath const target = path.wstr();
#else
    qv::FilePath const target = path.str();
#endif
    if (!qv::replaceFileContents(target, bytes, qv::OwnerRule::WhereAllowed, true, ownerOnly, reason)) {
        fail("cannot replace", path, reason);
    }
}

void ProcessLock::giveRecordFileRights(void* handle) const
{
    // Where the process may not (a user who may not give files away, a record file not there
    // yet), the lock file keeps what it could take, and the maker's owner for the rest.
    std::string ignored;
#if defined(_WIN32)
    qv::giveRightsOf(recordFile_.wstr(), path_.wstr(), handle, qv::OwnerRule::WhereAllowed, ignored);
#else
    qv::giveRightsOf(recordFile_.str(), path_.str(), handle, qv::OwnerRule::WhereAllowed, ignored);
#endif
}

#if defined(_WIN32)

namespace {

std::string lastError()
{
    return "system error " + std::to_string(static_cast<unsigned long>(GetLastError()));
}

// An ordinary file on a disk: no directory, no link or other reparse point, no device or pipe.
bool isRegular(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) {
        return false;
    }
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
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

ProcessLock::ProcessLock(const File::Path& lockFile, const File::Path& recordFile)
    : path_(lockFile), recordFile_(recordFile)
{
}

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
        const bool made = h != INVALID_HANDLE_VALUE && GetLastError() != ERROR_ALREADY_EXISTS;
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
        if (made) {
            giveRecordFileRights(h);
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

// How the lock file is opened: flock takes either kind of lock through a descriptor opened for
// reading; O_NOFOLLOW refuses a link planted at the lock file's name, O_NONBLOCK opens a FIFO
// there without waiting for a writer (it is then refused).
constexpr int lockFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Makes the missing lock file, with the rights `giveRights` gives it before it has its name: made
// unnamed in the folder (O_TMPFILE), given them, then linked to its name, which fails with EEXIST
// when another process made it first. So no other process finds it at its name with the maker's
// owner and mode. Where the system makes no unnamed files (or shows no /proc), it is made
// exclusively at its name and given them at once.
int makeLockFile(const std::string& path, const std::function<void(int)>& giveRights)
{
    const int unnamed = ::open(split(path, "/").first.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, ownerOnly);
    if (unnamed >= 0) {
        giveRights(unnamed);
        std::string const self = "/proc/self/fd/" + std::to_string(unnamed);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return unnamed;
        }
        const int error = errno;
        ::close(unnamed);
        if (error == EEXIST) {
            errno = EEXIST;
            return -1;
        }
    }
    const int fd = ::open(path.c_str(), lockFileFlags | O_CREAT | O_EXCL, ownerOnly);
    if (fd >= 0) {
        giveRights(fd);
    }
    return fd;
}

// Opens the lock file, made with `giveRights` when it is missing.
int openLockFile(const std::string& path, const std::function<void(int)>& giveRights)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), lockFileFlags);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        // Made by this call, or by another process in between (then opened as it is); a lock file
        // removed in between is made again.
        fd = makeLockFile(path, giveRights);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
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

ProcessLock::ProcessLock(const File::Path& lockFile, const File::Path& recordFile)
    : path_(lockFile), recordFile_(recordFile)
{
}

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
        fd = openLockFile(path_.str(), [this](int made) {
            giveRecordFileRights(reinterpret_cast<void*>(static_cast<std::intptr_t>(made)));
        });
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
