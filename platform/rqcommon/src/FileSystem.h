// The platform's file operations behind RQ::File and RQ::DataFile.
#ifndef RQCOMMON_SRC_FILESYSTEM_H
#define RQCOMMON_SRC_FILESYSTEM_H

#include <rqcommon/File.h>

#include <string>

namespace RQ {
namespace fs {

bool exists(const File::Path& path);

// The whole file; false when it does not exist. Throws FileError.
bool readAll(const File::Path& path, std::string& bytes);

// Writes the bytes to `temporary`, makes them durable and renames the temporary file over
// `path` in one step. Throws FileError (the file at `path` is then unchanged).
void replace(const File::Path& path, const File::Path& temporary, const std::string& bytes);

// An exclusive lock on a lock file, held by this process (waits for other processes). The lock
// file is open only while the lock is held, so that nothing stays open between operations.
class ProcessLock {
public:
    explicit ProcessLock(const File::Path& lockFile);
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    void lock();
    void unlock();

private:
    File::Path path_;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace fs
} // namespace RQ

#endif
