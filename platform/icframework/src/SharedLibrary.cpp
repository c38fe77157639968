/*
 * Wraps each platform's loader: LoadLibraryW, GetProcAddress and FreeLibrary on Windows, and
 * dlopen, dlsym and dlclose elsewhere. The constructor opens the handle and throws PlugInLoadError
 * on failure, and the destructor closes it. librarySuffix gives each platform's file suffix.
 */
#include "SharedLibrary.h"

#include <icframework/LibraryFile.h>
#include <icframework/PlugInLoader.h>

#if defined(_WIN32)
#include <qv/win32.h>
#include <rqcommon/Strings.h>
#else
#include <dlfcn.h>
#endif

namespace IC {
namespace detail {

#if defined(_WIN32)

SharedLibrary::SharedLibrary(const std::string& path)
{
    HMODULE const module = LoadLibraryW(RQ::make_wstring(path).c_str());
    if (module == nullptr) {
        throw PlugInLoadError("cannot load " + path + ": error " + std::to_string(GetLastError()));
    }
    handle_ = reinterpret_cast<void*>(module);
}

SharedLibrary::~SharedLibrary()
{
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
}

SharedLibrary::Any SharedLibrary::find(const char* name) const
{
    FARPROC const address = GetProcAddress(reinterpret_cast<HMODULE>(handle_), name);
    return reinterpret_cast<Any>(address);
}

const char* librarySuffix()
{
    return ".dll";
}

#else

SharedLibrary::SharedLibrary(const std::string& path)
{
    // The file is checked before dlopen, so a truncated ELF file is refused with a readable reason
    // before any of its pages are mapped.
    if (const auto problem = libraryFileProblem(path)) {
        throw PlugInLoadError("cannot load " + path + ": " + *problem);
    }
    // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than at its first
    // call; RTLD_LOCAL keeps the plug-in's symbols from serving libraries opened later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw PlugInLoadError("cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
    }
}

SharedLibrary::~SharedLibrary()
{
    dlclose(handle_);
}

SharedLibrary::Any SharedLibrary::find(const char* name) const
{
    return reinterpret_cast<Any>(dlsym(handle_, name));
}

const char* librarySuffix()
{
    return ".so";
}

#endif

} // namespace detail
} // namespace IC
