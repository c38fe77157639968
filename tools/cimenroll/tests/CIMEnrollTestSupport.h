// Test support for cimenroll: runs the command as main does, with its output captured, and
// reaches the fields that no option sets.
#ifndef CIMENROLL_TESTS_CIMENROLLTESTSUPPORT_H
#define CIMENROLL_TESTS_CIMENROLLTESTSUPPORT_H

#include "CIMEnrollCommand.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace Pegasus {

struct CIMEnrollCommandTestAccess {
    static Uint32 operationType(const CIMEnrollCommand& c) { return c._operationType; }
    static std::string configFile(const CIMEnrollCommand& c) { return c._configFile.getCString().str(); }
    static std::string serverLocation(const CIMEnrollCommand& c) { return c._serverLocation.getCString().str(); }
    static std::string certificatePath(const CIMEnrollCommand& c) { return c._certificatePath.getCString().str(); }
    static std::string port(const CIMEnrollCommand& c) { return c._port.getCString().str(); }
    static std::string endpointIP(const CIMEnrollCommand& c) { return c._endpointIP.getCString().str(); }
    static bool verbose(const CIMEnrollCommand& c) { return c._verbose; }
    static Uint32 timeout(const CIMEnrollCommand& c) { return c._timeout; }
    static void setTimeout(CIMEnrollCommand& c, Uint32 milliseconds) { c._timeout = milliseconds; }
};

struct EnrollRun {
    int exitCode = 0;
    std::string out;
    std::string err;
};

inline EnrollRun runEnroll(std::vector<std::string> args, const std::function<void(CIMEnrollCommand&)>& prepare = {})
{
    args.insert(args.begin(), "cimenroll");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    CIMEnrollCommand command;
    if (prepare) {
        prepare(command);
    }
    std::ostringstream out;
    std::ostringstream err;
    EnrollRun run;
    run.exitCode = runCimEnroll(command, static_cast<int>(args.size()), argv.data(), out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A folder of files for one test, removed with it.
class TestFolder {
public:
    TestFolder()
    {
        static int count = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("cimenroll-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(++count));
        std::filesystem::create_directories(path_);
    }
    ~TestFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Writes a file (binary) and returns its path.
    // Writes a file (binary; its name in UTF-8) and returns its path in UTF-8.
    std::string write(const std::string& name, const std::string& content) const
    {
        std::filesystem::path const file = path_ / std::filesystem::u8path(name);
        std::ofstream(file, std::ios::binary) << content;
        return file.generic_u8string();
    }
    // The folder's path with name after it, as bytes.
    std::string path(const std::string& name) const { return path_.generic_u8string() + "/" + name; }
    // A link at name to target (relative to the folder unless absolute) and its path; empty when
    // links cannot be made here.
    std::string link(const std::string& target, const std::string& name) const
    {
        std::error_code ec;
        std::filesystem::create_symlink(std::filesystem::u8path(target), path_ / std::filesystem::u8path(name), ec);
        return ec ? std::string() : path(name);
    }
    // A FIFO at name and its path; empty where there are none (the Windows form).
    std::string fifo(const std::string& name) const
    {
#if defined(_WIN32)
        (void)name;
        return std::string();
#else
        return ::mkfifo(path(name).c_str(), 0600) == 0 ? path(name) : std::string();
#endif
    }

private:
    std::filesystem::path path_;
};

} // namespace Pegasus

#endif
