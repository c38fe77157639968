#include "LocalAuthentication.h"

#include <cstdlib>

#if defined(_WIN32)
#include <qv/win32_security.h>

#include <vector>
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>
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

// A byte that may not go into a request header: C0 controls and DEL.
bool isControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

#if defined(_WIN32)

// Rights that change an object or what it holds, other than adding new entries to a folder.
constexpr DWORD changeRights = GENERIC_WRITE | GENERIC_ALL | DELETE | WRITE_DAC | WRITE_OWNER | FILE_WRITE_EA |
                               FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD;
// Adding a file or a subfolder to a folder; on a file, writing and appending.
constexpr DWORD addRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;

std::wstring wide(const std::string& utf8)
{
    if (utf8.empty()) {
        return std::wstring();
    }
    const int n =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    }
    return out;
}

// The accounts that may own, or alone change, a challenge file and the folders above it: the
// administrators, the system, the installer service, the calling user, and the owner itself
// (CREATOR OWNER, OWNER RIGHTS), whose account is checked on its own.
class TrustedAccounts {
public:
    TrustedAccounts()
    {
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            DWORD size = 0;
            GetTokenInformation(token, TokenUser, nullptr, 0, &size);
            user_.resize(size);
            if (size == 0 || !GetTokenInformation(token, TokenUser, user_.data(), size, &size)) {
                user_.clear();
            }
            CloseHandle(token);
        }
        for (const wchar_t* text : {L"S-1-5-32-544", L"S-1-5-18", L"S-1-3-0", L"S-1-3-4",
                                    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"}) {
            PSID sid = nullptr;
            if (ConvertStringSidToSidW(text, &sid)) {
                known_.push_back(sid);
            }
        }
    }
    ~TrustedAccounts()
    {
        for (PSID sid : known_) {
            LocalFree(sid);
        }
    }
    TrustedAccounts(const TrustedAccounts&) = delete;
    TrustedAccounts& operator=(const TrustedAccounts&) = delete;

    bool valid() const { return !user_.empty(); }

    bool trusted(PSID sid) const
    {
        if (sid == nullptr || !IsValidSid(sid)) {
            return false;
        }
        if (valid() && EqualSid(sid, reinterpret_cast<const TOKEN_USER*>(user_.data())->User.Sid)) {
            return true;
        }
        for (PSID known : known_) {
            if (EqualSid(sid, known)) {
                return true;
            }
        }
        return false;
    }

private:
    std::vector<unsigned char> user_;
    std::vector<PSID> known_;
};

enum class Kind { Folder, File };

// The owner is a trusted account and the access list lets no other account change the object
// (for a folder: other than by adding new entries, which cannot replace those there).
bool accessTrusted(PSID owner, const ACL* dacl, Kind kind, const TrustedAccounts& accounts)
{
    // No access list at all grants everything to everyone.
    if (!accounts.trusted(owner) || dacl == nullptr) {
        return false;
    }
    DWORD const refused = changeRights | (kind == Kind::File ? addRights : 0);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(const_cast<ACL*>(dacl), i, &entry)) {
            return false;
        }
        const ACE_HEADER* const header = static_cast<const ACE_HEADER*>(entry);
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 || header->AceType == ACCESS_DENIED_ACE_TYPE) {
            continue;
        }
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            return false; // a grant of a form not read here
        }
        const ACCESS_ALLOWED_ACE* const allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID const sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & refused) != 0 && !accounts.trusted(sid)) {
            return false;
        }
    }
    return true;
}

bool securityTrusted(HANDLE object, Kind kind, const TrustedAccounts& accounts)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool ok = accessTrusted(owner, dacl, kind, accounts);
    LocalFree(descriptor);
    return ok;
}

// An object opened for its attributes and access list; links (reparse points) are not followed
// unless follow is set.
HANDLE openForSecurity(const std::wstring& path, bool follow)
{
    return CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

// The length of the root of a full path: "C:\" or "\\server\share\"; 0 for other forms.
std::size_t rootLength(const std::wstring& path)
{
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') {
        return 3;
    }
    if (path.compare(0, 2, L"\\\\") == 0 && path.compare(0, 4, L"\\\\?\\") != 0 &&
        path.compare(0, 4, L"\\\\.\\") != 0) {
        std::size_t const server = path.find(L'\\', 2);
        std::size_t const share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? 0 : share + 1;
    }
    return 0;
}

// Every step of a full folder path, from its root down: a folder (a link in the path is checked
// as an object of its own, and not followed), that only trusted accounts could have made or
// changed.
bool pathTrusted(const std::wstring& full, const TrustedAccounts& accounts)
{
    std::size_t const root = rootLength(full);
    if (root == 0) {
        return false;
    }
    std::size_t end = root;
    while (true) {
        HANDLE const step = openForSecurity(full.substr(0, end), false);
        if (step == INVALID_HANDLE_VALUE) {
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info;
        const bool known = GetFileInformationByHandle(step, &info) != 0;
        const bool link = known && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A link (a junction or a symbolic link) is checked as an object that nobody else may
        // change at all, not even by adding to it.
        const bool ok = known && ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || link) &&
                        securityTrusted(step, link ? Kind::File : Kind::Folder, accounts);
        CloseHandle(step);
        if (!ok) {
            return false;
        }
        while (end < full.size() && full[end] == L'\\') {
            ++end;
        }
        if (end >= full.size()) {
            return true;
        }
        std::size_t const next = full.find(L'\\', end);
        end = next == std::wstring::npos ? full.size() : next;
    }
}

// The folder as given and as the system resolves it: each path trusted at every step.
bool folderTrusted(const std::string& folder, const TrustedAccounts& accounts, std::wstring& full)
{
    std::wstring const given = wide(folder);
    if (given.empty()) {
        return false;
    }
    DWORD const size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    full.assign(size, L'\0');
    if (size == 0 || GetFullPathNameW(given.c_str(), size, &full[0], nullptr) == 0) {
        return false;
    }
    full.resize(full.find(L'\0'));
    while (full.size() > rootLength(full) && full.back() == L'\\') {
        full.pop_back();
    }
    if (!pathTrusted(full, accounts)) {
        return false;
    }
    HANDLE const resolvedFolder = openForSecurity(full, true);
    if (resolvedFolder == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::wstring resolved(32768, L'\0');
    DWORD const length = GetFinalPathNameByHandleW(resolvedFolder, &resolved[0], static_cast<DWORD>(resolved.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(resolvedFolder);
    if (length == 0 || length >= resolved.size()) {
        return false;
    }
    resolved.resize(length);
    if (resolved.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        resolved = L"\\" + resolved.substr(7);
    } else if (resolved.compare(0, 4, L"\\\\?\\") == 0) {
        resolved = resolved.substr(4);
    }
    return pathTrusted(resolved, accounts);
}

// At most maxChallengeBytes + 1 bytes of the file name in folder; false when the folder or the
// file is not one that only trusted accounts could have made or changed.
bool readBounded(const std::string& folder, const std::string& name, std::string& bytes)
{
    // "file:stream" would name a stream of another file than the one checked.
    if (name.find(':') != std::string::npos) {
        return false;
    }
    const TrustedAccounts accounts;
    std::wstring full;
    if (!accounts.valid() || !folderTrusted(folder, accounts, full)) {
        return false;
    }
    HANDLE const file = CreateFileW((full + L"\\" + wide(name)).c_str(), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
              (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
              info.nNumberOfLinks == 1 && securityTrusted(file, Kind::File, accounts);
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
}

#else

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over; it is no longer closed here.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// Folders on the way are opened only to be looked at and passed through: as by a path, that
// needs the right to pass them, not to list them (a home folder of mode 0711).
#if defined(O_PATH)
constexpr int folderAccess = O_PATH;
#else
constexpr int folderAccess = O_RDONLY;
#endif

// Made by root or by the calling user.
bool ownerTrusted(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

// A folder that only root or the calling user could have changed: theirs, and writable by
// nobody else, unless sticky (others may then add entries but not replace those there).
bool folderTrusted(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && ownerTrusted(info.st_uid) &&
           ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0);
}

// The names of a path's steps, empty ones and "." left out.
void appendSteps(const std::string& path, std::deque<std::string>& steps, std::deque<std::string>::iterator at)
{
    std::vector<std::string> names;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string const name = path.substr(start, end - start);
        if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    steps.insert(at, names.begin(), names.end());
}

// Opens the folder at an absolute path step by step from "/", never following a link by name:
// every folder passed must be trusted (folderTrusted), and every link on the way must be owned
// by root or the calling user; its text is then walked in turn, from "/" or from the folder that
// holds it. So both the path as given and the path it resolves to are checked at every step.
int openTrustedFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/') {
        return -1;
    }
    Descriptor folder(::open("/", folderAccess | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || !folderTrusted(folder.get())) {
        return -1;
    }
    std::deque<std::string> steps;
    appendSteps(path, steps, steps.end());
    int links = 0;
    while (!steps.empty()) {
        std::string const name = steps.front();
        steps.pop_front();
        struct stat info {};
        if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return -1;
        }
        if (S_ISLNK(info.st_mode)) {
            // As the system allows at most 40 links in one lookup.
            if (!ownerTrusted(info.st_uid) || ++links > 40) {
                return -1;
            }
            std::vector<char> text(PATH_MAX + 1);
            const ssize_t length = ::readlinkat(folder.get(), name.c_str(), text.data(), text.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) {
                return -1;
            }
            std::string const target(text.data(), static_cast<std::size_t>(length));
            if (target[0] == '/') {
                folder.reset(::open("/", folderAccess | O_DIRECTORY | O_CLOEXEC));
                if (folder.get() < 0 || !folderTrusted(folder.get())) {
                    return -1;
                }
            }
            appendSteps(target, steps, steps.begin());
            continue;
        }
        folder.reset(::openat(folder.get(), name.c_str(), folderAccess | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.get() < 0 || !folderTrusted(folder.get())) {
            return -1;
        }
    }
    return folder.release();
}

// At most maxChallengeBytes + 1 bytes of the file name in folder; false when the folder is not
// trusted, or the file is not a regular file of one link that the calling user owns and that
// nobody else may read or write (as the CIM server makes a challenge file).
bool readBounded(const std::string& folder, const std::string& name, std::string& bytes)
{
    const Descriptor dir(openTrustedFolder(folder));
    if (dir.get() < 0) {
        return false;
    }
    const Descriptor file(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
              info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    char buffer[maxChallengeBytes + 1];
    while (ok && bytes.size() <= maxChallengeBytes) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer - bytes.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return ok;
}

#endif

} // namespace

#if defined(_WIN32)
bool accessTrusted(void* owner, const void* dacl, bool folder)
{
    const TrustedAccounts accounts;
    return accounts.valid() &&
           accessTrusted(owner, static_cast<const ACL*>(dacl), folder ? Kind::Folder : Kind::File, accounts);
}
#endif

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
    for (char c : path) {
        if (isControl(c)) {
            return false;
        }
    }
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
        if (isControl(c) || c == '"') {
            return false;
        }
        text += c;
    }
    return true;
}

} // namespace localauth
} // namespace Pegasus
