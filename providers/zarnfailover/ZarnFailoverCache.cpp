#include "ZarnFailoverCache.h"

#include <rqclient/PlatformUtilities.h>
#include <rqcommon/Strings.h>

#include <exception>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

namespace {

constexpr char kCacheFileName[] = "chuuid_cache.dat";
// The claim is the lock of this file's name (the file itself is never written).
constexpr char kClaimSuffix[] = ".claim";
// A UUID is 36 characters; the first line is looked for in this many bytes, no more.
constexpr std::size_t kCacheRoom = 256;

// The data folder (UTF-8) and the file name joined as a path; wide, as the file library spells
// paths, without going through the C library's locale.
File::Path cacheFile()
{
    std::wstring folder = make_wstring(PlatformUtilities::getOsteroDataDir());
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') {
        folder += L'/';
    }
    return File::Path(folder + make_wstring(kCacheFileName));
}

} // namespace

UUIDCache::UUIDCache() : file_(cacheFile())
{
    try {
        locked_ = file_.lock();
    } catch (const std::exception& e) {
        lockFailure_ = e.what();
    }
}

UUIDCache::~UUIDCache()
{
    if (locked_) {
        file_.unlock();
    }
}

bool UUIDCache::read(std::string& uuid)
{
    if (!locked_) {
        return false;
    }
    std::string bytes;
    try {
        // Two bytes past the bound show whether the first line ends within it (CR LF included).
        if (!readRegularFile(file_.getPath(), kCacheRoom + 2, bytes)) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    std::string::size_type end = bytes.find('\n');
    if (end == std::string::npos) {
        end = bytes.size();
    }
    if (end > 0 && bytes[end - 1] == '\r') {
        --end;
    }
    // A first line longer than the bound is no UUID of ours: the cache counts as unreadable, as a
    // cut of it would differ from every UUID and raise an indication for no change.
    if (end > kCacheRoom) {
        return false;
    }
    uuid = bytes.substr(0, end);
    return !uuid.empty();
}

bool UUIDCache::write(const std::string& uuid, std::string& failure)
{
    if (!locked_) {
        failure = lockFailure_;
        return false;
    }
    try {
        file_.replaceContents(uuid);
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
        return false;
    }
}

DeliveryClaim::DeliveryClaim() : file_(cacheFile().withSuffix(make_wstring(kClaimSuffix))) {}

DeliveryClaim::~DeliveryClaim()
{
    release();
}

bool DeliveryClaim::take()
{
    if (!held_) {
        held_ = file_.tryLock();
    }
    return held_;
}

void DeliveryClaim::release()
{
    if (held_) {
        file_.unlock();
        held_ = false;
    }
}

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ
