#include <Pegasus/Common/FileSystem.h>
#include <Pegasus/Common/System.h>

#include <qv/readfile.h>
#include <qv/win32.h>

#include <filesystem>
#include <iterator>
#include <system_error>

namespace Pegasus {

namespace {

std::filesystem::path pathOf(const String& path)
{
    return std::filesystem::u8path(path.getCString().str());
}

} // namespace

Boolean FileSystem::exists(const String& path)
{
    // The name is there, a link to nothing included (that one cannot be read).
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(pathOf(path), ec));
}

Boolean FileSystem::canRead(const String& path)
{
    // Only a regular file (at the end of any links) can be read; it is not opened here, so that
    // no FIFO put in its place can hold the caller. Whether the system lets it be read shows when
    // it is loaded (loadFileToMemory).
    std::error_code ec;
    return std::filesystem::is_regular_file(pathOf(path), ec);
}

Boolean FileSystem::loadFileToMemory(Buffer& buffer, const String& path)
{
    // Files loaded whole (keys, certificates, property files) are small; a larger one, or what
    // is not a regular file, is not loaded. The path is the one a user named: links are
    // followed to the file at their end.
    constexpr std::size_t maximumFile = 16u * 1024u * 1024u;
    std::string data;
    std::string reason;
    if (qv::readRegularFile(path.getCString().str(), maximumFile, data, reason, qv::Links::Followed) !=
        qv::ReadResult::Read) {
        return false;
    }
    buffer.str() += data;
    return true;
}

NoSuchFile::NoSuchFile(const String& path) : Exception(String("No such file: ") + path) {}

FileNotReadable::FileNotReadable(const String& path) : Exception(String("File not readable: ") + path) {}

String System::getSystemCreationClassName()
{
    return String("CIM_ComputerSystem");
}

std::string System::utf8FromSystemText(const std::string& bytes)
{
#if defined(_WIN32)
    if (bytes.empty()) {
        return bytes;
    }
    const int wide = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (wide <= 0) {
        return bytes;
    }
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], wide);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, &out[0], size, nullptr, nullptr);
    return out;
#else
    return bytes;
#endif
}

String System::getFullyQualifiedHostName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    if (!GetComputerNameExA(ComputerNameDnsFullyQualified, name, &size) || name[0] == '\0') {
        return String("localhost");
    }
    return String(name, static_cast<Uint32>(size));
}

} // namespace Pegasus
