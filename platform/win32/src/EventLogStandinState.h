// The state behind the Linux stand-in for the registry, the event logs and files: one per process,
// guarded by one mutex.
#ifndef QV_WIN32_EVENTLOGSTANDINSTATE_H
#define QV_WIN32_EVENTLOGSTANDINSTATE_H

#include <qv/win32.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace qv {
namespace win32 {
namespace standin {

// Names of keys, values and event logs compare without regard to case (ASCII).
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct RegistryValue {
    DWORD type = REG_NONE;
    std::string bytes;
};

struct RegistryKey {
    std::map<std::string, std::shared_ptr<RegistryKey>, CaseLess> subkeys;
    std::map<std::string, RegistryValue, CaseLess> values;
};

struct EventLogEntry {
    DWORD records = 0;
    bool opens = true;
    bool counts = true;
};

// What a handle stands for. A key handle keeps its key alive when the key is deleted meanwhile.
struct Handle {
    enum class Kind { Key, EventLog, File } kind;
    std::shared_ptr<RegistryKey> key;
    std::string eventLog;
    int fd = -1;
};

struct State {
    bool setupRead = false;
    std::shared_ptr<RegistryKey> localMachine = std::make_shared<RegistryKey>();
    std::shared_ptr<RegistryKey> currentUser = std::make_shared<RegistryKey>();
    std::map<std::string, EventLogEntry, CaseLess> eventLogs;
    std::set<Handle*> handles;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Handles still open when the library is unloaded.
    ~State();
};

// The process's state, filled from QV_EVENTLOG_SETUP on first use; call with the mutex held.
State& state();
std::unique_lock<std::mutex> lockState();

// The handle's object when it is an open handle of that kind; null otherwise.
Handle* findHandle(State& s, void* handle, Handle::Kind kind);
void* addHandle(State& s, Handle handle);
// Forgets the handle (a file handle closes its file).
void removeHandle(State& s, Handle* handle);

// Finds (create: makes) the key at a backslash-separated path below `root`; null when absent.
std::shared_ptr<RegistryKey> walkKey(std::shared_ptr<RegistryKey> root, const std::string& path, bool create);
// The key a handle names: a predefined root or an open key handle; null otherwise.
std::shared_ptr<RegistryKey> keyOf(State& s, HKEY key);

void setLastError(DWORD error);
DWORD currentLastError();

// Parses a setup text into a fresh registry and event-log table (throws SetupError).
void parseSetup(const std::string& text, const std::string& origin, std::shared_ptr<RegistryKey>& localMachine,
                std::shared_ptr<RegistryKey>& currentUser, std::map<std::string, EventLogEntry, CaseLess>& eventLogs);

} // namespace standin
} // namespace win32
} // namespace qv

#endif
