// Opening a shared library and finding its exports, in each platform's way.
#ifndef ICFRAMEWORK_SHAREDLIBRARY_H
#define ICFRAMEWORK_SHAREDLIBRARY_H

#include <string>

namespace IC {
namespace detail {

class SharedLibrary {
public:
    // Throws PlugInLoadError with the platform's reason when the library cannot be opened.
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The exported function of that name, or null.
    template <class Function>
    Function* function(const char* name) const
    {
        return reinterpret_cast<Function*>(find(name));
    }

private:
    using Any = void (*)();
    Any find(const char* name) const;

    void* handle_;
};

// The suffix of a loadable library's file name: ".so" or ".dll".
const char* librarySuffix();

} // namespace detail
} // namespace IC

#endif
