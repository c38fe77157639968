// A small file read and replaced whole: what a second reader finds, and what is left beside it.
#include <rqcommon/File.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace stdfs = std::filesystem;
using RQ::File;

class FileContents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A random part keeps runs of the suite at once (several build folders) apart.
        dir_ = stdfs::temp_directory_path() / ("rqcommon_contents_" + std::to_string(std::random_device{}()));
        stdfs::remove_all(dir_);
        stdfs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        stdfs::remove_all(dir_, ignored);
    }

    File::Path path() const { return File::Path((dir_ / "cache.dat").wstring()); }

    stdfs::path dir_;
};

TEST_F(FileContents, MissingFileReadsNothing)
{
    File file(path());
    std::string bytes = "untouched";
    EXPECT_FALSE(file.readContents(bytes));
    EXPECT_FALSE(stdfs::exists(dir_ / "cache.dat"));
}

// A shorter text replaces a longer one wholly (nothing of the old tail stays), and only the file
// and its lock file are left in the directory.
TEST_F(FileContents, ReplacementIsWhole)
{
    File writer(path());
    writer.replaceContents("4C4C4544-0042-3510-8052-B4C04F384D32\nsecond line");
    writer.replaceContents("ABC");
    File reader(path());
    std::string bytes;
    ASSERT_TRUE(reader.readContents(bytes));
    EXPECT_EQ(bytes, "ABC");
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(dir_)) {
        std::string const name = entry.path().filename().string();
        EXPECT_TRUE(name == "cache.dat" || name == "cache.dat.lock") << "left behind: " << name;
    }
}

TEST_F(FileContents, UnwritableDirectoryThrowsAndLeavesNothing)
{
    File file(File::Path((dir_ / "missing" / "cache.dat").wstring()));
    EXPECT_THROW(file.replaceContents("ABC"), RQ::FileError);
    EXPECT_FALSE(stdfs::exists(dir_ / "missing"));
}

// A record file is read whole up to 256 MiB: a file of exactly 268435456 bytes is read, one byte
// more is refused with the bound in the error naming the file.
TEST_F(FileContents, RecordFileIsReadUpTo256MiB)
{
    File file(path());
    for (std::uintmax_t size : {std::uintmax_t(268435456), std::uintmax_t(268435457)}) {
        SCOPED_TRACE(size);
        std::ofstream(dir_ / "cache.dat", std::ios::binary | std::ios::trunc) << "record";
        stdfs::resize_file(dir_ / "cache.dat", size);
        std::string bytes;
        try {
            EXPECT_TRUE(file.readContents(bytes));
            EXPECT_EQ(bytes.size(), size);
            EXPECT_EQ(bytes.substr(0, 6), "record");
        } catch (const RQ::FileError& e) {
            EXPECT_EQ(size, 268435457u) << e.what();
            EXPECT_EQ(std::string(e.what()), "cannot read '" + path().str() + "': larger than 268435456 bytes");
        }
    }
}

// A read of a file's start without its lock takes at most the bound: the whole of a file of
// exactly the bound, and the bound's first bytes of a longer one.
TEST_F(FileContents, StartOfAFileIsReadUpToTheBound)
{
    for (std::size_t size : {std::size_t(256), std::size_t(257)}) {
        SCOPED_TRACE(size);
        std::string const written = std::string(255, 'a') + "bc";
        std::ofstream(dir_ / "cache.dat", std::ios::binary | std::ios::trunc) << written.substr(0, size);
        std::string bytes;
        EXPECT_TRUE(RQ::readRegularFile(path(), 256, bytes));
        EXPECT_EQ(bytes, std::string(255, 'a') + "b");
    }
}

} // namespace
