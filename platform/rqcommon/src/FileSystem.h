// The platform's file operations behind RQ::File and RQ::DataFile.
#ifndef RQCOMMON_SRC_FILESYSTEM_H
#define RQCOMMON_SRC_FILESYSTEM_H

#include <rqcommon/File.h>

#include <cstddef>
#include <string>

namespace RQ {
namespace fs {

bool exists(const File::Path& path);

// The whole file; false when it does not exist. Throws FileError, also for what is not a regular
// file (a link, a FIFO, a device) and for a file larger than 256 MiB; nothing waits or follows a
// link.
bool readAll(const File::Path& path, std::string& bytes);

// Throws FileError for a record file whose name has the form of a temporary file, which the
// writers of other record files would remove.
void checkName(const File::Path& path);

// At most `limit` bytes from the start of a regular file, opened without waiting and without
// following a link at its name; false when nothing, something else than a regular file, or a file
// that fails part way is there. Throws FileError when the file cannot be opened.
bool readRegular(const File::Path& path, std::size_t limit, std::string& bytes);

// The same text for every spelling of one file's path (the identity of its directory and the
// file's name), so that the locks of this process find each other.
std::string identity(const File::Path& path);

// Writes the bytes to a temporary file beside `path`, makes them durable and renames the
// temporary file over `path` in one step (qv/replacefile.h). The temporary file gets a name of its
// own, is created exclusively (never through a link planted there) and takes the owner, group and
// rights of the file it replaces where the process may give them (owner-only for a new file),
// before any byte.
// Temporary files that a writer killed mid-write left behind are removed first; the caller holds
// the file's lock, so no other writer is at work. Throws FileError (the file at `path` is then
// unchanged).
void replace(const File::Path& path, const std::string& bytes);

// A lock on a lock file, held by this process (waits for other processes): shared for readers,
// exclusive for writers. The lock file is opened for reading only (a shared lock needs no more),
// without waiting and without following a link, and must be a regular file; when missing it is
// made with the record file's owner, group and rights where the process may give them (owner-only
// when there is no record file yet); it is open only while the lock is held, so that nothing stays
// open between operations. A reader whose lock file is missing and cannot be made (a read-only
// file system or directory) reads without it: the file is only ever replaced whole, by a rename.
class ProcessLock {
public:
    // The lock file of the record file `recordFile`.
    ProcessLock(const File::Path& lockFile, const File::Path& recordFile);
    ~ProcessLock();
    ProcessLock(const ProcessLock&) = delete;
    ProcessLock& operator=(const ProcessLock&) = delete;

    // Takes the lock, or makes a shared lock held by this process exclusive. Without `wait`, false
    // when another process holds it (a shared lock held here is then not made exclusive).
    bool lock(bool exclusive, bool wait);
    void unlock();

private:
    // Gives a lock file just made (open as `handle`) the record file's owner, group and rights
    // where the process may, before it is used.
    void giveRecordFileRights(void* handle) const;

    File::Path path_;
    File::Path recordFile_;
    bool held_ = false;
    bool exclusive_ = false;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace fs
} // namespace RQ

#endif
