// Linux stand-in state behind the setup calls: the machine registry's values, a socket library
// start-up failure and file streams that fail part way, set through the testing library.
#ifndef QV_SETUP_REGISTRY_STANDIN_H
#define QV_SETUP_REGISTRY_STANDIN_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace qv::win32::standin {

bool machineValue(const std::wstring& key, const std::wstring& name, std::wstring& value);
void setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring* value);
int socketStartupFailure();
void setSocketStartupFailure(int code);

// The next stream opened at the path fails its reads or writes after that many bytes.
void setStreamFailure(const std::string& path, std::size_t bytes);
// True once (and then forgotten) when a failure is set for the path.
bool takeStreamFailure(const std::string& path, std::size_t& bytes);
// A stream over the opened one that passes the given number of bytes, then fails every read and
// write; it closes the opened one. nullptr when the opened one is nullptr.
std::FILE* failingStream(std::FILE* opened, const char* mode, std::size_t bytes);

} // namespace qv::win32::standin

#endif
