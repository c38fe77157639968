#include "LocalAuthentication.h"

#include <cstdlib>

#if defined(_WIN32)
#include <qv/win32.h>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace Pegasus {
namespace localauth {

namespace {

#if defined(_WIN32)
const char* const defaultFolder = "/tmp";

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}
#else
const char* const defaultFolder = "/var/opt/tog-pegasus/cache/localauth";

bool isSeparator(char c)
{
    return c == '/';
}
#endif

// The folder's text as the server would write it before a file name: separators as '/', none
// at the end.
std::string folderKey(std::string text)
{
    for (char& c : text) {
        if (isSeparator(c)) {
            c = '/';
        }
    }
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// At most maxChallengeBytes + 1 bytes of the file name in folder; false when it is not a
// regular file or cannot be read.
bool readBounded(const std::string& folder, const std::string& name, std::string& bytes)
{
#if defined(_WIN32)
    std::string const path = folder + "\\" + name;
    HANDLE const file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
              (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    char buffer[maxChallengeBytes + 1];
    DWORD got = 0;
    while (ok && bytes.size() <= maxChallengeBytes) {
        ok = ReadFile(file, buffer, static_cast<DWORD>(sizeof buffer - bytes.size()), &got, nullptr) != 0;
        if (!ok || got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return ok;
#else
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return false;
    }
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ::close(dir);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[maxChallengeBytes + 1];
    while (ok && bytes.size() <= maxChallengeBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer - bytes.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ok;
#endif
}

} // namespace

std::string userName()
{
#if defined(_WIN32)
    wchar_t name[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(name, &size)) {
        return std::string();
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) {
        return std::string();
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name, -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
#else
    const long bound = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bound > 0 ? static_cast<std::size_t>(bound) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        return std::string();
    }
    return found->pw_name;
#endif
}

std::string folder()
{
    const char* const setting = std::getenv("QV_CIMSERVER_LOCALAUTH_DIR");
    return setting != nullptr && *setting != '\0' ? setting : defaultFolder;
}

bool readChallenge(const std::string& folder, const std::string& path, std::string& text)
{
    std::string::size_type last = path.size();
    while (last > 0 && !isSeparator(path[last - 1])) {
        --last;
    }
    if (last == 0) {
        return false;
    }
    std::string const name = path.substr(last);
    if (name.empty() || name == "." || name == ".." || folder.empty() ||
        folderKey(path.substr(0, last - 1)) != folderKey(folder)) {
        return false;
    }
    std::string bytes;
    if (!readBounded(folder, name, bytes) || bytes.size() > maxChallengeBytes) {
        return false;
    }
    text.clear();
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"') {
            return false;
        }
        text += c;
    }
    return true;
}

} // namespace localauth
} // namespace Pegasus
