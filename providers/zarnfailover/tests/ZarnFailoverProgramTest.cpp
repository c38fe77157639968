// The fabric failover provider served by the cimhost program, one process per subscription
// (`watch-indications`), as CIM server processes serve it: over scratch data folders with names in
// any script, with what an administrator or an attacker leaves at the names of the cache, with a
// message catalogue beside the process, and with several processes after one change.
#include <rqcommon/File.h>

#include <qv/win32_setup.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

constexpr char kUuidA[] = "4C4C4544-0042-3510-8052-B4C04F384D32";
constexpr char kUuidB[] = "4C4C4544-0047-3610-8031-C7C04F395A11";
constexpr char kEnglishText[] =
    "A fabric failover occurred: the identifier of the managed computer system has changed.";
// How long one host process may take; a hung one fails the test.
constexpr std::chrono::seconds kDeadline{90};

std::string quoted(const stdfs::path& path)
{
    stdfs::path native = path;
    return "\"" + native.make_preferred().string() + "\"";
}

// At most the first 64 KiB of the file.
std::string readText(const stdfs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text(64 * 1024, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

void writeText(const stdfs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

void setSetting(const char* name, const std::string& value)
{
    qv::win32::ErrorCode error = 0;
    ASSERT_TRUE(qv::win32::setEnvironment(name, value, error)) << name << ": error " << error;
}

// What one host process printed.
struct HostRun {
    std::string output;

    std::size_t indications() const
    {
        std::size_t count = 0;
        for (std::size_t at = output.find("instance of QvoLMR_ZarnFailoverAdapter"); at != std::string::npos;
             at = output.find("instance of QvoLMR_ZarnFailoverAdapter", at + 1)) {
            ++count;
        }
        return count;
    }

    // The value of the one indication's property as printed (a quoted text), or empty.
    std::string property(const std::string& name) const
    {
        std::string const start = "  " + name + " = \"";
        std::size_t const at = output.find(start);
        if (at == std::string::npos) {
            return std::string();
        }
        std::size_t const end = output.find("\"\n", at + start.size());
        return output.substr(at + start.size(), end - at - start.size());
    }
};

// A scratch folder of the test's own, with computer-system fixtures, running host processes from
// it (their working directory) with the settings the test made.
class ProgramFailover : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '.';
            }
        }
        // A random part keeps two runs of the suite over one build folder apart: each would
        // otherwise clear and rewrite the other's data folder while its host processes run.
        scratch_ = stdfs::path(FAILOVER_SCRATCH) / (name + "-" + std::to_string(std::random_device{}()));
        stdfs::create_directories(scratch_ / "work");
        data_ = scratch_ / "data";
        stdfs::create_directories(data_);
        setSetting("QV_DATA_DIR", data_.string());
        setSetting("QV_RESOURCE_DIR", "");
        setSetting("QV_LANGUAGE", "en");
    }

    void TearDown() override
    {
        std::error_code ignored; // a hung host left behind may still hold its working directory
        stdfs::remove_all(scratch_, ignored);
    }

    stdfs::path system(const std::string& uuid)
    {
        stdfs::path const file = scratch_ / ("system-" + uuid + ".json");
        writeText(file, "{\"instances\": [{\"class\": \"QvoRQ_ComputerSystem\", \"namespace\": \"root/qvose\",\n"
                        "  \"properties\": {\"CreationClassName\": \"QvoRQ_ComputerSystem\", \"Name\": \"server1\",\n"
                        "                 \"UUID\": \"" +
                            uuid + "\"}}]}\n");
        return file;
    }

    // Runs `count` host processes at once, each serving one subscription over the computer system
    // of the UUID, and waits for them (at most the deadline).
    std::vector<HostRun> serve(const std::string& uuid, int count = 1,
                               const std::function<void()>& whileStarted = nullptr)
    {
        stdfs::path const systemFile = system(uuid);
        struct Shared {
            std::mutex mutex;
            std::condition_variable done;
            int ended = 0;
        };
        auto shared = std::make_shared<Shared>();
        std::vector<stdfs::path> outputs;
        for (int i = 0; i < count; ++i) {
            outputs.push_back(scratch_ / ("host-" + std::to_string(++runs_) + ".txt"));
            // The command starts with `cd`: both command interpreters then take the quotes as given.
            std::string const command =
                "cd " + quoted(scratch_ / "work") + " && " + quoted(CIMHOST_PROGRAM) + " --classes " +
                quoted(FAILOVER_CLASSES) + " --provider ZarnFailoverAdapterProvider=" + quoted(FAILOVER_PROVIDER) +
                " --namespace root/qvorq --classes " + quoted(systemFile) + " --server-model " + serverModel_ +
                " watch-indications " + watched_ + " --seconds 0 > " + quoted(outputs.back()) + " 2>&1";
            // A host that hangs is left behind (detached) once the deadline has passed.
            std::thread([shared, command] {
                std::system(command.c_str());
                std::lock_guard<std::mutex> lock(shared->mutex);
                ++shared->ended;
                shared->done.notify_all();
            }).detach();
        }
        if (whileStarted) {
            whileStarted();
        }
        std::unique_lock<std::mutex> lock(shared->mutex);
        const bool allEnded = shared->done.wait_for(lock, kDeadline, [&] { return shared->ended == count; });
        std::vector<HostRun> result;
        for (const stdfs::path& output : outputs) {
            // The program's lines end with CR LF in the Windows form.
            std::string text = readText(output);
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            result.push_back(HostRun{text});
        }
        EXPECT_TRUE(allEnded) << "a host process did not end within " << kDeadline.count() << " s";
        return result;
    }

    HostRun serveOne(const std::string& uuid) { return serve(uuid).front(); }

    stdfs::path cacheFile() const { return data_ / "chuuid_cache.dat"; }

    std::optional<std::string> cached() const
    {
        if (!stdfs::is_regular_file(stdfs::symlink_status(cacheFile()))) {
            return std::nullopt;
        }
        return readText(cacheFile());
    }

    stdfs::path scratch_;
    stdfs::path data_;
    int runs_ = 0;
    // The server each host process behaves as, and the class of its subscription.
    std::string serverModel_ = "pegasus";
    std::string watched_ = "QvoLMR_ZarnFailoverAdapter";
};

// The server restarted after a board replacement, one host process each start, as each server
// serves the subscription: the first start caches the UUID, the start after the change sends it
// once, the next sends nothing.
class ProgramUnderServer : public ProgramFailover, public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramUnderServer, RestartAfterAChangeSendsOneIndication)
{
    serverModel_ = GetParam();
    const HostRun first = serveOne(kUuidA);
    EXPECT_EQ(first.indications(), 0u) << first.output;
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidA));
    const HostRun changed = serveOne(kUuidB);
    ASSERT_EQ(changed.indications(), 1u) << changed.output;
    EXPECT_EQ(changed.property("UniqueSystemID"), kUuidB);
    const HostRun again = serveOne(kUuidB);
    EXPECT_EQ(again.indications(), 0u) << again.output;
    EXPECT_EQ(cached(), std::optional<std::string>(kUuidB));
}

// With providers in the server's process the provider's short wait keeps its delivery after the
// enable; that order is shown by the provider's suite, where the host holds the up-call instead.
INSTANTIATE_TEST_SUITE_P(Program, ProgramUnderServer, ::testing::Values("pegasus", "sfcb", "plain"));

// A subscription to the process indications (the DMTF class the alert indication derives from)
// reaches the provider and receives the change.
TEST_F(ProgramFailover, SubscriptionToProcessIndicationsReceivesTheChange)
{
    watched_ = "CIM_ProcessIndication";
    writeText(cacheFile(), kUuidA);
    const HostRun run = serveOne(kUuidB);
    ASSERT_EQ(run.indications(), 1u) << run.output;
    EXPECT_EQ(run.property("UniqueSystemID"), kUuidB);
}

// A data folder whose name is not ASCII (valid UTF-8 on Linux; in the Windows form, spelled in the
// active code page of the setting and read wide) holds the cache: the first subscription caches
// the UUID, the second, after the change, raises the indication.
TEST_F(ProgramFailover, DataFolderWithANonAsciiName)
{
    std::wstring const folder = qv::win32::widen(scratch_.string()) + L"/d\u00f6nn\u00e9es";
    std::string const setting = qv::win32::narrow(folder);
    qv::win32::ErrorCode error = 0;
    ASSERT_EQ(qv::win32::createDirectory(setting, error), qv::win32::DirectoryResult::Created) << error;
    setSetting("QV_DATA_DIR", setting);

    const HostRun first = serveOne(kUuidA);
    EXPECT_EQ(first.indications(), 0u) << first.output;
    const HostRun second = serveOne(kUuidB);
    EXPECT_EQ(second.indications(), 1u) << second.output;
    EXPECT_EQ(second.property("UniqueSystemID"), kUuidB);

    std::FILE* cache = qv::win32::openFile(folder + L"/chuuid_cache.dat", "rb");
    ASSERT_NE(cache, nullptr) << "no cache in the folder";
    char text[64] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, cache);
    std::fclose(cache);
    EXPECT_EQ(std::string(text, got), kUuidB);
}

// What is found at the name of the cache or of its lock. A cache that is no regular file (a FIFO,
// a link to a device or to a file) is unreadable: its UUID is empty, so the current one is cached
// (the planted entry replaced) and nothing is sent. A lock that is no regular file leaves the
// cache alone and sends nothing. A cache that is a large regular file is read from its start.
struct Planted {
    const char* label;
    const char* name; // in the data folder
    enum Kind { Fifo, LinkToZeros, LinkToCache, LargeFile } kind;
    std::size_t indications;
    std::optional<std::string> after; // the cache after the subscription
};

void PrintTo(const Planted& planted, std::ostream* out)
{
    *out << planted.label;
}

class HostileCache : public ProgramFailover, public ::testing::WithParamInterface<Planted> {
protected:
    // False when this system cannot make the entry.
    bool plant(const stdfs::path& at, Planted::Kind kind)
    {
        std::error_code error;
        switch (kind) {
        case Planted::Fifo:
            std::system(("mkfifo " + quoted(at) + " > " + quoted(scratch_ / "mkfifo.txt") + " 2>&1").c_str());
            return stdfs::is_fifo(at, error);
        case Planted::LinkToZeros:
            if (!stdfs::exists("/dev/zero", error)) {
                return false;
            }
            stdfs::create_symlink("/dev/zero", at, error);
            return !error;
        case Planted::LinkToCache:
            writeText(scratch_ / "elsewhere.dat", kUuidA);
            stdfs::create_symlink(scratch_ / "elsewhere.dat", at, error);
            return !error;
        case Planted::LargeFile: {
            writeText(at, std::string(kUuidA) + "\n");
            stdfs::resize_file(at, 3ull << 30, error);
            return !error;
        }
        }
        return false;
    }
};

TEST_P(HostileCache, NeitherHangsNorGrows)
{
    const Planted& c = GetParam();
    if (!plant(data_ / c.name, c.kind)) {
        GTEST_SKIP() << "this system cannot make " << c.label;
    }
    const HostRun run = serveOne(kUuidB);
    EXPECT_EQ(run.indications(), c.indications) << run.output;
    EXPECT_EQ(cached(), c.after);
    EXPECT_EQ(readText(scratch_ / "elsewhere.dat"), c.kind == Planted::LinkToCache ? kUuidA : "")
        << "the file a link named was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Program, HostileCache,
    ::testing::Values(Planted{"FifoAsCache", "chuuid_cache.dat", Planted::Fifo, 0, std::string(kUuidB)},
                      Planted{"FifoAsLock", "chuuid_cache.dat.lock", Planted::Fifo, 0, std::nullopt},
                      Planted{"LinkToZerosAsCache", "chuuid_cache.dat", Planted::LinkToZeros, 0, std::string(kUuidB)},
                      Planted{"LinkToAFileAsCache", "chuuid_cache.dat", Planted::LinkToCache, 0, std::string(kUuidB)},
                      Planted{"LargeCache", "chuuid_cache.dat", Planted::LargeFile, 1, std::string(kUuidB)}),
    [](const ::testing::TestParamInfo<Planted>& info) { return std::string(info.param.label); });

// The text of the indication (Description and Message) comes from the catalogue of an absolute
// resource folder, or is the built-in English text: never from a catalogue of the working
// directory, and never from a line longer than 4096 bytes.
struct Catalogue {
    const char* label;
    const char* resourceFolder; // "abs" for the scratch folder "resources", else the setting itself
    const char* where;          // the folder under the scratch folder that holds qvres1_en.txt
    std::string line;           // the catalogue's line (empty: a FIFO)
    std::string expected;
};

void PrintTo(const Catalogue& catalogue, std::ostream* out)
{
    *out << catalogue.label;
}

std::string longText(std::size_t length)
{
    std::string text;
    while (text.size() < length) {
        text += "failover ";
    }
    text.resize(length);
    return text;
}

class MessageCatalogue : public ProgramFailover, public ::testing::WithParamInterface<Catalogue> {};

TEST_P(MessageCatalogue, GivesTheIndicationText)
{
    const Catalogue& c = GetParam();
    stdfs::create_directories(scratch_ / "resources");
    stdfs::path const file = scratch_ / c.where / "qvres1_en.txt";
    if (c.line.empty()) {
        std::system(("mkfifo " + quoted(file) + " > " + quoted(scratch_ / "mkfifo.txt") + " 2>&1").c_str());
        if (!stdfs::is_fifo(file)) {
            GTEST_SKIP() << "this system makes no FIFO";
        }
    } else {
        writeText(file, "MSGID_Other=other\r\n" + c.line + "\r\n");
    }
    std::string const folder = c.resourceFolder;
    setSetting("QV_RESOURCE_DIR", folder == "abs" ? (scratch_ / "resources").string() : folder);
    writeText(cacheFile(), kUuidA);

    const HostRun run = serveOne(kUuidB);
    ASSERT_EQ(run.indications(), 1u) << run.output;
    EXPECT_EQ(run.property("Description"), c.expected);
    EXPECT_EQ(run.property("Message"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Program, MessageCatalogue,
    ::testing::Values(
        Catalogue{"UnsetIgnoresTheWorkingDirectory", "", "work", "MSGID_ZarnFailover=planted text", kEnglishText},
        Catalogue{"UnsetIgnoresAFifoInTheWorkingDirectory", "", "work", "", kEnglishText},
        Catalogue{"RelativeFolderIsNotRead", ".", "work", "MSGID_ZarnFailover=planted text", kEnglishText},
        Catalogue{"AbsoluteFolderIsRead", "abs", "resources", "MSGID_ZarnFailover=Basculement", "Basculement"},
        Catalogue{"LineOfTheBoundIsRead", "abs", "resources", "MSGID_ZarnFailover=" + longText(4096 - 19),
                  longText(511)},
        Catalogue{"LongerLineIsNotRead", "abs", "resources", "MSGID_ZarnFailover=" + longText(4097 - 19), kEnglishText},
        Catalogue{"FifoInTheFolderIsNotRead", "abs", "resources", "", kEnglishText}),
    [](const ::testing::TestParamInfo<Catalogue>& info) { return std::string(info.param.label); });

// Host processes that all enable after one change send one indication between them, and the
// cache ends with the new UUID. They are held at the cache's lock until all have started, so that
// they reach the comparison one right after the other.
TEST_F(ProgramFailover, SeveralProcessesSendOneIndication)
{
    constexpr int kProcesses = 6;
    constexpr int kRounds = 3;
    std::string uuid = kUuidA;
    for (int round = 1; round <= kRounds; ++round) {
        std::string const next = round % 2 == 1 ? kUuidB : kUuidA;
        writeText(cacheFile(), uuid);
        std::vector<HostRun> runs;
        {
            RQ::File cache(RQ::File::Path(qv::win32::widen(cacheFile().string())));
            cache.lock();
            runs = serve(next, kProcesses, [&] {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                cache.unlock();
            });
        }
        std::size_t indications = 0;
        for (const HostRun& run : runs) {
            indications += run.indications();
        }
        EXPECT_EQ(indications, 1u) << "round " << round;
        EXPECT_EQ(cached(), std::optional<std::string>(next)) << "round " << round;
        uuid = next;
    }
}

} // namespace
