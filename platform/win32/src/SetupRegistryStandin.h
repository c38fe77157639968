// Linux stand-in state behind the setup calls: the machine registry's values and a socket
// library start-up failure, set through the testing library.
#ifndef QV_SETUP_REGISTRY_STANDIN_H
#define QV_SETUP_REGISTRY_STANDIN_H

#include <string>

namespace qv::win32::standin {

bool machineValue(const std::wstring& key, const std::wstring& name, std::wstring& value);
void setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring* value);
int socketStartupFailure();
void setSocketStartupFailure(int code);

} // namespace qv::win32::standin

#endif
