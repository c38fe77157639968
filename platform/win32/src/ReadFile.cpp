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

const char notRegular[] = "not a regular file";
const char linkToNothing[] = "a link to nothing";
const char linkLoop[] = "too many levels of links";

// One open file of the platform: opened, checked to be a regular file, read in pieces, closed.
class OpenFile {
public:
    // Missing, CannotOpen or Refused (with the reason) when the file cannot be read; Read with its
    // size.
    ReadResult open(const std::string& path, Links links, std::uint64_t& size, std::string& reason);
    // The number of bytes read into buffer (0 at the end), or -1 with the reason.
    long read(char* buffer, std::size_t wanted, std::string& reason);
    ~OpenFile();

private:
#if defined(_WIN32)
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
};

#if defined(_WIN32)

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

ReadResult OpenFile::open(const std::string& path, Links links, std::uint64_t& size, std::string& reason)
{
    // Refused: a reparse point (a link) at the name is opened itself and then refused as not
    // regular. Followed: the system follows links to the object at their end.
    DWORD const reparse = links == Links::Refused ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    handle_ = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | reparse, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        DWORD const error = GetLastError();
        // The attributes of the name itself, a link included (not followed).
        DWORD const attributes = GetFileAttributesW(wide(path).c_str());
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            if (links == Links::Followed && attributes != INVALID_FILE_ATTRIBUTES &&
                (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                reason = linkToNothing;
                return ReadResult::CannotOpen;
            }
            return ReadResult::Missing;
        }
        // A folder cannot be opened as a file at all: it is refused as not regular.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            reason = notRegular;
            return ReadResult::Refused;
        }
        reason = error == ERROR_CANT_RESOLVE_FILENAME ? std::string(linkLoop) : systemError(error);
        return ReadResult::CannotOpen;
    }
    // A followed link ends at the object itself; what is still a reparse point there (a file the
    // system keeps elsewhere) reads as the file.
    DWORD const notFile = FILE_ATTRIBUTE_DIRECTORY | (links == Links::Refused ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle_) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle_, &info) ||
        (info.dwFileAttributes & notFile) != 0) {
        reason = notRegular;
        return ReadResult::Refused;
    }
    size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return ReadResult::Read;
}

long OpenFile::read(char* buffer, std::size_t wanted, std::string& reason)
{
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(wanted), &got, nullptr)) {
        reason = systemError(GetLastError());
        return -1;
    }
    return static_cast<long>(got);
}

OpenFile::~OpenFile()
{
    if (handle_ != INVALID_HANDLE_VALUE) {
        CloseHandle(handle_);
    }
}

#else

ReadResult OpenFile::open(const std::string& path, Links links, std::uint64_t& size, std::string& reason)
{
    // O_NONBLOCK: opening a FIFO or a device does not wait; O_NOFOLLOW: a link is not followed.
    const int noFollow = links == Links::Refused ? O_NOFOLLOW : 0;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | noFollow | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        struct stat name;
        if (error == ENOENT) {
            if (links == Links::Followed && ::lstat(path.c_str(), &name) == 0 && S_ISLNK(name.st_mode)) {
                reason = linkToNothing;
                return ReadResult::CannotOpen;
            }
            return ReadResult::Missing;
        }
        if (error == ELOOP) {
            reason = links == Links::Refused ? notRegular : linkLoop;
            return links == Links::Refused ? ReadResult::Refused : ReadResult::CannotOpen;
        }
        reason = std::strerror(error);
        return ReadResult::CannotOpen;
    }
    struct stat info;
    if (::fstat(fd_, &info) != 0) {
        reason = std::strerror(errno);
        return ReadResult::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = notRegular;
        return ReadResult::Refused;
    }
    // A regular file: reads may wait for the disk as usual.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        reason = std::strerror(errno);
        return ReadResult::Refused;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return ReadResult::Read;
}

long OpenFile::read(char* buffer, std::size_t wanted, std::string& reason)
{
    while (true) {
        const ssize_t got = ::read(fd_, buffer, wanted);
        if (got >= 0) {
            return static_cast<long>(got);
        }
        if (errno != EINTR) {
            reason = std::strerror(errno);
            return -1;
        }
    }
}

OpenFile::~OpenFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

#endif

// Reads at most `limit` bytes (whole: the file must end within them) and gives the file's size.
ReadResult readStart(const std::string& path, Links links, std::size_t limit, bool whole, std::string& bytes,
                     std::uint64_t& size, std::string& reason)
{
    bytes.clear();
    OpenFile file;
    const ReadResult opened = file.open(path, links, size, reason);
    if (opened != ReadResult::Read) {
        return opened;
    }
    std::string const tooLarge = "larger than " + std::to_string(limit) + " bytes";
    if (whole && size > limit) {
        reason = tooLarge;
        return ReadResult::Refused;
    }
    // One byte past the bound is looked for, so that a file that grows while read is still cut.
    std::size_t const wanted = whole ? limit + 1 : limit;
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size, wanted)));
    char buffer[65536];
    while (bytes.size() < wanted) {
        const long got = file.read(buffer, std::min<std::size_t>(sizeof buffer, wanted - bytes.size()), reason);
        if (got < 0) {
            return ReadResult::Refused;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (whole && bytes.size() > limit) {
        bytes.clear();
        reason = tooLarge;
        return ReadResult::Refused;
    }
    return ReadResult::Read;
}

} // namespace

ReadResult readRegularFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& reason,
                           Links links)
{
    std::uint64_t size = 0;
    return readStart(path, links, limit, true, bytes, size, reason);
}

ReadResult readRegularFileStart(const std::string& path, std::size_t limit, std::string& bytes, std::uint64_t& size,
                                std::string& reason)
{
    return readStart(path, Links::Refused, limit, false, bytes, size, reason);
}

} // namespace qv
