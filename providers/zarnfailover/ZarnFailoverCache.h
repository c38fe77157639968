// The cache of the last computer-system UUID seen: "chuuid_cache.dat" in the agent's data folder.
#ifndef ZARNFAILOVER_ZARNFAILOVERCACHE_H
#define ZARNFAILOVER_ZARNFAILOVERCACHE_H

#include <string>

namespace RQ {
namespace ZarnFailoverAdapterComposite {

// The file name of the cache, joined to the data folder as a path.
std::string uuidCachePath();

// The first line of the cache, without its line end; false when the file is missing, empty or
// cannot be read.
bool readCachedUUID(std::string& uuid);

// Replaces the cache with the UUID alone, without a line end, in one step: a reader or a killed
// process finds the old UUID or the new one. False with the reason when it cannot be written.
bool writeCachedUUID(const std::string& uuid, std::string& failure);

} // namespace ZarnFailoverAdapterComposite
} // namespace RQ

#endif
