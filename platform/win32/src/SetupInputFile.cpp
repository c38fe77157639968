// The handle ownership of InputFile, the same in both forms; opening and closing are the
// system's (SetupCallsLinux.cpp, SetupCallsWindows.cpp).
#include <qv/win32_setup.h>

namespace qv::win32 {

InputFile::~InputFile()
{
    close();
}

InputFile::InputFile(InputFile&& other) noexcept : handle_(other.handle_)
{
    other.handle_ = nullptr;
}

InputFile& InputFile::operator=(InputFile&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

bool InputFile::isOpen() const
{
    return handle_ != nullptr;
}

} // namespace qv::win32
