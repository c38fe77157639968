// Registry keys and log files that a test sets up through the ordinary Windows calls, so that the
// same cases run against the Linux stand-in and against the registry of Wine.
#ifndef RECORDLOG_TESTS_REGISTRYFIXTURE_H
#define RECORDLOG_TESTS_REGISTRYFIXTURE_H

#include <qv/win32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace recordlogtest {

// The computer's DNS host name, as the reader and the provider read it.
inline std::string dnsHostName()
{
    char name[256] = {};
    DWORD size = sizeof name;
    GetComputerNameExA(ComputerNameDnsHostname, name, &size);
    return name;
}

// A registry key made for one test below `root`, deleted with everything in it at the end.
class TestKey {
public:
    TestKey(HKEY root, std::string path) : root_(root), path_(std::move(path))
    {
        EXPECT_EQ(RegCreateKeyExA(root_, path_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key_, nullptr),
                  ERROR_SUCCESS)
            << path_;
    }
    ~TestKey()
    {
        RegCloseKey(key_);
        RegDeleteTreeA(root_, path_.c_str());
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    HKEY get() const { return key_; }

    // A value with exactly these bytes, whatever its type says.
    void setRaw(const char* name, DWORD type, const std::string& bytes) const
    {
        EXPECT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    void setDword(const char* name, std::uint32_t value) const
    {
        std::string bytes(4, '\0');
        for (unsigned i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
        }
        setRaw(name, REG_DWORD, bytes);
    }
    // A text value stored with its terminator.
    void setText(const char* name, const std::string& text, DWORD type = REG_EXPAND_SZ) const
    {
        setRaw(name, type, text + std::string(1, '\0'));
    }

private:
    HKEY root_;
    std::string path_;
    HKEY key_ = nullptr;
};

// A folder of its own in the temporary folder, removed at the end. A random part keeps runs of the
// suite at once (several build folders) apart.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("qv-recordlog-" + name + "-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A file of `size` bytes (sparse where the file system allows it); its path.
    std::string file(const std::string& name, std::uintmax_t size) const
    {
        std::filesystem::path const file = path_ / name;
        std::ofstream(file, std::ios::binary).close();
        std::filesystem::resize_file(file, size);
        return file.string();
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace recordlogtest

#endif
