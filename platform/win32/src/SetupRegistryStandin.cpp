#include "SetupRegistryStandin.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace qv::win32::standin {

namespace {

struct State {
    std::mutex mutex;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> values;
    // Zero means start-up succeeds; any other value is returned as the start-up error.
    int socketFailure = 0;
    std::map<std::string, std::size_t> streamFailures;
};

struct FailingStream {
    std::FILE* file;
    // The number of bytes still let through. At zero, every further read or write fails.
    std::size_t left;
};

ssize_t readFailing(void* cookie, char* buffer, std::size_t size)
{
    auto* s = static_cast<FailingStream*>(cookie);
    if (s->left == 0) {
        // A read past the limit fails with EIO. A read that crosses the limit returns only the
        // bytes left, so a limit of 5 and a 10-byte read give 5 bytes and then a failure.
        errno = EIO;
        return -1;
    }
    std::size_t const n = std::fread(buffer, 1, size < s->left ? size : s->left, s->file);
    s->left -= n;
    return static_cast<ssize_t>(n);
}

ssize_t writeFailing(void* cookie, const char* buffer, std::size_t size)
{
    auto* s = static_cast<FailingStream*>(cookie);
    if (s->left == 0) {
        // A write past the limit fails with ENOSPC, as on a full disk, after a short write that
        // fills up to the limit.
        errno = ENOSPC;
        return -1;
    }
    std::size_t const n = std::fwrite(buffer, 1, size < s->left ? size : s->left, s->file);
    s->left -= n;
    return static_cast<ssize_t>(n);
}

int closeFailing(void* cookie)
{
    auto* s = static_cast<FailingStream*>(cookie);
    // Closing the wrapper closes the inner stream and frees the cookie. The inner stream's close
    // result is returned.
    const int rc = std::fclose(s->file);
    delete s;
    return rc;
}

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
        // A null value removes the key and name pair, so machineValue no longer finds it.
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

void setStreamFailure(const std::string& path, std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().streamFailures[path] = bytes;
}

bool takeStreamFailure(const std::string& path, std::size_t& bytes)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto it = state().streamFailures.find(path);
    if (it == state().streamFailures.end()) {
        return false;
    }
    bytes = it->second;
    // The entry is removed once it is taken, so only the next open at that path fails.
    state().streamFailures.erase(it);
    return true;
}

std::FILE* failingStream(std::FILE* opened, const char* mode, std::size_t bytes)
{
    if (opened == nullptr) {
        return nullptr;
    }
    // Unbuffered, so that the failure comes with the call that passes the limit.
    std::setvbuf(opened, nullptr, _IONBF, 0);
    // No seek function is given, so seeking on the wrapper fails.
    const cookie_io_functions_t functions = {readFailing, writeFailing, nullptr, closeFailing};
    auto* const cookie = new FailingStream{opened, bytes};
    std::FILE* const stream = ::fopencookie(cookie, mode, functions);
    if (stream == nullptr) {
        // If the wrapper cannot be made, the inner stream is closed and the cookie freed here, so
        // the caller owns nothing.
        closeFailing(cookie);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

} // namespace qv::win32::standin
