// Files of the agent's common library: a file with an open mode and a lock that excludes other
// threads and other processes.
#ifndef RQCOMMON_FILE_H
#define RQCOMMON_FILE_H

#include <rqcommon/Api.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace RQ {

// A file that cannot be read, written, locked or understood.
class RQCOMMON_API FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& message);
    ~FileError() override;
};

class RQCOMMON_API File : public std::basic_fstream<char> {
public:
    class RQCOMMON_API Path {
    public:
        Path();
        explicit Path(const std::wstring& path);
        Path(const Path& other);
        Path& operator=(const Path& other);
        ~Path();

        const std::wstring& wstr() const { return path_; }
        // UTF-8, for messages and for the system calls of platforms with narrow file names.
        std::string str() const;
        // The path with a suffix appended to the file name.
        Path withSuffix(const std::wstring& suffix) const;

    private:
        std::wstring path_;
    };

    // Open modes; Create makes a missing file (with Write).
    static constexpr unsigned long Read = 1;
    static constexpr unsigned long Write = 2;
    static constexpr unsigned long Create = 4;
    static constexpr unsigned long ReadWrite = Read | Write;

    explicit File(const Path& path);
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // True when the file exists or was made (Create); false when it is missing.
    virtual bool open(unsigned long mode);
    virtual bool close();
    // Writes are durable when they return: nothing is left to flush.
    virtual bool synchronize();
    virtual unsigned long getMode() const;
    virtual void setMode(unsigned long mode);

    bool isOpen() const;
    const Path& getPath() const;

    // Waits until this thread holds the file alone, against other threads (any File object on
    // the same path) and other processes; a thread may lock again, and unlocks as often.
    bool lock();
    // Takes the lock as lock() does when no other thread or process holds it; false, without
    // waiting, when one does (or when this process's shared lock would have to become exclusive).
    bool tryLock();
    bool unlock();

    // The whole file at once, under the file's lock; false when it does not exist. Throws
    // FileError when it cannot be read.
    bool readContents(std::string& bytes);
    // Replaces the whole file in one step under the file's lock: a reader, or a writer killed
    // midway, finds the old contents or the new, never a mix. Throws FileError (the file is then
    // unchanged).
    void replaceContents(const std::string& bytes);
    // How often this object is locked by the calling thread's locks.
    unsigned long lockDepth() const;

protected:
    // Called when this object takes the lock (depth 0 to 1).
    virtual void onLocked();

private:
    bool takeLock(bool wait);

    struct State;
    std::unique_ptr<State> state_;
};

// At most `limit` bytes from the start of a regular file, without its lock. The file is opened
// without waiting and without following a link at its name; false when it is missing or is not a
// regular file (a link, a FIFO, a device, a directory) or fails part way. Throws FileError when it
// cannot be opened.
RQCOMMON_API bool readRegularFile(const File::Path& path, std::size_t limit, std::string& bytes);

// Holds a file's lock for one scope.
class RQCOMMON_API FileLock {
public:
    explicit FileLock(File& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    File& file_;
};

} // namespace RQ

#endif
