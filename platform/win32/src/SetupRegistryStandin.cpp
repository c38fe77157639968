#include "SetupRegistryStandin.h"

#include <map>
#include <mutex>
#include <utility>

namespace qv::win32::standin {

namespace {

struct State {
    std::mutex mutex;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> values;
    int socketFailure = 0;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

bool machineValue(const std::wstring& key, const std::wstring& name, std::wstring& value)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto it = state().values.find({key, name});
    if (it == state().values.end()) {
        return false;
    }
    value = it->second;
    return true;
}

void setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring* value)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    if (value == nullptr) {
        state().values.erase({key, name});
    } else {
        state().values[{key, name}] = *value;
    }
}

int socketStartupFailure()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().socketFailure;
}

void setSocketStartupFailure(int code)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().socketFailure = code;
}

} // namespace qv::win32::standin
