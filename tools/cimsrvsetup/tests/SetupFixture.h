// A scratch agent root for one test, in the spelling of the system the test runs on, and the
// files, environment and working directory a setup run touches, restored afterwards.
#ifndef CIMSRVSETUP_TESTS_SETUPFIXTURE_H
#define CIMSRVSETUP_TESTS_SETUPFIXTURE_H

#include "SetupLog.h"

#include <qv/win32_setup.h>
#include <qv/win32_setup_testing.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace cimsrvsetup::testing {

namespace fs = std::filesystem;

// How the system words a full disk, the failure of a new file that cannot be had.
#if defined(_WIN32)
const char* const kDiskFull = "system error 112";
#else
const char* const kDiskFull = "No space left on device";
#endif

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // Text-mode files of the Windows form end their lines with CR LF.
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            result += text[i];
        }
    }
    return result;
}

// The file's bytes as they are.
inline std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The lines appear in the text in this order (others may lie between them).
inline ::testing::AssertionResult containsInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    std::size_t pos = 0;
    for (const std::string& line : lines) {
        std::size_t const found = text.find(line, pos);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "missing (in this order): \"" << line << "\"\nin:\n" << text;
        }
        pos = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

class SetupFixture : public ::testing::Test {
protected:
    // The root's last folder holds blanks and characters a shell would read, and the root is
    // passed with a backslash before it in both forms (Linux reads it as a slash), so that the
    // root with forward slashes and the root as passed are different texts.
    void SetUp() override
    {
        std::string const name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string safe;
        for (char c : name) {
            safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        // Runs of other builds on this machine share the temporary folder: a random part keeps
        // their roots apart.
        scratch_ = fs::temp_directory_path() / ("cimsrvsetup-" + safe + "-" + std::to_string(std::random_device{}()));
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        rootPath_ = scratch_ / "agent root;$(touch injected)";
        root_ = nativeString(scratch_) + "\\agent root;$(touch injected)";
        fs::create_directories(rootPath_);
        for (const char* variable : {"PATH", "CommonProgramFiles", "ProgramFiles", "OPENSSL_CONF", "RANDFILE",
                                     "QV_FAKE_OPENSSL_MODE", "QV_FAKE_OPENSSL_RECORD"}) {
            std::string value;
            saved_[variable] =
                qv::win32::getEnvironment(variable, value) ? std::optional<std::string>(value) : std::nullopt;
        }
        qv::win32::getCurrentDirectory(cwd_);
        setEnv("CommonProgramFiles", nativeString(scratch_ / "common"));
        setEnv("ProgramFiles", nativeString(scratch_ / "programs"));
    }

    void TearDown() override
    {
        CloseLogFile();
        qv::win32::setCurrentDirectory(cwd_);
        // What was unset is unset again; a variable set to "" would still be set.
        for (const auto& [variable, value] : saved_) {
            qv::win32::ErrorCode error = 0;
            if (value) {
                qv::win32::setEnvironment(variable, *value, error);
            } else {
                qv::win32::testing::unsetEnvironment(variable);
            }
        }
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    static std::string nativeString(fs::path path) { return path.make_preferred().string(); }

    static void setEnv(const std::string& name, const std::string& value)
    {
        qv::win32::ErrorCode error = 0;
        ASSERT_TRUE(qv::win32::setEnvironment(name, value, error)) << name;
    }

    // The root as the installer passes it.
    std::string root() const { return root_; }
    fs::path rootPath() const { return rootPath_; }
    fs::path scratch() const { return scratch_; }

    fs::path rootPath_;
    std::string root_;
    fs::path scratch_;
    std::string cwd_;
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace cimsrvsetup::testing

#endif
