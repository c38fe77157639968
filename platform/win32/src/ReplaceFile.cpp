#include <qv/replacefile.h>
#include <qv/testing/ReplaceFile.h>

#if defined(_WIN32)
#include <qv/win32.h>

#include <aclapi.h>
#else
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace qv {

namespace {

std::mutex hookMutex;
std::unique_ptr<testing::ReplacementHook> installedHook;

testing::ReplacementHook currentHook()
{
    std::lock_guard<std::mutex> guard(hookMutex);
    return installedHook ? *installedHook : testing::ReplacementHook();
}

// Six letters or digits that other writers, in this process or another, are not likely to pick;
// a name that is taken all the same is refused by the exclusive create and another is tried.
template <class Char>
std::basic_string<Char> temporarySuffix(unsigned long long processPart)
{
    static constexpr char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::atomic<unsigned long long> counter{0};
    unsigned long long x =
        processPart ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    // splitmix64: every bit of the input reaches every letter.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    std::basic_string<Char> suffix = {'.', '~', 'n', 'e', 'w', '.'};
    for (int i = 0; i < 6; ++i) {
        suffix += static_cast<Char>(letters[x % 62]);
        x /= 62;
    }
    return suffix;
}

// The folder part (ending in its separator, empty for none) and the name of a path.
std::pair<FilePath, FilePath> split(const FilePath& path)
{
#if defined(_WIN32)
    std::size_t const cut = path.find_last_of(L"\\/");
#else
    std::size_t const cut = path.find_last_of('/');
#endif
    if (cut == FilePath::npos) {
        return {FilePath(), path};
    }
    return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

const int kNameAttempts = 100;

// Tells the test hook of a durable step just before the system is asked for it.
void tell(const testing::ReplacementHook& hook, testing::DurableStep step, const FilePath& path)
{
    if (hook.durable) {
        hook.durable(step, path);
    }
}

// The folder of a path, as the system opens it: "." for a bare name.
FilePath folderOf(const FilePath& path)
{
    FilePath const folder = split(path).first;
    return folder.empty() ? FilePath(1, '.') : folder;
}

} // namespace

namespace testing {

void setReplacementHook(const ReplacementHook& hook)
{
    std::lock_guard<std::mutex> guard(hookMutex);
    installedHook = std::make_unique<ReplacementHook>(hook);
}

void clearReplacementHook()
{
    std::lock_guard<std::mutex> guard(hookMutex);
    installedHook.reset();
}

} // namespace testing

FileReplacement::~FileReplacement()
{
    abandon();
}

bool replaceFileContents(const FilePath& target, const std::string& bytes, OwnerRule rule, bool removeLeftovers,
                         unsigned newFileMode, std::string& reason)
{
    FileReplacement replacement;
    return replacement.create(target, rule, removeLeftovers, newFileMode, reason) &&
           replacement.write(bytes.data(), bytes.size(), reason) && replacement.commit(reason);
}

#if defined(_WIN32)

namespace {

std::string systemError(DWORD error)
{
    return "system error " + std::to_string(static_cast<unsigned long>(error));
}

void removeLeftoversOf(const FilePath& target)
{
    const auto parts = split(target);
    WIN32_FIND_DATAW found;
    HANDLE const search = FindFirstFileW((target + L".~new.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (isTemporaryOf(std::wstring(found.cFileName), parts.second)) {
            // A link is removed itself; what it points to is not touched.
            DeleteFileW((parts.first + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

bool giveRightsOf(const FilePath& model, const FilePath& made, void*, OwnerRule, std::string& reason)
{
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD rc =
        GetNamedSecurityInfoW(model.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, &group, &dacl, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) {
        reason = "cannot read the access list of the file: " + systemError(rc);
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // The access list, and whether it takes entries from the folder, as the old file has them.
    SECURITY_INFORMATION const which =
        DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                        : UNPROTECTED_DACL_SECURITY_INFORMATION);
    rc =
        SetNamedSecurityInfoW(const_cast<LPWSTR>(made.c_str()), SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr);
    if (rc != ERROR_SUCCESS) {
        LocalFree(descriptor);
        reason = "cannot give the new file the access list of the old one: " + systemError(rc);
        return false;
    }
    // Only a process with the privilege to restore files may name another owner: where it may
    // not, the new file stays the writer's.
    SetNamedSecurityInfoW(const_cast<LPWSTR>(made.c_str()), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, owner, group, nullptr, nullptr);
    LocalFree(descriptor);
    return true;
}

namespace {

// Whether a regular file is at the target's name to take the rights of; a folder is refused.
bool examineTarget(const FilePath& target, bool& exists, unsigned&, std::string& reason)
{
    DWORD const attributes = GetFileAttributesW(target.c_str());
    exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
        reason = "cannot look at the file: " + systemError(GetLastError());
        return false;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "not a regular file";
        return false;
    }
    // A link in the file's place is replaced itself; its rights are no file's rights.
    exists = exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    return true;
}

const DWORD kDiskFull = ERROR_DISK_FULL;
const DWORD kWriteFault = ERROR_WRITE_FAULT;

unsigned long long processPart()
{
    return static_cast<unsigned long long>(GetCurrentProcessId()) << 32;
}

} // namespace

bool FileReplacement::makeTemporary(unsigned, bool& taken, std::string& reason)
{
    // CREATE_NEW: a name that is taken, by a link too, is refused rather than followed.
    HANDLE const h =
        CreateFileW(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD const error = GetLastError();
        taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        reason = systemError(error);
        return false;
    }
    handle_ = h;
    return true;
}

void* FileReplacement::nativeHandle() const
{
    return handle_;
}

namespace {

// Writes some of the bytes: how many, or -1 with the reason.
long writeSome(void* handle, const char* data, std::size_t size, std::string& reason)
{
    DWORD put = 0;
    if (handle == nullptr ||
        !WriteFile(static_cast<HANDLE>(handle), data, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20)), &put,
                   nullptr) ||
        put == 0) {
        reason = systemError(handle == nullptr ? ERROR_INVALID_HANDLE : GetLastError());
        return -1;
    }
    return static_cast<long>(put);
}

// The new file's bytes on disk before it takes the target's name.
bool flushNewFile(HANDLE h, const FilePath& path, const testing::ReplacementHook& hook)
{
    tell(hook, testing::DurableStep::FlushNewFile, path);
    return FlushFileBuffers(h) != 0;
}

// The new file moved over the target in one step and written through: the move returns once the
// new name is on disk, as a flush of the folder would make it.
bool moveOver(const FilePath& from, const FilePath& to, const testing::ReplacementHook& hook)
{
    DWORD const flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    tell(hook, testing::DurableStep::Rename, from);
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        tell(hook, testing::DurableStep::FlushFolder, folderOf(to));
    }
    return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

} // namespace

bool FileReplacement::commit(std::string& reason)
{
    HANDLE const h = static_cast<HANDLE>(handle_);
    error_ = 0;
    if (h == nullptr) {
        reason = "no new file";
        return false;
    }
    testing::ReplacementHook const hook = currentHook();
    if (!flushNewFile(h, temporary_, hook)) {
        error_ = GetLastError();
        reason = "cannot flush the new file: " + systemError(error_);
        abandon();
        return false;
    }
    handle_ = nullptr;
    if (!CloseHandle(h)) {
        error_ = GetLastError();
        reason = "cannot close the new file: " + systemError(error_);
        abandon();
        return false;
    }
    if (!moveOver(temporary_, target_, hook)) {
        error_ = GetLastError();
        reason = "cannot put the new file in place: " + systemError(error_);
        abandon();
        return false;
    }
    temporary_.clear();
    return true;
}

void FileReplacement::abandon()
{
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
    if (!temporary_.empty()) {
        DeleteFileW(temporary_.c_str());
        temporary_.clear();
    }
}

#else

namespace {

std::string systemError(int error)
{
    return std::strerror(error);
}

void removeLeftoversOf(const FilePath& target)
{
    const auto parts = split(target);
    DIR* const folder = ::opendir(parts.first.empty() ? "." : parts.first.c_str());
    if (folder == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (isTemporaryOf(std::string(entry->d_name), parts.second)) {
            // unlinkat removes a link itself; what it points to is not touched.
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

int descriptorOf(void* handle)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
}

void* handleOf(int fd)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(fd));
}

} // namespace

bool giveRightsOf(const FilePath& model, const FilePath&, void* handle, OwnerRule rule, std::string& reason)
{
    const int fd = descriptorOf(handle);
    struct stat info;
    if (::lstat(model.c_str(), &info) != 0) {
        reason = "cannot read the owner and mode of the file: " + systemError(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    // What the new file was made with: the writer's owner, and the writer's group or the folder's
    // (a set-group-ID folder gives its own group to the files made in it).
    struct stat made;
    if (::fstat(fd, &made) != 0) {
        reason = "cannot read the owner of the new file: " + systemError(errno);
        return false;
    }
    // The owner first: a change of owner clears the set-user and set-group bits of the mode.
    if ((info.st_uid != made.st_uid || info.st_gid != made.st_gid) && ::fchown(fd, info.st_uid, info.st_gid) != 0) {
        const int error = errno;
        if (rule == OwnerRule::Required) {
            reason = "cannot give the new file the owner and group of the old one: " + systemError(error);
            return false;
        }
        // Only a privileged process may give a file away; the group stays where the writer
        // belongs to it.
        static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), info.st_gid));
    }
    if (::fchmod(fd, info.st_mode & 07777) != 0) {
        reason = "cannot give the new file the mode of the old one: " + systemError(errno);
        return false;
    }
    return true;
}

namespace {

// Whether a regular file is at the target's name to take the rights of, and its permission bits;
// a folder is refused.
bool examineTarget(const FilePath& target, bool& exists, unsigned& mode, std::string& reason)
{
    struct stat info;
    exists = ::lstat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        reason = "cannot look at the file: " + systemError(errno);
        return false;
    }
    if (exists && S_ISDIR(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    // A link, a FIFO or a device in the file's place is replaced itself (never opened or
    // followed); its rights are no file's rights.
    exists = exists && S_ISREG(info.st_mode);
    if (exists) {
        mode = static_cast<unsigned>(info.st_mode);
    }
    return true;
}

const int kDiskFull = ENOSPC;
const int kWriteFault = EIO;

unsigned long long processPart()
{
    return static_cast<unsigned long long>(::getpid()) << 32;
}

} // namespace

bool FileReplacement::makeTemporary(unsigned mode, bool& taken, std::string& reason)
{
    // O_EXCL: a name that is taken, by a link too, is refused rather than followed. The file is
    // made with the old file's permission bits (never wider; the umask may narrow them until the
    // owner and mode are set, before any byte).
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                 static_cast<mode_t>(mode & 0777));
    if (fd_ < 0) {
        taken = errno == EEXIST;
        reason = systemError(errno);
        return false;
    }
    return true;
}

void* FileReplacement::nativeHandle() const
{
    return handleOf(fd_);
}

namespace {

// Writes some of the bytes: how many, or -1 with the reason.
long writeSome(void* handle, const char* data, std::size_t size, std::string& reason)
{
    const int fd = descriptorOf(handle);
    while (true) {
        const ssize_t put = fd < 0 ? -1 : ::write(fd, data, std::min<std::size_t>(size, 1u << 30));
        if (put >= 0) {
            return static_cast<long>(put);
        }
        if (fd >= 0 && errno == EINTR) {
            continue;
        }
        reason = systemError(fd < 0 ? EBADF : errno);
        return -1;
    }
}

// The new file's bytes on disk before it takes the target's name.
bool flushNewFile(int fd, const FilePath& path, const testing::ReplacementHook& hook)
{
    tell(hook, testing::DurableStep::FlushNewFile, path);
    return ::fsync(fd) == 0;
}

// The new file renamed over the target in one step.
bool renameOver(const FilePath& from, const FilePath& to, const testing::ReplacementHook& hook)
{
    tell(hook, testing::DurableStep::Rename, from);
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// The new name is durable once the folder is.
void flushFolderOf(const FilePath& path, const testing::ReplacementHook& hook)
{
    FilePath const folder = folderOf(path);
    tell(hook, testing::DurableStep::FlushFolder, folder);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace

bool FileReplacement::commit(std::string& reason)
{
    error_ = 0;
    if (fd_ < 0) {
        reason = "no new file";
        return false;
    }
    testing::ReplacementHook const hook = currentHook();
    if (!flushNewFile(fd_, temporary_, hook)) {
        error_ = static_cast<unsigned long>(errno);
        reason = "cannot flush the new file: " + systemError(errno);
        abandon();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = static_cast<unsigned long>(errno);
        reason = "cannot close the new file: " + systemError(errno);
        abandon();
        return false;
    }
    if (!renameOver(temporary_, target_, hook)) {
        error_ = static_cast<unsigned long>(errno);
        reason = "cannot put the new file in place: " + systemError(errno);
        abandon();
        return false;
    }
    temporary_.clear();
    flushFolderOf(target_, hook);
    return true;
}

void FileReplacement::abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

#endif

bool FileReplacement::create(const FilePath& target, OwnerRule rule, bool removeLeftovers, unsigned newFileMode,
                             std::string& reason)
{
    abandon();
    target_ = target;
    if (removeLeftovers) {
        removeLeftoversOf(target);
    }
    bool exists = false;
    unsigned mode = newFileMode;
    if (!examineTarget(target, exists, mode, reason)) {
        return false;
    }
    bool taken = true;
    for (int attempt = 0; attempt < kNameAttempts && taken; ++attempt) {
        temporary_ = target + temporarySuffix<FilePath::value_type>(processPart());
        taken = false;
        if (makeTemporary(mode, taken, reason)) {
            break;
        }
        if (!taken) {
            reason = "cannot make a new file beside it: " + reason;
            temporary_.clear();
            return false;
        }
    }
    if (taken) {
        reason = "cannot make a new file beside it: every name tried was taken";
        temporary_.clear();
        return false;
    }
    if (exists && !giveRightsOf(target, temporary_, nativeHandle(), rule, reason)) {
        abandon();
        return false;
    }
    testing::ReplacementHook const hook = currentHook();
    if (hook.created && !hook.created(temporary_)) {
        abandon();
        reason = "cannot make a new file beside it: " + systemError(kDiskFull);
        return false;
    }
    written_ = 0;
    failWritesAfter_ = hook.failWritesAfter;
    return true;
}

bool FileReplacement::write(const void* bytes, std::size_t size, std::string& reason)
{
    const char* const data = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < size) {
        if (written_ >= failWritesAfter_) {
            reason = "cannot write the new file: " + systemError(kWriteFault);
            return false;
        }
        const long put =
            writeSome(nativeHandle(), data + done, std::min(size - done, failWritesAfter_ - written_), reason);
        if (put < 0) {
            reason = "cannot write the new file: " + reason;
            return false;
        }
        done += static_cast<std::size_t>(put);
        written_ += static_cast<std::size_t>(put);
    }
    return true;
}

} // namespace qv
