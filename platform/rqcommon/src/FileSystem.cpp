#include "FileSystem.h"

#if defined(_WIN32)
#include <qv/win32.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>

namespace RQ {
namespace fs {

namespace {

[[noreturn]] void fail(const std::string& what, const File::Path& path, const std::string& reason)
{
    throw FileError(what + " '" + path.str() + "': " + reason);
}

} // namespace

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

} // namespace

bool exists(const File::Path& path)
{
    return GetFileAttributesW(path.wstr().c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool readAll(const File::Path& path, std::string& bytes)
{
    Handle file(CreateFileW(path.wstr().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) {
        DWORD const error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return false;
        }
        fail("cannot open", path, lastError());
    }
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    while (true) {
        if (!ReadFile(file.h, buffer, sizeof(buffer), &got, nullptr)) {
            fail("cannot read", path, lastError());
        }
        if (got == 0) {
            return true;
        }
        bytes.append(buffer, got);
    }
}

void replace(const File::Path& path, const File::Path& temporary, const std::string& bytes)
{
    {
        Handle file(CreateFileW(temporary.wstr().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.h == INVALID_HANDLE_VALUE) {
            fail("cannot create", temporary, lastError());
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            DWORD written = 0;
            if (!WriteFile(file.h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
                fail("cannot write", temporary, lastError());
            }
            done += written;
        }
        if (!FlushFileBuffers(file.h)) {
            fail("cannot flush", temporary, lastError());
        }
    }
    if (!MoveFileExW(temporary.wstr().c_str(), path.wstr().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::string const reason = lastError();
        DeleteFileW(temporary.wstr().c_str());
        fail("cannot replace", path, reason);
    }
}

ProcessLock::ProcessLock(const File::Path& lockFile) : path_(lockFile)
{
}

ProcessLock::~ProcessLock()
{
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
    }
}

void ProcessLock::lock()
{
    HANDLE const h = CreateFileW(path_.wstr().c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fail("cannot open lock file", path_, lastError());
    }
    OVERLAPPED at = {};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
        std::string const reason = lastError();
        CloseHandle(h);
        fail("cannot lock", path_, reason);
    }
    handle_ = h;
}

void ProcessLock::unlock()
{
    if (handle_ != nullptr) {
        OVERLAPPED at = {};
        UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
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

std::string directoryOf(const std::string& path)
{
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool exists(const File::Path& path)
{
    struct stat info;
    return ::stat(path.str().c_str(), &info) == 0;
}

bool readAll(const File::Path& path, std::string& bytes)
{
    Descriptor file(::open(path.str().c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT) {
            return false;
        }
        fail("cannot open", path, lastError());
    }
    bytes.clear();
    char buffer[65536];
    while (true) {
        ssize_t const got = ::read(file.fd, buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot read", path, lastError());
        }
        if (got == 0) {
            return true;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

void replace(const File::Path& path, const File::Path& temporary, const std::string& bytes)
{
    std::string const target = path.str();
    std::string const scratch = temporary.str();
    {
        Descriptor file(::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (file.fd < 0) {
            fail("cannot create", temporary, lastError());
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t const written = ::write(file.fd, bytes.data() + done, bytes.size() - done);
            if (written < 0) {
                if (errno == EINTR) {
                    continue;
                }
                std::string const reason = lastError();
                ::unlink(scratch.c_str());
                fail("cannot write", temporary, reason);
            }
            done += static_cast<std::size_t>(written);
        }
        if (::fsync(file.fd) != 0) {
            std::string const reason = lastError();
            ::unlink(scratch.c_str());
            fail("cannot flush", temporary, reason);
        }
    }
    if (::rename(scratch.c_str(), target.c_str()) != 0) {
        std::string const reason = lastError();
        ::unlink(scratch.c_str());
        fail("cannot replace", path, reason);
    }
    // The new directory entry is durable once the directory is.
    Descriptor directory(::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.fd >= 0) {
        ::fsync(directory.fd);
    }
}

ProcessLock::ProcessLock(const File::Path& lockFile) : path_(lockFile)
{
}

ProcessLock::~ProcessLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void ProcessLock::lock()
{
    int const fd = ::open(path_.str().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail("cannot open lock file", path_, lastError());
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            std::string const reason = lastError();
            ::close(fd);
            fail("cannot lock", path_, reason);
        }
    }
    fd_ = fd;
}

void ProcessLock::unlock()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

#endif

} // namespace fs
} // namespace RQ
