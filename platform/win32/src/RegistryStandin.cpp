// Linux answers for the registry calls: one in-memory registry per process.
#include "EventLogStandinState.h"

#include <qv/readfile.h>
#include <qv/testing/EventLogStandin.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qv {
namespace win32 {
namespace standin {

// Compares bytes after tolower, so "Application" and "APPLICATION" are the same map key.
bool CaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

namespace {

// Kept per thread, so one thread's failure never overwrites the error another thread is about to
// read.
thread_local DWORD lastError = ERROR_SUCCESS;

// Event-log setup files are small; a larger one is refused rather than read into memory.
constexpr std::size_t maximumSetupFile = 16u * 1024u * 1024u;

std::string readFile(const std::string& path)
{
    std::string text;
    // This default is set beforehand because the open step leaves reason untouched when the file
    // is Missing.
    std::string reason = "no such file";
    // The file the setting names: a link there is followed to it.
    if (qv::readRegularFile(path, maximumSetupFile, text, reason, qv::Links::Followed) != qv::ReadResult::Read) {
        throw SetupError("event-log setup '" + path + "': cannot be read: " + reason);
    }
    return text;
}

// Parses into locals and moves them in only after parseSetup returns, so a SetupError leaves the
// state as it was.
void load(State& s, const std::string& text, const std::string& origin)
{
    std::shared_ptr<RegistryKey> localMachine;
    std::shared_ptr<RegistryKey> currentUser;
    std::map<std::string, EventLogEntry, CaseLess> eventLogs;
    parseSetup(text, origin, localMachine, currentUser, eventLogs);
    s.localMachine = std::move(localMachine);
    s.currentUser = std::move(currentUser);
    s.eventLogs = std::move(eventLogs);
}

} // namespace

void setLastError(DWORD error)
{
    lastError = error;
}

DWORD currentLastError()
{
    return lastError;
}

// Each open handle is removed in turn, which also closes the descriptor of every file handle.
State::~State()
{
    while (!handles.empty()) {
        removeHandle(*this, *handles.begin());
    }
}

State& state()
{
    static State s;
    // The setup is marked read before loading, so a missing or bad setup file is tried once per
    // process, not on every call.
    if (!s.setupRead) {
        s.setupRead = true;
        const char* path = std::getenv("QV_EVENTLOG_SETUP");
        if (path != nullptr && *path != '\0') {
            try {
                load(s, readFile(path), path);
            } catch (const SetupError&) {
                // A bad setup file leaves the registry empty: every reader then sees no logs.
            }
        }
    }
    return s;
}

// One mutex for the whole process guards every access to the state; callers hold the returned lock
// for as long as they use state().
std::unique_lock<std::mutex> lockState()
{
    static std::mutex mutex;
    return std::unique_lock<std::mutex>(mutex);
}

// The pointer is looked up in the set before it is dereferenced, so a closed or unknown handle
// value gives null. The kind check keeps, for example, a file handle from being used as a key.
Handle* findHandle(State& s, void* handle, Handle::Kind kind)
{
    const auto it = s.handles.find(static_cast<Handle*>(handle));
    return it != s.handles.end() && (*it)->kind == kind ? *it : nullptr;
}

void* addHandle(State& s, Handle handle)
{
    // The heap address of the copy is the handle value given out; it stays valid until
    // removeHandle deletes it.
    Handle* h = new Handle(std::move(handle));
    s.handles.insert(h);
    return h;
}

void removeHandle(State& s, Handle* handle)
{
    if (handle->kind == Handle::Kind::File) {
        ::close(handle->fd);
    }
    s.handles.erase(handle);
    delete handle;
}

std::shared_ptr<RegistryKey> walkKey(std::shared_ptr<RegistryKey> root, const std::string& path, bool create)
{
    std::size_t start = 0;
    while (root && start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string const part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        auto it = root->subkeys.find(part);
        if (it == root->subkeys.end()) {
            if (!create) {
                return nullptr;
            }
            it = root->subkeys.emplace(part, std::make_shared<RegistryKey>()).first;
        }
        root = it->second;
    }
    return root;
}

std::shared_ptr<RegistryKey> keyOf(State& s, HKEY key)
{
    // The two predefined roots are matched by value first; any other value must be an open key
    // handle.
    if (key == HKEY_LOCAL_MACHINE) {
        return s.localMachine;
    }
    if (key == HKEY_CURRENT_USER) {
        return s.currentUser;
    }
    Handle* h = findHandle(s, key, Handle::Kind::Key);
    // The shared pointer keeps a handle's key alive even after the key is deleted from the tree or
    // the registry is replaced.
    return h != nullptr ? h->key : nullptr;
}

} // namespace standin

// Replaces the whole registry and event-log table under the lock; open key handles keep pointing
// at keys of the previous tree.
void loadSetupText(const std::string& text, const std::string& origin)
{
    auto lock = standin::lockState();
    standin::State& s = standin::state();
    standin::load(s, text, origin);
}

namespace testing {

// Empties both roots and the log table but leaves open handles open, and openHandleCount still
// counts them.
void resetEventLogStandin()
{
    auto lock = standin::lockState();
    standin::State& s = standin::state();
    s.localMachine = std::make_shared<standin::RegistryKey>();
    s.currentUser = std::make_shared<standin::RegistryKey>();
    s.eventLogs.clear();
}

void loadSetupFile(const std::string& path)
{
    // The file is read, and may throw SetupError, before loadSetupText takes the lock.
    loadSetupText(standin::readFile(path), path);
}

void setEventLog(const std::string& name, DWORD records, bool opens, bool counts)
{
    auto lock = standin::lockState();
    // Creates the entry, or overwrites all three fields of an existing one; the name matches
    // without regard to case.
    standin::state().eventLogs[name] = standin::EventLogEntry{records, opens, counts};
}

std::size_t openHandleCount()
{
    auto lock = standin::lockState();
    return standin::state().handles.size();
}

} // namespace testing
} // namespace win32
} // namespace qv

using namespace qv::win32::standin;

namespace {

LSTATUS openKey(HKEY key, LPCSTR subKey, PHKEY result, bool create, LPDWORD disposition)
{
    // *result is nulled right after this check, so every later failure leaves it null.
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    auto lock = lockState();
    State& s = state();
    std::shared_ptr<RegistryKey> parent = keyOf(s, key);
    if (!parent) {
        return ERROR_INVALID_HANDLE;
    }
    // A null or empty subKey opens the parent key itself under a new handle.
    std::string const path = subKey != nullptr ? subKey : "";
    std::shared_ptr<RegistryKey> found = walkKey(parent, path, false);
    if (disposition != nullptr) {
        *disposition = found ? 2u : 1u; // REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY
    }
    // Creating walks the path again with create set, making each missing key along it; for
    // example, A\B\C with only A present makes B and C.
    if (!found && create) {
        found = walkKey(parent, path, true);
    }
    if (!found) {
        return ERROR_FILE_NOT_FOUND;
    }
    Handle h{Handle::Kind::Key, found, {}, -1};
    *result = static_cast<HKEY>(addHandle(s, std::move(h)));
    return ERROR_SUCCESS;
}

void setOut(LPDWORD out, DWORD value)
{
    if (out != nullptr) {
        *out = value;
    }
}

} // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    return openKey(key, subKey, result, false, nullptr);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                        LPDWORD disposition)
{
    return openKey(key, subKey, result, true, disposition);
}

LSTATUS RegCloseKey(HKEY key)
{
    auto lock = lockState();
    State& s = state();
    // The predefined roots are not handles, and closing them always succeeds.
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) {
        return ERROR_SUCCESS;
    }
    Handle* h = findHandle(s, key, Handle::Kind::Key);
    if (h == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    removeHandle(s, h);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME)
{
    auto lock = lockState();
    std::shared_ptr<RegistryKey> k = keyOf(state(), key);
    if (!k) {
        return ERROR_INVALID_HANDLE;
    }
    // No class is kept: the class comes back empty, and every maximum except the longest subkey
    // name is reported as 0.
    if (keyClass != nullptr && classLength != nullptr && *classLength > 0) {
        keyClass[0] = '\0';
    }
    setOut(classLength, 0);
    setOut(subKeys, static_cast<DWORD>(k->subkeys.size()));
    std::size_t longest = 0;
    // For example, subkeys Run and Services give 8.
    for (const auto& sub : k->subkeys) {
        longest = std::max(longest, sub.first.size());
    }
    setOut(maxSubKeyLength, static_cast<DWORD>(longest));
    setOut(maxClassLength, 0);
    setOut(values, static_cast<DWORD>(k->values.size()));
    setOut(maxValueNameLength, 0);
    setOut(maxValueLength, 0);
    setOut(securityDescriptor, 0);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR, LPDWORD, PFILETIME)
{
    if (name == nullptr || nameLength == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    auto lock = lockState();
    std::shared_ptr<RegistryKey> k = keyOf(state(), key);
    if (!k) {
        return ERROR_INVALID_HANDLE;
    }
    // index counts in the map's sorted, case-insensitive order, so enumeration is alphabetical
    // ignoring case, not in insertion order.
    if (index >= k->subkeys.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    const std::string& found = std::next(k->subkeys.begin(), static_cast<std::ptrdiff_t>(index))->first;
    // *nameLength counts the terminator on input and excludes it on output: Run needs 4 and
    // reports 3. If only 3 is given, ERROR_MORE_DATA is returned and *nameLength is left as it
    // was.
    if (found.size() + 1 > *nameLength) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    *nameLength = static_cast<DWORD>(found.size());
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataLength)
{
    if (data != nullptr && dataLength == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    auto lock = lockState();
    std::shared_ptr<RegistryKey> k = keyOf(state(), key);
    if (!k) {
        return ERROR_INVALID_HANDLE;
    }
    // A null name means the unnamed value, which is stored under the empty string.
    const auto it = k->values.find(valueName != nullptr ? valueName : "");
    if (it == k->values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    setOut(type, it->second.type);
    const std::string& bytes = it->second.bytes;
    // A buffer that is too small gets the needed size and ERROR_MORE_DATA; a null buffer is a size
    // query and succeeds with the size.
    if (data != nullptr && bytes.size() > *dataLength) {
        *dataLength = static_cast<DWORD>(bytes.size());
        return ERROR_MORE_DATA;
    }
    if (data != nullptr) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    setOut(dataLength, static_cast<DWORD>(bytes.size()));
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, BYTE const* data, DWORD dataLength)
{
    if (data == nullptr && dataLength != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    auto lock = lockState();
    std::shared_ptr<RegistryKey> k = keyOf(state(), key);
    if (!k) {
        return ERROR_INVALID_HANDLE;
    }
    // operator[] creates the value when it is absent. Type and bytes are both replaced, so null
    // data with length 0 stores an empty value.
    RegistryValue& value = k->values[valueName != nullptr ? valueName : ""];
    value.type = type;
    value.bytes.assign(reinterpret_cast<const char*>(data), dataLength);
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey)
{
    auto lock = lockState();
    std::shared_ptr<RegistryKey> k = keyOf(state(), key);
    if (!k) {
        return ERROR_INVALID_HANDLE;
    }
    std::string const path = subKey != nullptr ? subKey : "";
    std::size_t const cut = path.find_last_of('\\');
    // The path is split at its last backslash. Everything before it must already exist, since
    // nothing is created.
    std::shared_ptr<RegistryKey> parent = cut == std::string::npos ? k : walkKey(k, path.substr(0, cut), false);
    std::string const leaf = cut == std::string::npos ? path : path.substr(cut + 1);
    // With a null or empty subKey, the key itself is emptied of subkeys and values but stays in
    // place.
    if (leaf.empty()) {
        k->subkeys.clear();
        k->values.clear();
        return ERROR_SUCCESS;
    }
    // Erasing the leaf drops its whole subtree at once; key handles open into that subtree keep
    // their keys alive.
    if (!parent || parent->subkeys.erase(leaf) == 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    return ERROR_SUCCESS;
}
