/*
 * Loads a provider library by path when constructed and unloads it in the destructor. Any load
 * failure becomes a HostError naming the path and the system's reason. symbol looks up an exported
 * name in the loaded handle. Only one of the two implementations is compiled:
 * LoadLibraryA/GetProcAddress on Windows, dlopen/dlsym elsewhere.
 */
#include "DynamicLibrary.h"

#include <cimhost/ClassRegistry.h>
#include <icframework/LibraryFile.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace cimhost::detail {

#if defined(_WIN32)

DynamicLibrary::DynamicLibrary(const std::string& path) : path_(path)
{
    // LoadLibrary wants backslashes; paths given with forward slashes are taken as meant.
    std::string native = path;
    for (char& c : native) {
        if (c == '/') {
            c = '\\';
        }
    }
    HMODULE module = LoadLibraryA(native.c_str());
    if (module == nullptr) {
        // GetLastError is read right in the message, before another system call could overwrite
        // the code.
        throw HostError("provider library " + path + " cannot be loaded (Windows error " +
                        std::to_string(static_cast<unsigned long>(GetLastError())) + ")");
    }
    handle_ = reinterpret_cast<void*>(module);
}

DynamicLibrary::~DynamicLibrary()
{
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
}

void* DynamicLibrary::symbol(const std::string& name) const
{
    FARPROC address = GetProcAddress(reinterpret_cast<HMODULE>(handle_), name.c_str());
    return reinterpret_cast<void*>(address);
}

#else

DynamicLibrary::DynamicLibrary(const std::string& path) : path_(path)
{
    // A bare name would be searched on the library path; the host loads exactly what it is given.
    const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
    // A problem reported for the file stops the load before dlopen, and that text becomes the
    // reason.
    if (const auto problem = IC::libraryFileProblem(target)) {
        throw HostError("provider library " + path + " cannot be loaded: " + *problem);
    }
    // RTLD_NOW resolves every symbol now, so a missing dependency fails here rather than at a
    // first call. RTLD_LOCAL keeps this library's symbols from resolving other libraries'
    // references.
    handle_ = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // dlerror can return null, hence the fallback text.
        const char* reason = dlerror();
        throw HostError("provider library " + path +
                        " cannot be loaded: " + (reason != nullptr ? reason : "unknown reason"));
    }
}

DynamicLibrary::~DynamicLibrary()
{
    dlclose(handle_);
}

void* DynamicLibrary::symbol(const std::string& name) const
{
    // Null when the name is not exported.
    return dlsym(handle_, name.c_str());
}

#endif

} // namespace cimhost::detail
