// Record files among other users and other spellings of their path: links planted beside the
// file, a permissive umask, readers without write access, aliased paths, other stores' names,
// and what is not a regular file at the record file's or lock file's name.
#include <rqcommon/ChildProcess.h>
#include <rqcommon/DataFile.h>

#include <qv/testing/Umask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <grp.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace stdfs = std::filesystem;
using RQ::DataFile;
using RQ::File;

std::vector<unsigned char> bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string slurp(const stdfs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write(const stdfs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Runs body in a child process and gives its exit code, or -1 when it has not ended within the
// deadline (it is then killed). Where processes cannot be copied, body runs here.
int runBounded(const std::function<void()>& body, std::chrono::seconds deadline = std::chrono::seconds(20))
{
    if (!RQ::testing::ChildProcess::supported()) {
        body();
        return 0;
    }
    RQ::testing::ChildProcess child(body);
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ended.wait_for(lock, deadline, [&] { return done; })) {
            killed = true;
            child.kill();
        }
    });
    const int code = child.wait();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    return killed ? -1 : code;
}

void check(bool condition, const std::string& what)
{
    if (!condition) {
        throw std::runtime_error(what);
    }
}

class RecordFileSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A random part keeps runs of the suite at once (several build folders) apart.
        dir_ = stdfs::temp_directory_path() /
               ("rqcommon_safety_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(std::random_device{}()));
        stdfs::remove_all(dir_);
        stdfs::create_directories(dir_);
        file_ = dir_ / "records.dat";
    }
    void TearDown() override
    {
        std::error_code ignored;
        stdfs::permissions(dir_, stdfs::perms::owner_all, stdfs::perm_options::add, ignored);
        stdfs::remove_all(dir_, ignored);
    }

    File::Path path() const { return File::Path(file_.wstring()); }

    void store(const std::wstring& key, const std::string& data)
    {
        DataFile f(path());
        ASSERT_TRUE(f.open(File::ReadWrite | File::Create));
        f.insert(DataFile::Record(key, bytes(data)));
    }

    stdfs::path dir_;
    stdfs::path file_;
};

// A link planted at a temporary file's name redirects no write: the store stays a plain file and
// what the link points to is neither changed nor made.
TEST_F(RecordFileSafety, PlantedLinkAtTemporaryNameRedirectsNothing)
{
    struct Case {
        const char* target;
        bool targetExists;
    };
    for (const Case& c : {Case{"victim.txt", true}, Case{"made-by-link.txt", false}}) {
        SCOPED_TRACE(c.target);
        stdfs::remove_all(dir_);
        stdfs::create_directories(dir_);
        stdfs::path const target = dir_ / c.target;
        if (c.targetExists) {
            write(target, "victim");
        }
        std::error_code error;
        stdfs::create_symlink(target, dir_ / "records.dat.~new.a1B2c3", error);
        if (error) {
            GTEST_SKIP() << "no symbolic links here: " << error.message();
        }
        store(L"k", "v");
        store(L"k2", "v2");
        EXPECT_FALSE(stdfs::is_symlink(file_));
        EXPECT_EQ(stdfs::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(slurp(target), "victim");
        }
        DataFile f(path());
        ASSERT_TRUE(f.open(File::Read));
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[1].getKey(), L"k2");
    }
}

// Temporary files that a writer killed mid-write left behind go with the next write; other files
// of similar names stay, among them other stores whose names end like a temporary file of
// another time.
TEST_F(RecordFileSafety, NextWriteRemovesStaleTemporaries)
{
    store(L"k", "v");
    const std::vector<std::string> stale = {"records.dat.~new.a1B2c3", "records.dat.~new.000000"};
    const std::vector<std::string> others = {"records.dat.new", "records.dat.new.a1B2c3", "records.dat.~new.a1B2c3d",
                                             "records.dat.~new.a1-2c3", "records.dat.~newer", "other.dat.~new.a1B2c3",
                                             // Another record file's temporary file of the same name length.
                                             "recordz.dat.~new.a1B2c3", "xecords.dat.~new.a1B2c3",
                                             // One character away from the temporary form.
                                             "records.dat.~new.a1B2c", "records.dat.~nev.a1B2c3",
                                             "records.dat-~new.a1B2c3", "records.da.~new.a1B2c3",
                                             "records.dat.~new_a1B2c3", "records.dat.~new.a1B2c~"};
    for (const std::string& name : stale) {
        write(dir_ / name, "half a record file");
    }
    for (const std::string& name : others) {
        write(dir_ / name, "someone else's");
    }
    store(L"k2", "v2");
    for (const std::string& name : stale) {
        EXPECT_FALSE(stdfs::exists(dir_ / name)) << name;
    }
    for (const std::string& name : others) {
        EXPECT_EQ(slurp(dir_ / name), "someone else's") << name;
    }
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(dir_)) {
        std::string const name = entry.path().filename().string();
        EXPECT_TRUE(name == "records.dat" || name == "records.dat.lock" ||
                    std::find(others.begin(), others.end(), name) != others.end())
            << "left behind: " << name;
    }
}

// A store named like another store's temporary file would be removed by that store's writers:
// no store can have such a name. A store whose name only looks similar is kept.
TEST_F(RecordFileSafety, TemporaryNameIsNoStoreName)
{
    DataFile refused(File::Path((dir_ / "records.dat.~new.a1B2c3").wstring()));
    try {
        refused.open(File::ReadWrite | File::Create);
        FAIL() << "a store of a temporary file's name was opened";
    } catch (const RQ::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("the form of a temporary file"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(stdfs::exists(dir_ / "records.dat.~new.a1B2c3"));

    DataFile neighbour(File::Path((dir_ / "records.dat.new").wstring()));
    ASSERT_TRUE(neighbour.open(File::ReadWrite | File::Create));
    neighbour.insert(DataFile::Record(L"n", bytes("neighbour")));
    store(L"k", "v");
    store(L"k2", "v2");
    DataFile again(File::Path((dir_ / "records.dat.new").wstring()));
    ASSERT_TRUE(again.open(File::Read));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].getKey(), L"n");
}

// Holding the lock through one spelling of the path and taking it through another in the same
// thread is one lock taken twice, not a wait for itself; so is a second object made after the
// file's directory, when the first was made before it.
TEST_F(RecordFileSafety, AliasedPathsShareOneLock)
{
    struct Case {
        const char* name;
        stdfs::path second;
        bool firstBeforeDirectory;
    };
    for (const Case& c :
         {Case{"dot", dir_ / "." / "records.dat", false}, Case{"dot-dot", dir_ / "sub" / ".." / "records.dat", false},
          Case{"directory made between", file_, true}}) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(dir_);
        const int code = runBounded([&] {
            DataFile a(path());
            if (!c.firstBeforeDirectory) {
                stdfs::create_directories(dir_);
            }
            stdfs::create_directories(dir_ / "sub");
            DataFile b(File::Path(c.second.wstring()));
            check(a.open(File::ReadWrite | File::Create) && b.open(File::ReadWrite), "open");
            RQ::FileLock first(a);
            RQ::FileLock second(b);
            b.insert(DataFile::Record(L"k", bytes("v")));
            check(b.size() == 1, "the record");
        });
        EXPECT_EQ(code, 0) << (code == -1 ? "the second lock waited for the first" : "failed");
    }
}

#if !defined(_WIN32)

mode_t modeOf(const stdfs::path& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

using qv::testing::ScopedUmask;

class RecordFileUmask : public RecordFileSafety, public ::testing::WithParamInterface<mode_t> {};

// Whatever the umask, the store and its lock file are made the owner's alone; a mode that a
// deployment gives the store (set-group-ID and sticky bits included) stays through later writes.
TEST_P(RecordFileUmask, FilesAreOwnerOnly)
{
    const ScopedUmask mask(GetParam());
    store(L"k", "v");
    stdfs::path const lockFile = file_.string() + ".lock";
    EXPECT_EQ(modeOf(file_), static_cast<mode_t>(0600));
    EXPECT_EQ(modeOf(lockFile), static_cast<mode_t>(0600));
    for (mode_t deployed : {0640, 0664, 03660}) {
        ASSERT_EQ(::chmod(file_.c_str(), deployed), 0);
        store(L"k2", "v2");
        EXPECT_EQ(modeOf(file_), deployed);
    }
}

// A reader with read access only (the lock file and the directory unwritable for it) reads the
// store, whether the lock file is there or not; a writer there is refused. As root the reader
// runs as another user, since permissions do not stop root.
TEST_F(RecordFileSafety, ReadOnlyReaderReads)
{
    for (bool lockFileThere : {true, false}) {
        SCOPED_TRACE(lockFileThere ? "lock file there" : "no lock file");
        stdfs::permissions(dir_, stdfs::perms::owner_all);
        stdfs::remove_all(dir_);
        stdfs::create_directories(dir_);
        store(L"k", "v");
        stdfs::path const lockFile = file_.string() + ".lock";
        if (lockFileThere) {
            ::chmod(lockFile.c_str(), 0444);
        } else {
            stdfs::remove(lockFile);
        }
        ::chmod(file_.c_str(), 0644);
        ::chmod(dir_.c_str(), 0555);
        const int code = runBounded([&] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                ::_exit(77);
            }
            DataFile reader(path());
            check(reader.open(File::Read), "open for reading");
            check(reader.size() == 1 && reader[0].getKey() == L"k", "the record");
            DataFile writer(path());
            check(writer.open(File::ReadWrite), "open for writing");
            try {
                writer.insert(DataFile::Record(L"k2", bytes("v2")));
            } catch (const RQ::FileError&) {
                return;
            }
            throw std::runtime_error("a writer without write access wrote");
        });
        if (code == 77) {
            GTEST_SKIP() << "cannot run as another user";
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(stdfs::exists(lockFile), lockFileThere);
    }
}

// What is not a regular file at the record file's or the lock file's name, and a record file
// past the size bound, fail every operation at once with a clear error: nothing waits on a FIFO
// or reads a device without end.
TEST_F(RecordFileSafety, HostileFilesFailAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(const stdfs::path& file)> plant;
        const char* expected;
    };
    const Case cases[] = {
        {"FIFO as the record file", [](const stdfs::path& f) { ::mkfifo(f.c_str(), 0600); }, "not a regular file"},
        {"link to a device as the record file", [](const stdfs::path& f) { stdfs::create_symlink("/dev/zero", f); },
         "not a regular file"},
        {"directory as the record file", [](const stdfs::path& f) { stdfs::create_directory(f); },
         "not a regular file"},
        {"record file past 256 MiB",
         [](const stdfs::path& f) {
             write(f, "");
             stdfs::resize_file(f, 256u * 1024u * 1024u + 1u);
         },
         "larger than 268435456 bytes"},
        {"FIFO as the lock file",
         [](const stdfs::path& f) {
             write(f, "");
             ::mkfifo((f.string() + ".lock").c_str(), 0600);
         },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(dir_);
        stdfs::create_directories(dir_);
        c.plant(file_);
        const int code = runBounded(
            [&] {
                DataFile f(path());
                check(f.open(File::ReadWrite), "open");
                for (int operation = 0; operation < 2; ++operation) {
                    try {
                        if (operation == 0) {
                            f.size();
                        } else {
                            f.insert(DataFile::Record(L"k", bytes("v")));
                        }
                    } catch (const RQ::FileError& e) {
                        check(std::string(e.what()).find(c.expected) != std::string::npos, e.what());
                        continue;
                    }
                    throw std::runtime_error("an operation succeeded");
                }
            },
            std::chrono::seconds(10));
        EXPECT_EQ(code, 0) << (code == -1 ? "an operation waited or read without end" : "failed");
    }
}

// A rewrite by another user who may give files away (root) keeps the record file's owner and
// group, so the service that owns the store is not locked out of it.
TEST_F(RecordFileSafety, RewriteKeepsTheOwner)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged process can give a file to another user";
    }
    // The service's store: its directory, record file and lock file.
    store(L"k", "v");
    for (const stdfs::path& own : {dir_, file_, stdfs::path(file_.string() + ".lock")}) {
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0) << own;
    }
    ::chmod(file_.c_str(), 0640);
    store(L"k2", "v2");
    struct stat info;
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, static_cast<uid_t>(65534));
    EXPECT_EQ(info.st_gid, static_cast<gid_t>(65534));
    EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(0640));
    const int code = runBounded([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(77);
        }
        DataFile owner(path());
        check(owner.open(File::ReadWrite), "open");
        owner.insert(DataFile::Record(L"k3", bytes("v3")));
    });
    if (code != 77) {
        EXPECT_EQ(code, 0) << "the owning user could not write its store again";
    }
}

struct OwnerCase {
    const char* name;
    long owner; // -1: this process's user
    long group; // -1: this process's group
    mode_t mode;
    long folderGroup = -1; // new files in the folder take this group (set-group-ID folder); -1: none
};

// The service's store, its lock file gone (a restore, a clean-up), written by root: the lock file
// made again and the rewritten record file keep the store's owner, group and mode, each on its
// own and whatever the umask, so that the service is not locked out of its own store.
TEST_P(RecordFileUmask, LockFileMadeAgainAndRewriteKeepTheStoresRights)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged process can give a file to another user";
    }
    const OwnerCase cases[] = {
        {"owner and group differ", 12345, 23456, 0640},
        {"owner alone differs", 12345, -1, 0604},
        {"group alone differs", -1, 23456, 0660},
        {"the writer's own owner and group, in a folder whose new files take another group", -1, -1, 0640, 34567},
        // A change of owner clears these bits: they are given after it.
        {"set-user-ID, set-group-ID and sticky bits of another owner and group", 12345, 23456, 07660},
    };
    const ScopedUmask mask(GetParam());
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.name);
        stdfs::remove_all(dir_);
        stdfs::create_directories(dir_);
        store(L"k", "v");
        const uid_t owner = c.owner >= 0 ? static_cast<uid_t>(c.owner) : ::geteuid();
        const gid_t group = c.group >= 0 ? static_cast<gid_t>(c.group) : ::getegid();
        ASSERT_EQ(::chown(file_.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(file_.c_str(), c.mode), 0);
        if (c.folderGroup >= 0) {
            ASSERT_EQ(::chown(dir_.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(c.folderGroup)), 0);
            ASSERT_EQ(::chmod(dir_.c_str(), 02775), 0);
        }
        stdfs::path const lockFile = file_.string() + ".lock";
        stdfs::remove(lockFile);

        store(L"k2", "v2");
        for (const stdfs::path& made : {file_, lockFile}) {
            struct stat info;
            ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
            EXPECT_EQ(info.st_uid, owner) << made;
            EXPECT_EQ(info.st_gid, group) << made;
            EXPECT_EQ(info.st_mode & 07777, c.mode) << made;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Umasks, RecordFileUmask, ::testing::ValuesIn(qv::testing::kUmasks),
                         [](const ::testing::TestParamInfo<mode_t>& info) { return qv::testing::umaskName(info.param); });

// A user who may not give files away makes the lock file its own, with the store's group (which
// it belongs to) and mode, so that the store's group can still take the lock.
TEST_F(RecordFileSafety, LockFileMadeByAnotherUserTakesTheGroupAndMode)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged process can run as another user";
    }
    store(L"k", "v");
    ASSERT_EQ(::chown(file_.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(file_.c_str(), 0660), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    stdfs::path const lockFile = file_.string() + ".lock";
    stdfs::remove(lockFile);
    const int code = runBounded([&] {
        const gid_t groups[] = {23456};
        if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(77);
        }
        DataFile writer(path());
        check(writer.open(File::ReadWrite), "open");
        writer.insert(DataFile::Record(L"k2", bytes("v2")));
    });
    if (code == 77) {
        GTEST_SKIP() << "cannot run as another user";
    }
    ASSERT_EQ(code, 0);
    for (const stdfs::path& made : {lockFile, file_}) {
        struct stat info;
        ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_uid, static_cast<uid_t>(65534)) << made;
        EXPECT_EQ(info.st_gid, static_cast<gid_t>(23456)) << made;
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(0660)) << made;
    }
}

// A process that opens the lock file while another makes it finds it with the store's owner,
// group and mode, or not at all. The maker runs under ptrace and is stopped at each of its
// system calls, where the lock file's name is looked at.
TEST_F(RecordFileSafety, LockFileIsNeverSeenWithItsMakersRights)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged process can give a file to another user";
    }
    store(L"k", "v");
    ASSERT_EQ(::chown(file_.c_str(), 12345, 23456), 0);
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    stdfs::path const lockFile = file_.string() + ".lock";
    stdfs::remove(lockFile);

    const pid_t maker = ::fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(77);
        }
        ::raise(SIGSTOP);
        try {
            DataFile reader(path());
            reader.open(File::Read);
            ::_exit(reader.size() == 1 ? 0 : 2);
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(maker, &status, 0), maker);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "this system lets no process trace another";
    }
    ASSERT_TRUE(WIFSTOPPED(status));
    ::ptrace(PTRACE_SETOPTIONS, maker, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    std::vector<std::string> seen;
    int signal = 0;
    while (true) {
        ASSERT_EQ(::ptrace(PTRACE_SYSCALL, maker, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))), 0);
        ASSERT_EQ(::waitpid(maker, &status, 0), maker);
        if (!WIFSTOPPED(status)) {
            break;
        }
        signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
        struct stat info;
        if (::lstat(lockFile.c_str(), &info) == 0 &&
            (info.st_uid != 12345 || info.st_gid != 23456 || (info.st_mode & 07777) != 0640)) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
            seen.push_back(std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid) + " mode " + mode);
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(stdfs::exists(lockFile));
    EXPECT_EQ(seen, std::vector<std::string>());
}

#endif

} // namespace
