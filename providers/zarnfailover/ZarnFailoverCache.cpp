#include "ZarnFailoverCache.h"

#include <rqclient/PlatformUtilities.h>
#include <rqcommon/File.h>

#include <exception>
#include <filesystem>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

namespace {

constexpr char kCacheFileName[] = "chuuid_cache.dat";

File::Path cacheFile()
{
    std::filesystem::path const folder = std::filesystem::u8path(PlatformUtilities::getOsteroDataDir());
    return File::Path((folder / kCacheFileName).wstring());
}

} // namespace

std::string uuidCachePath()
{
    return cacheFile().str();
}

bool readCachedUUID(std::string& uuid)
{
    std::string bytes;
    try {
        File file(cacheFile());
        if (!file.readContents(bytes)) {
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
    uuid = bytes.substr(0, end);
    return !uuid.empty();
}

bool writeCachedUUID(const std::string& uuid, std::string& failure)
{
    try {
        File file(cacheFile());
        file.replaceContents(uuid);
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
        return false;
    }
}

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ
