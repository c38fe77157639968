// Loading of a shared library by path and lookup of its exported functions: dlopen/dlsym on
// POSIX systems, LoadLibrary/GetProcAddress on Windows.
#ifndef CIMHOST_DYNAMICLIBRARY_H
#define CIMHOST_DYNAMICLIBRARY_H

#include <string>

namespace cimhost::detail {

class DynamicLibrary {
public:
    // Throws HostError naming the path and the system's reason when the library cannot be loaded.
    explicit DynamicLibrary(const std::string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The exported function of that name, or null.
    void* symbol(const std::string& name) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};

} // namespace cimhost::detail

#endif
