#include <rqcommon/File.h>
#include <rqcommon/Strings.h>

#include "FileSystem.h"

#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace RQ {

namespace {

// One lock per file in this process: the threads' mutex and the process-wide file lock, taken
// when the first of a thread's locks is taken and released with its last. It is found by the
// file's identity, so that every spelling of the path (`/d/x.dat`, `/d/./x.dat`) shares it.
struct PathLock {
    explicit PathLock(const File::Path& path) : process(path.withSuffix(L".lock"), path) {}
    std::recursive_mutex mutex;
    unsigned long depth = 0;
    fs::ProcessLock process;
};

// Shared by the File objects on one path; gone with the last of them.
std::shared_ptr<PathLock> pathLock(const File::Path& path)
{
    static std::mutex registryMutex;
    static std::map<std::string, std::weak_ptr<PathLock>> registry;
    std::lock_guard<std::mutex> guard(registryMutex);
    for (auto it = registry.begin(); it != registry.end();) {
        it = it->second.expired() ? registry.erase(it) : std::next(it);
    }
    std::weak_ptr<PathLock>& entry = registry[fs::identity(path)];
    std::shared_ptr<PathLock> lock = entry.lock();
    if (!lock) {
        lock = std::make_shared<PathLock>(path);
        entry = lock;
    }
    return lock;
}

} // namespace

FileError::FileError(const std::string& message) : std::runtime_error(message) {}

FileError::~FileError() = default;

// Path -------------------------------------------------------------------------------------------

File::Path::Path() = default;
File::Path::Path(const std::wstring& path) : path_(path) {}
File::Path::Path(const Path& other) = default;
File::Path& File::Path::operator=(const Path& other) = default;
File::Path::~Path() = default;

std::string File::Path::str() const
{
    return make_string(path_);
}

File::Path File::Path::withSuffix(const std::wstring& suffix) const
{
    return Path(path_ + suffix);
}

// File -------------------------------------------------------------------------------------------

struct File::State {
    explicit State(const Path& p) : path(p) {}
    Path path;
    unsigned long mode = 0;
    bool open = false;
    // Found again with each first lock of this object, since the file's identity can change (its
    // directory made after this object).
    std::shared_ptr<PathLock> shared;
    unsigned long depth = 0;
};

File::File(const Path& path) : state_(std::make_unique<State>(path)) {}

File::~File()
{
    while (state_->depth > 0) {
        unlock();
    }
}

bool File::open(unsigned long mode)
{
    fs::checkName(state_->path);
    if (!fs::exists(state_->path)) {
        if ((mode & Create) == 0 || (mode & Write) == 0) {
            return false;
        }
        FileLock guard(*this);
        if (!fs::exists(state_->path)) {
            fs::replace(state_->path, std::string());
        }
    }
    state_->mode = mode;
    state_->open = true;
    return true;
}

bool File::close()
{
    const bool wasOpen = state_->open;
    state_->open = false;
    return wasOpen;
}

bool File::synchronize()
{
    return state_->open;
}

unsigned long File::getMode() const
{
    return state_->mode;
}

void File::setMode(unsigned long mode)
{
    state_->mode = mode;
}

bool File::isOpen() const
{
    return state_->open;
}

const File::Path& File::getPath() const
{
    return state_->path;
}

bool File::readContents(std::string& bytes)
{
    fs::checkName(state_->path);
    FileLock guard(*this);
    return fs::readAll(state_->path, bytes);
}

void File::replaceContents(const std::string& bytes)
{
    fs::checkName(state_->path);
    FileLock guard(*this);
    fs::replace(state_->path, bytes);
}

bool File::lock()
{
    return takeLock(true);
}

bool File::tryLock()
{
    return takeLock(false);
}

bool File::takeLock(bool wait)
{
    if (state_->depth == 0) {
        state_->shared = pathLock(state_->path);
    }
    PathLock& shared = *state_->shared;
    if (!wait) {
        if (!shared.mutex.try_lock()) {
            return false;
        }
    } else {
        shared.mutex.lock();
    }
    // Readers share the other processes' lock; a writer (or a file not yet open) holds it alone.
    const bool exclusive = !state_->open || (state_->mode & Write) != 0;
    if (shared.depth == 0 || exclusive) {
        bool taken = false;
        try {
            taken = shared.process.lock(exclusive, wait);
        } catch (...) {
            shared.mutex.unlock();
            throw;
        }
        if (!taken) {
            shared.mutex.unlock();
            return false;
        }
    }
    ++shared.depth;
    if (state_->depth++ == 0) {
        try {
            onLocked();
        } catch (...) {
            unlock();
            throw;
        }
    }
    return true;
}

bool File::unlock()
{
    if (state_->depth == 0) {
        return false;
    }
    PathLock& shared = *state_->shared;
    --state_->depth;
    if (--shared.depth == 0) {
        shared.process.unlock();
    }
    shared.mutex.unlock();
    return true;
}

unsigned long File::lockDepth() const
{
    return state_->depth;
}

void File::onLocked() {}

bool readRegularFile(const File::Path& path, std::size_t limit, std::string& bytes)
{
    return fs::readRegular(path, limit, bytes);
}

FileLock::FileLock(File& file) : file_(file)
{
    file_.lock();
}

FileLock::~FileLock()
{
    file_.unlock();
}

} // namespace RQ
