// What the reader's getters read from a log's registry key and log file, on a key and files the
// test makes (both forms: the Linux stand-in and the registry and files of Wine).
#include "../EventLogReader.h"
#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using recordlogtest::TempFolder;
using recordlogtest::TestKey;

constexpr char kKeyPath[] = "Software\\QvRecordLogTest\\Values";

struct RetentionCase {
    const char* name;
    DWORD type;
    std::string bytes; // none: no "Retention" value
    std::optional<std::uint16_t> policy;
};

std::string dwordBytes(std::uint32_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
}

class Retention : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(Retention, GivesTheOverwritePolicy)
{
    TestKey key(HKEY_CURRENT_USER, kKeyPath);
    const RetentionCase& c = GetParam();
    if (!c.bytes.empty()) {
        key.setRaw("Retention", c.type, c.bytes);
    }
    std::uint16_t policy = 99;
    EXPECT_EQ(RQ::EventLogValues::readOverwritePolicy(key.get(), policy), c.policy.has_value());
    EXPECT_EQ(policy, c.policy.value_or(99));
}

INSTANTIATE_TEST_SUITE_P(Cases, Retention,
                         ::testing::Values(RetentionCase{"Zero", REG_DWORD, dwordBytes(0), 2},
                                           RetentionCase{"AllOnes", REG_DWORD, dwordBytes(0xFFFFFFFFu), 7},
                                           RetentionCase{"OneWeek", REG_DWORD, dwordBytes(604800), 0},
                                           RetentionCase{"Missing", REG_DWORD, "", std::nullopt},
                                           RetentionCase{"TextOfFourBytes", REG_SZ, std::string("abc\0", 4),
                                                         std::nullopt},
                                           RetentionCase{"ShortDword", REG_DWORD, std::string("\0\0", 2), std::nullopt},
                                           RetentionCase{"LongBinary", REG_BINARY, std::string(8, '\0'), std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// One log key: "MaxSize" (unless none), "File" naming `fileName` in the case's folder (unless
// none), and that file with `fileSize` bytes (unless none).
struct MaxRecordsCase {
    const char* name;
    std::uint32_t records;
    std::optional<std::uint32_t> maxSize;
    std::optional<std::string> fileValue; // "<dir>" stands for the folder
    DWORD fileType;
    std::optional<std::uintmax_t> fileSize;
    std::optional<std::uint64_t> expected;
};

constexpr std::uint32_t kMaxSize = 20971520;  // 20 MiB
constexpr std::uintmax_t kFileSize = 1118208; // 1092 KiB

class MaxNumberOfRecords : public ::testing::TestWithParam<MaxRecordsCase> {};

TEST_P(MaxNumberOfRecords, ScalesTheRecordsByMaxSizeOverFileSize)
{
    const MaxRecordsCase& c = GetParam();
    TempFolder folder(c.name);
    TestKey key(HKEY_CURRENT_USER, kKeyPath);
    if (c.maxSize) {
        key.setDword("MaxSize", *c.maxSize);
    }
    if (c.fileSize) {
        folder.file("log.evt", *c.fileSize);
    }
    if (c.fileValue) {
        std::string value = *c.fileValue;
        std::string::size_type const at = value.find("<dir>");
        if (at != std::string::npos) {
            value.replace(at, 5, folder.path().string());
        }
        key.setRaw("File", c.fileType, value);
    }
    std::uint64_t estimate = 99;
    EXPECT_EQ(RQ::EventLogValues::readMaxNumberOfRecords(key.get(), c.records, estimate), c.expected.has_value());
    EXPECT_EQ(estimate, c.expected.value_or(99));
}

std::string terminated(const std::string& text)
{
    return text + std::string(1, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaxNumberOfRecords,
    ::testing::Values(
        MaxRecordsCase{"TwoThousand", 2000, kMaxSize, terminated("<dir>/log.evt"), REG_EXPAND_SZ, kFileSize, 37509},
        // The product 6144000000 needs more than 32 bits.
        MaxRecordsCase{"ProductOver32Bits", 300000, kMaxSize, terminated("<dir>/log.evt"), REG_SZ, kFileSize, 5626373},
        // A sparse file of 5 GiB: its low 32 bits alone would say 1 GiB.
        MaxRecordsCase{"FileOver4GiB", 4000000000u, 0xFFFFFFFFu, terminated("<dir>/log.evt"), REG_SZ,
                       std::uintmax_t{5} << 30, 3199999237u},
        MaxRecordsCase{"FileOfOneKiB", 3, 4096, terminated("<dir>/log.evt"), REG_SZ, 1024, 12},
        MaxRecordsCase{"FileUnderOneKiB", 2000, kMaxSize, terminated("<dir>/log.evt"), REG_SZ, 1023, std::nullopt},
        MaxRecordsCase{"NoSuchFile", 2000, kMaxSize, terminated("<dir>/missing.evt"), REG_SZ, kFileSize, 0},
        MaxRecordsCase{"MaxSizeMissing", 2000, std::nullopt, terminated("<dir>/log.evt"), REG_SZ, kFileSize,
                       std::nullopt},
        MaxRecordsCase{"FileMissing", 2000, kMaxSize, std::nullopt, REG_SZ, kFileSize, std::nullopt},
        MaxRecordsCase{"FileWithoutTerminator", 2000, kMaxSize, std::string("<dir>/log.evt"), REG_SZ, kFileSize, 37509},
        MaxRecordsCase{"FileNotText", 2000, kMaxSize, std::string("<dir>/log.evt"), REG_BINARY, kFileSize,
                       std::nullopt},
        // %QV_RECORDLOG_LOG% is "log" in the test's environment; unknown names stay as written.
        MaxRecordsCase{"FileExpanded", 2000, kMaxSize, terminated("<dir>/%QV_RECORDLOG_LOG%.evt"), REG_EXPAND_SZ,
                       kFileSize, 37509},
        MaxRecordsCase{"FileUnknownVariable", 2000, kMaxSize, terminated("<dir>/%QV_RECORDLOG_NONE%.evt"),
                       REG_EXPAND_SZ, kFileSize, 0},
        // 512 characters fit the buffer but leave no room for the terminator after expansion.
        MaxRecordsCase{"File512Characters", 2000, kMaxSize, std::string(512, 'a'), REG_SZ, kFileSize, std::nullopt},
        MaxRecordsCase{"File600Characters", 2000, kMaxSize, terminated(std::string(599, 'a')), REG_SZ, kFileSize,
                       std::nullopt},
        // %QV_RECORDLOG_LONG% expands to 600 characters.
        MaxRecordsCase{"ExpansionTooLong", 2000, kMaxSize, terminated("%QV_RECORDLOG_LONG%"), REG_EXPAND_SZ, kFileSize,
                       std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogFileSize, IsTheWholeSizeOfTheFile)
{
    TempFolder folder("size");
    std::uint64_t size = 0;
    ASSERT_TRUE(RQ::EventLogValues::fileSize(folder.file("big.evt", (std::uintmax_t{4} << 30) + 5), size));
    EXPECT_EQ(size, (std::uint64_t{4} << 30) + 5);
    EXPECT_FALSE(RQ::EventLogValues::fileSize((folder.path() / "none.evt").string(), size));
    // The file was closed again: it can be removed at once, also on Windows.
    EXPECT_TRUE(std::filesystem::remove(folder.path() / "big.evt"));
}

} // namespace
