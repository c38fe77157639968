#include <qv/readfile.h>

#if defined(_WIN32)
#include <qv/win32.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace qv {

namespace {

std::string tooLarge(std::size_t limit)
{
    return "larger than " + std::to_string(limit) + " bytes";
}

const char notRegular[] = "not a regular file";

} // namespace

#if defined(_WIN32)

namespace {

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty()) {
        return std::wstring();
    }
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    }
    return out;
}

std::string systemError(DWORD error)
{
    return "system error " + std::to_string(static_cast<unsigned long>(error));
}

// Reads at most `limit` bytes (whole: one more byte is looked for) and the size of the file.
ReadResult readStart(const std::string& path, std::size_t limit, bool whole, std::string& bytes, std::uint64_t& size,
                     std::string& reason)
{
    bytes.clear();
    // A reparse point (a link) at the name is opened itself and then refused as not regular.
    HANDLE const h =
        CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD const error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return ReadResult::Missing;
        }
        reason = systemError(error);
        return ReadResult::Refused;
    }
    struct Closer {
        HANDLE h;
        ~Closer() { CloseHandle(h); }
    } const closer{h};
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        reason = notRegular;
        return ReadResult::Refused;
    }
    size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (whole && size > limit) {
        reason = tooLarge(limit);
        return ReadResult::Refused;
    }
    std::size_t const wanted = whole ? limit + 1 : limit;
    char buffer[65536];
    while (bytes.size() < wanted) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, wanted - bytes.size()));
        DWORD got = 0;
        if (!ReadFile(h, buffer, chunk, &got, nullptr)) {
            reason = systemError(GetLastError());
            return ReadResult::Refused;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    if (whole && bytes.size() > limit) {
        bytes.clear();
        reason = tooLarge(limit);
        return ReadResult::Refused;
    }
    return ReadResult::Read;
}

} // namespace

#else

namespace {

ReadResult readStart(const std::string& path, std::size_t limit, bool whole, std::string& bytes, std::uint64_t& size,
                     std::string& reason)
{
    bytes.clear();
    // O_NONBLOCK: opening a FIFO or a device does not wait; O_NOFOLLOW: a link is not followed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        reason = errno == ELOOP ? notRegular : std::strerror(errno);
        return ReadResult::Refused;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer{fd};
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        return ReadResult::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = notRegular;
        return ReadResult::Refused;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    if (whole && size > limit) {
        reason = tooLarge(limit);
        return ReadResult::Refused;
    }
    // A file that grows while read is still cut at the bound.
    std::size_t const wanted = whole ? limit + 1 : limit;
    char buffer[65536];
    while (bytes.size() < wanted) {
        const ssize_t got = ::read(fd, buffer, std::min<std::size_t>(sizeof buffer, wanted - bytes.size()));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = std::strerror(errno);
            return ReadResult::Refused;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (whole && bytes.size() > limit) {
        bytes.clear();
        reason = tooLarge(limit);
        return ReadResult::Refused;
    }
    return ReadResult::Read;
}

} // namespace

#endif

ReadResult readRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason)
{
    std::uint64_t size = 0;
    return readStart(path, limit, true, bytes, size, reason);
}

ReadResult readRegularFileStart(const std::string& path, std::size_t limit, std::string& bytes, std::uint64_t& size,
                                std::string& reason)
{
    return readStart(path, limit, false, bytes, size, reason);
}

} // namespace qv
