/*
 * Google Test cases for DataFile, a file of records keyed by wide strings with byte data. They
 * cover persistence and order across objects, open modes, another object's changes seen under a
 * FileLock, rereads as the file shrinks and grows, refusal of damaged files, and exclusion between
 * threads holding the lock. The fixture gives each test its own temporary directory and record
 * file path.
 */
#include <rqcommon/DataFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using RQ::DataFile;
using RQ::File;

std::vector<unsigned char> bytes(const std::string& text)
{
    // Takes the string's full size, so embedded NUL bytes are kept.
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A random part keeps runs of the suite at once (several build folders) apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("rqcommon_datafile_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "_" + std::to_string(std::random_device{}()));
        // Removed first, so a leftover directory of the same name starts empty.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "records.dat";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    File::Path path() const { return File::Path(file_.wstring()); }

    std::filesystem::path dir_;
    std::filesystem::path file_;
};

TEST_F(DataFileTest, KeepsRecordsInOrderAcrossObjects)
{
    {
        // The inner scope closes the first object before the second one reads, so the reads come
        // from the file.
        DataFile f(path());
        ASSERT_TRUE(f.open(File::ReadWrite | File::Create));
        EXPECT_EQ(f.size(), 0u);
        f.insert(DataFile::Record(L"a", bytes("1")));
        f.insert(DataFile::Record(L"b\u00E9", bytes(std::string("\0\xFF", 2))));
        f.insert(DataFile::Record(L"c", bytes("")));
        // Removal and replacement match on the key alone: "a" is removed even though its stored
        // data is "1", not empty. An unknown key returns false.
        EXPECT_TRUE(f.remove(DataFile::Record(L"a", {})));
        EXPECT_FALSE(f.remove(DataFile::Record(L"zz", {})));
        EXPECT_TRUE(f.replace(DataFile::Record(L"c", {}), DataFile::Record(L"d", bytes("4"))));
        EXPECT_FALSE(f.replace(DataFile::Record(L"zz", {}), DataFile::Record(L"e", {})));
    }
    DataFile g(path());
    ASSERT_TRUE(g.open(File::Read));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].getKey(), L"b\u00E9");
    EXPECT_EQ(g[0].getData(), bytes(std::string("\0\xFF", 2)));
    EXPECT_EQ(g[1].getKey(), L"d");
    EXPECT_EQ(g[1].getData(), bytes("4"));
    // An index past the end throws out_of_range, and inserting through an object opened for
    // reading only throws FileError.
    EXPECT_THROW(g[2], std::out_of_range);
    EXPECT_THROW(g.insert(DataFile::Record(L"x", {})), RQ::FileError);
}

TEST_F(DataFileTest, OpenModes)
{
    DataFile f(path());
    // Without Create, a missing file is not opened. size on an unopened object throws, and closing
    // an already closed object returns false.
    EXPECT_FALSE(f.open(File::ReadWrite));
    EXPECT_FALSE(f.isOpen());
    EXPECT_THROW(f.size(), RQ::FileError);
    EXPECT_TRUE(f.open(File::ReadWrite | File::Create));
    EXPECT_TRUE(std::filesystem::exists(file_));
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.close());
}

TEST_F(DataFileTest, SeesChangesOfAnotherObjectWhenLocked)
{
    DataFile a(path());
    DataFile b(path());
    ASSERT_TRUE(a.open(File::ReadWrite | File::Create));
    ASSERT_TRUE(b.open(File::ReadWrite));
    // b reads before a's insert. Taking the lock makes b see a's record.
    EXPECT_EQ(b.size(), 0u);
    a.insert(DataFile::Record(L"k", bytes("v")));
    RQ::FileLock lock(b);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].getKey(), L"k");
}

// One object reads the file at every lock while another shrinks it, grows it and cuts it short:
// each read holds that version's records and nothing of a longer one read before.
TEST_F(DataFileTest, ReadsEachVersionWholeAsTheFileShrinksAndGrows)
{
    DataFile writer(path());
    DataFile reader(path());
    ASSERT_TRUE(writer.open(File::ReadWrite | File::Create));
    ASSERT_TRUE(reader.open(File::ReadWrite));
    // Records of 5000 bytes each make the later shrink leave a much shorter file than the one the
    // reader read before.
    std::string const large(5000, 'L');
    writer.insert({DataFile::Record(L"first", bytes(large)), DataFile::Record(L"second", bytes(large)),
                   DataFile::Record(L"third", bytes(large))});
    ASSERT_EQ(reader.size(), 3u);

    writer.remove(DataFile::Record(L"first", {}));
    writer.remove(DataFile::Record(L"third", {}));
    writer.replace(DataFile::Record(L"second", {}), DataFile::Record(L"small", bytes("s")));
    // After two removals and one replacement, the reader must see only "small", with none of the
    // larger version's records.
    ASSERT_EQ(reader.size(), 1u);
    EXPECT_EQ(reader[0].getKey(), L"small");
    EXPECT_EQ(reader[0].getData(), bytes("s"));

    // The reader's own change writes what it read and the new record, nothing more.
    reader.insert(DataFile::Record(L"after", bytes("a")));
    // The reader's insert writes "small" then "after", so the writer sees exactly two records.
    ASSERT_EQ(writer.size(), 2u);
    EXPECT_EQ(writer[1].getKey(), L"after");

    writer.insert(DataFile::Record(L"grown", bytes(large + large)));
    ASSERT_EQ(reader.size(), 3u);
    EXPECT_EQ(reader[2].getData(), bytes(large + large));

    // A file cut short after a longer one was read is damaged, not completed by what was read.
    std::string const whole = slurp(file_);
    // Cuts the last 4 bytes. The reader must report damage rather than fill the gap from its
    // earlier, longer read.
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 4);
    EXPECT_THROW(reader.size(), RQ::FileError);
}

struct Damage {
    const char* name;
    std::size_t cut;   // bytes cut off the end
    std::size_t flip;  // offset of a byte to change (0: none)
    const char* extra; // bytes appended
};

class DataFileDamage : public DataFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DataFileDamage, IsReportedAndChangesNothing)
{
    {
        DataFile f(path());
        ASSERT_TRUE(f.open(File::ReadWrite | File::Create));
        f.insert(DataFile::Record(L"key", bytes("data")));
    }
    std::string content = slurp(file_);
    // Applies the damage in order: cut bytes off the end, flip bit 0x40 at the given offset, then
    // append extra bytes.
    content.resize(content.size() - GetParam().cut);
    if (GetParam().flip != 0) {
        content[GetParam().flip] = static_cast<char>(content[GetParam().flip] ^ 0x40);
    }
    content += GetParam().extra;
    {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out << content;
    }
    DataFile f(path());
    ASSERT_TRUE(f.open(File::ReadWrite));
    // Reading, inserting and taking the lock all fail with "is damaged". The final comparison
    // shows that no failed call rewrote the file.
    EXPECT_THROW(f.size(), RQ::FileError);
    EXPECT_THROW(f.insert(DataFile::Record(L"new", bytes("x"))), RQ::FileError);
    try {
        RQ::FileLock lock(f);
        FAIL() << "no error";
    } catch (const RQ::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
    }
    EXPECT_EQ(slurp(file_), content);
}

// Each case's name field becomes its test name.
INSTANTIATE_TEST_SUITE_P(Cases, DataFileDamage,
                         ::testing::Values(Damage{"Truncated", 3, 0, ""}, Damage{"TruncatedHeader", 20, 0, ""},
                                           Damage{"FlippedData", 0, 27, ""}, Damage{"FlippedMagic", 0, 1, ""},
                                           Damage{"Appended", 0, 0, "xyz"}),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, LockExcludesOtherThreads)
{
    {
        DataFile f(path());
        ASSERT_TRUE(f.open(File::ReadWrite | File::Create));
        f.insert(DataFile::Record(L"counter", bytes("0")));
    }
    // Four threads doing 25 rounds each make 100 increments. A read-modify-write without exclusion
    // could lose some of them and end below 100.
    constexpr int threads = 4;
    constexpr int rounds = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([this] {
            // Each thread opens its own DataFile, so the lock has to exclude other objects on the
            // same path, not just its own object.
            DataFile f(path());
            f.open(File::ReadWrite);
            for (int i = 0; i < rounds; ++i) {
                RQ::FileLock lock(f);
                const DataFile::Record& old = f[0];
                int const value = std::stoi(std::string(old.getData().begin(), old.getData().end()));
                // old is matched by its key "counter", so the replace overwrites the record just
                // read.
                f.replace(old, DataFile::Record(L"counter", bytes(std::to_string(value + 1))));
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    DataFile f(path());
    ASSERT_TRUE(f.open(File::Read));
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].getData(), bytes(std::to_string(threads * rounds)));
}

} // namespace
