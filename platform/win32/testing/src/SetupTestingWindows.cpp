#include <qv/win32.h>
#include <qv/win32_setup_testing.h>

#include <aclapi.h>

#include <memory>

namespace qv::win32::testing {

bool setMachineValue(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD const bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    LONG const rc =
        RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

bool removeMachineValue(const std::wstring& key, const std::wstring& name)
{
    HKEY handle = nullptr;
    LONG const rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle);
    if (rc == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    if (rc != ERROR_SUCCESS) {
        return false;
    }
    LONG const deleted = RegDeleteValueW(handle, name.c_str());
    RegCloseKey(handle);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

bool failSocketStartup(int)
{
    return false;
}

bool isOwnerOnly(const std::string& path)
{
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    bool result = acl != nullptr && acl->AceCount == 1 &&
                  GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED) != 0;
    if (result) {
        HANDLE token = nullptr;
        DWORD size = 0;
        void* ace = nullptr;
        result = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != 0;
        if (result) {
            GetTokenInformation(token, TokenUser, nullptr, 0, &size);
            std::unique_ptr<BYTE[]> user(new BYTE[size > 0 ? size : 1]);
            result = GetTokenInformation(token, TokenUser, user.get(), size, &size) && GetAce(acl, 0, &ace) &&
                     static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
                     EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart,
                              reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid);
            CloseHandle(token);
        }
    }
    LocalFree(descriptor);
    return result;
}

} // namespace qv::win32::testing
