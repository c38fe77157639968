// The arenas that own what the broker hands out, and the broker's memory services (mft).
#include "HostImpl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The broker's memory services send each allocation to an Arena. That is the calling thread's
// arena when it belongs to the same host, and otherwise the host's own arena. Each Arena records
// every block it hands out, with its size, in a map guarded by a mutex. Release and reallocate act
// only on blocks in that map, and the destructor frees every block still in it. A thread-local
// pointer names the current arena, and ArenaScope sets it for the length of a scope. The
// per-object free functions do nothing, so objects last until their arena goes.
struct _CMPIGcStat {
    size_t objects;
};

namespace cimhost::detail {

namespace {

// The calling thread's arena; null makes currentArena fall back to the host's arena.
thread_local Arena* tArena = nullptr;

CMPIGcStat* mMark(const CMPIBroker* mb, CMPIStatus* rc)
{
    Arena& arena = currentArena(hostOf(mb));
    // The mark is allocated zeroed in the arena itself, so it is freed along with the arena's
    // other blocks.
    auto* mark = static_cast<CMPIGcStat*>(arena.allocate(sizeof(CMPIGcStat), true));
    mark->objects = arena.objectCount();
    setStatus(rc, CMPI_RC_OK);
    return mark;
}

// Objects are freed when their request ends; a release frees nothing earlier.
CMPIStatus mRelease(const CMPIBroker*, const CMPIGcStat*)
{
    return okStatus();
}

void* mMalloc(const CMPIBroker* mb, size_t size)
{
    return currentArena(hostOf(mb)).allocate(size, false);
}

void* mCalloc(const CMPIBroker* mb, size_t count, size_t size)
{
    // Refuses products that would wrap around: with a 64-bit size_t and size 4, any count above
    // 2^62 - 1 gives null. A zero size skips the check, so there is no division by zero.
    if (size != 0 && count > static_cast<size_t>(-1) / size) {
        return nullptr;
    }
    return currentArena(hostOf(mb)).allocate(count * size, true);
}

void* mRealloc(const CMPIBroker* mb, void* ptr, size_t size)
{
    return currentArena(hostOf(mb)).reallocate(ptr, size);
}

char* mStrDup(const CMPIBroker* mb, const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    // The + 1 copies the terminating zero as well.
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(currentArena(hostOf(mb)).allocate(size, false));
    if (copy != nullptr) {
        std::memcpy(copy, text, size);
    }
    return copy;
}

void mFree(const CMPIBroker* mb, void* ptr)
{
    currentArena(hostOf(mb)).release(ptr);
}

void mFreeInstance(const CMPIBroker*, CMPIInstance*) {}
void mFreeObjectPath(const CMPIBroker*, CMPIObjectPath*) {}
void mFreeArgs(const CMPIBroker*, CMPIArgs*) {}
void mFreeString(const CMPIBroker*, CMPIString*) {}
void mFreeArray(const CMPIBroker*, CMPIArray*) {}
void mFreeDateTime(const CMPIBroker*, CMPIDateTime*) {}
void mFreeSelectExp(const CMPIBroker*, CMPISelectExp*) {}

const CMPIBrokerMemFT kBrokerMemFT = {
    CMPIVersion200, mMark,           mRelease,  mMalloc,     mCalloc,    mRealloc,      mStrDup,        mFree,
    mFreeInstance,  mFreeObjectPath, mFreeArgs, mFreeString, mFreeArray, mFreeDateTime, mFreeSelectExp,
};

} // namespace

Arena::~Arena()
{
    for (const auto& block : blocks_) {
        std::free(block.first);
    }
}

void* Arena::allocate(size_t size, bool zero)
{
    // A zero size is allocated as one byte, so the block still gets a distinct pointer to record.
    // The map keeps the requested size, 0.
    void* block = zero ? std::calloc(size == 0 ? 1 : size, 1) : std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        blocks_[block] = size;
    }
    return block;
}

void* Arena::reallocate(void* ptr, size_t size)
{
    if (ptr == nullptr) {
        return allocate(size, false);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A pointer this arena did not hand out gives null and is left untouched.
    const auto it = blocks_.find(ptr);
    if (it == blocks_.end()) {
        return nullptr;
    }
    // If realloc fails, the old block stays valid and stays recorded.
    void* grown = std::realloc(ptr, size == 0 ? 1 : size);
    if (grown == nullptr) {
        return nullptr;
    }
    // The old key is dropped only after realloc succeeds, because the block may have moved.
    blocks_.erase(it);
    blocks_[grown] = size;
    return grown;
}

void Arena::release(void* ptr)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = blocks_.find(ptr);
    // Unknown pointers, including ones already released, are ignored.
    if (it != blocks_.end()) {
        std::free(it->first);
        blocks_.erase(it);
    }
}

size_t Arena::objectCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts handed-out objects (objects_), not raw blocks.
    return objects_.size();
}

void Arena::handOut(const void* object)
{
    // When releases are not being noted, nothing is recorded and unreleased stays empty.
    if (!notesReleases_) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    handedOut_.push_back(object);
}

void Arena::released(const void* object)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Removes only the first match, so an object handed out twice needs two releases.
    const auto it = std::find(handedOut_.begin(), handedOut_.end(), object);
    if (it != handedOut_.end()) {
        handedOut_.erase(it);
    }
}

std::vector<const void*> Arena::unreleased() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so the caller may read it while other threads keep
    // working.
    return handedOut_;
}

Arena& currentArena(HostImpl& host)
{
    // A thread arena that belongs to another host is not used.
    if (tArena != nullptr && &tArena->host() == &host) {
        return *tArena;
    }
    return host.hostArena;
}

Arena* threadArena()
{
    return tArena;
}

void setThreadArena(Arena* arena)
{
    tArena = arena;
}

// Keeps the previous arena so that nested scopes restore in reverse order.
ArenaScope::ArenaScope(Arena& arena) : previous_(tArena)
{
    tArena = &arena;
}

ArenaScope::~ArenaScope()
{
    tArena = previous_;
}

const CMPIBrokerMemFT* brokerMemFT()
{
    return &kBrokerMemFT;
}

HostImpl& hostOf(const CMPIBroker* mb)
{
    // The broker's hdl must point to its HostImpl.
    return *static_cast<HostImpl*>(mb->hdl);
}

} // namespace cimhost::detail
