// The bounded reader at its bound: a file of exactly the bound is read whole, one byte more is
// refused (a whole read) or cut at the bound (a read of the start, which gives the size).
#include <qv/readfile.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string scratchFile(const std::string& name, std::size_t size)
{
    std::string const path = ::testing::TempDir() + "qvreadfile_" + name;
    std::string bytes(size, 'a');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    return path;
}

struct BoundCase {
    const char* name;
    std::size_t limit;
    std::size_t size;
    qv::ReadResult result;
    const char* reason; // for a refused file
};

class WholeReadBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(WholeReadBound, ReadsUpToTheBoundAndRefusesMore)
{
    const BoundCase& c = GetParam();
    std::string const path = scratchFile(c.name, c.size);
    std::string bytes = "left over";
    std::string reason;
    EXPECT_EQ(qv::readRegularFile(path, c.limit, bytes, reason), c.result);
    if (c.result == qv::ReadResult::Read) {
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes.substr(0, 3), c.size >= 3 ? "abc" : std::string("abc", c.size));
    } else {
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(bytes, "");
    }
    std::remove(path.c_str());
}

const BoundCase kWholeCases[] = {
    {"exactly_the_bound", 256, 256, qv::ReadResult::Read, ""},
    {"one_byte_more", 256, 257, qv::ReadResult::Refused, "larger than 256 bytes"},
    {"one_byte_less", 256, 255, qv::ReadResult::Read, ""},
    {"empty_at_bound_zero", 0, 0, qv::ReadResult::Read, ""},
    {"one_byte_over_bound_zero", 0, 1, qv::ReadResult::Refused, "larger than 0 bytes"},
    // Larger than the reader's own piece (64 KiB): the bound holds across pieces.
    {"exactly_a_large_bound", 200000, 200000, qv::ReadResult::Read, ""},
    {"one_byte_over_a_large_bound", 200000, 200001, qv::ReadResult::Refused, "larger than 200000 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WholeReadBound, ::testing::ValuesIn(kWholeCases),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// A read of the start takes at most the bound and tells the whole size.
TEST(StartReadBound, TakesTheBoundAndGivesTheSize)
{
    for (std::size_t size : {std::size_t(4096), std::size_t(4097)}) {
        SCOPED_TRACE(size);
        std::string const path = scratchFile("start", size);
        std::string bytes;
        std::string reason;
        std::uint64_t fileSize = 0;
        ASSERT_EQ(qv::readRegularFileStart(path, 4096, bytes, fileSize, reason), qv::ReadResult::Read);
        EXPECT_EQ(bytes.size(), 4096u);
        EXPECT_EQ(fileSize, size);
        std::remove(path.c_str());
    }
}

} // namespace
