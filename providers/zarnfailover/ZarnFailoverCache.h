// The cache of the last computer-system UUID seen: "chuuid_cache.dat" in the agent's data folder,
// and the claim of a due UUID's indication beside it.
#ifndef ZARNFAILOVER_ZARNFAILOVERCACHE_H
#define ZARNFAILOVER_ZARNFAILOVERCACHE_H

#include <rqcommon/File.h>

#include <string>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

// The cache held by one thread, from construction to destruction, against the other threads and
// the other processes (the file's lock), so that a read, a comparison and a claim or a write are
// one step on the machine.
class UUIDCache {
public:
    // Waits for the lock. A lock that cannot be taken (its file is a link, a FIFO, ...) leaves the
    // cache unreadable and unwritable.
    UUIDCache();
    ~UUIDCache();
    UUIDCache(const UUIDCache&) = delete;
    UUIDCache& operator=(const UUIDCache&) = delete;

    // The first line of the cache, without its line end, from at most its first 256 bytes; false
    // when the file is missing, empty, not a regular file or cannot be read.
    bool read(std::string& uuid);

    // Replaces the cache with the UUID alone, without a line end, in one step: a reader or a
    // killed process finds the old UUID or the new one. False with the reason when it cannot be
    // written.
    bool write(const std::string& uuid, std::string& failure);

private:
    File file_;
    bool locked_ = false;
    std::string lockFailure_;
};

// The claim of the indication of a due UUID: one thread of one process on the machine holds it,
// from take() until release() or destruction (or the end of the process). Taken without waiting.
class DeliveryClaim {
public:
    DeliveryClaim();
    ~DeliveryClaim();
    DeliveryClaim(const DeliveryClaim&) = delete;
    DeliveryClaim& operator=(const DeliveryClaim&) = delete;

    // False when another thread or process holds the claim. Throws FileError when its lock file
    // cannot be used.
    bool take();
    void release();

private:
    File file_;
    bool held_ = false;
};

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

#endif
