/*
 * Checks the SMBIOS reader against tables made by SmbiosWriter and against the shipped sample
 * file. The sample is loaded through TestTree and walked with an Instrumentation cursor; the
 * properties of each structure are put back together into bytes and compared with the file.
 * Parameterised suites feed the bare, dump2 and dump3 forms of one small table, and then damaged
 * inputs whose FormatError must name the source, the offset and the problem. The last tests cover
 * truncated prefixes, errors passed on by the tree, and repeated handles.
 */
#include <instrenvelope/Instrumentation.h>
#include <instrenvelope/SmbiosReader.h>
#include <instrenvelope/SmbiosWriter.h>
#include <instrenvelope/TestTree.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

using RQ::Instrumentation;
using RQ::NodeLexicon::NodeType;
using RQ::NodeLexicon::Properties;
using RQ::Smbios::FormatError;
using RQ::Smbios::readTable;
using RQ::testing::SmbiosWriter;

// QV_SOURCE_DIR roots the path; without it, the path is relative to the working directory.
std::string samplePath()
{
    const char* root = std::getenv("QV_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/platform/instrenvelope/data/sample-server.smbios";
}

// A missing file gives an empty vector, which the size checks in the tests then report.
std::vector<std::uint8_t> sampleBytes()
{
    std::ifstream in(samplePath(), std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shipped sample, read through the envelope: every structure's DataTable and StringTable give
// back the table's own bytes, in order.
TEST(SmbiosSample, RoundTripsThroughTheNodes)
{
    const std::vector<std::uint8_t> file = sampleBytes();
    ASSERT_GT(file.size(), 0x20u) << samplePath();
    // The file must be a 3.x dump, with the entry point first and the table from 0x20.
    ASSERT_EQ(std::string(file.begin(), file.begin() + 5), "_SM3_");

    RQ::testing::TestTree tree;
    tree.addSmbiosFile(samplePath());
    std::vector<std::uint8_t> rebuilt;
    std::map<unsigned, unsigned> typeCount;
    Instrumentation cursor;
    for (cursor.selectNode(NodeType::SmbiosTable); cursor; ++cursor) {
        unsigned type = 0, length = 0, handle = 0, count = 0;
        std::vector<unsigned> data;
        std::vector<std::string> strings;
        ASSERT_TRUE(cursor.getProperty(Properties::Type, type));
        ASSERT_TRUE(cursor.getProperty(Properties::StructureLength, length));
        ASSERT_TRUE(cursor.getProperty(Properties::Handle, handle));
        ASSERT_TRUE(cursor.getProperty(Properties::NumberOfString, count));
        ASSERT_TRUE(cursor.getProperty(Properties::DataTable, data));
        ASSERT_TRUE(cursor.getProperty(Properties::StringTable, strings));
        EXPECT_EQ(cursor.getNodeDescription(), RQ::Smbios::typeName(type));
        EXPECT_EQ(data.size(), length);
        EXPECT_EQ(count, strings.size());
        ASSERT_GE(data.size(), 4u);
        EXPECT_EQ(data[0], type);
        // The handle is stored little-endian in bytes 2 and 3 of the formatted area, so data bytes
        // 0x40 and 0x00 give handle 0x0040.
        EXPECT_EQ(data[2] | (data[3] << 8), handle);
        // The values arrive as unsigned, so each is checked to fit a byte before it is narrowed.
        for (unsigned byte : data) {
            ASSERT_LE(byte, 0xFFu);
            rebuilt.push_back(static_cast<std::uint8_t>(byte));
        }
        for (const std::string& s : strings) {
            rebuilt.insert(rebuilt.end(), s.begin(), s.end());
            rebuilt.push_back(0);
        }
        // The strings are joined back with the same terminator rule as SmbiosWriter::add: an extra
        // NUL only when there are none, then the closing NUL.
        if (strings.empty()) {
            rebuilt.push_back(0);
        }
        rebuilt.push_back(0);
        ++typeCount[type];
    }
    // The rebuilt bytes must equal the whole table after the 0x20-byte entry point area, so a
    // structure that is dropped, reordered or altered fails here.
    EXPECT_EQ(rebuilt, std::vector<std::uint8_t>(file.begin() + 0x20, file.end()));
    EXPECT_EQ(typeCount, (std::map<unsigned, unsigned>{{0, 1},
                                                       {1, 1},
                                                       {2, 1},
                                                       {3, 1},
                                                       {4, 2},
                                                       {7, 6},
                                                       {8, 2},
                                                       {9, 4},
                                                       {11, 1},
                                                       {16, 1},
                                                       {17, 4},
                                                       {19, 1},
                                                       {32, 1},
                                                       {38, 1},
                                                       {39, 2},
                                                       {127, 1}}));
}

// After the BIOS structure at 0 and the boot structure at 32 come the OEM type 200 structure at 45
// (length 5, ten bytes with its string) and the end of table at 55 (six bytes), 61 bytes in all.
SmbiosWriter smallTable()
{
    SmbiosWriter t;
    t.add(0, 0x0000, {1, 2, 0x00, 0xE8, 3}, {"Vendor", "1.0", "01/01/2026"});
    t.add(32, 0x0001, {0, 0, 0, 0, 0, 0, 0});
    t.add(200, 0x0002, {0xAA}, {"oem"});
    t.endOfTable(0x0003);
    return t;
}

struct Form {
    const char* name;
    std::function<std::vector<std::uint8_t>(const SmbiosWriter&)> bytes;
    // tableOffset is where the first structure starts in the produced bytes: 0 for the bare table,
    // 0x20 behind either entry point.
    std::size_t tableOffset;
};

class SmbiosForms : public ::testing::TestWithParam<Form> {};

// The bare table and both dumps give the same structures.
TEST_P(SmbiosForms, ReadTheSameStructures)
{
    const SmbiosWriter t = smallTable();
    const std::vector<std::uint8_t> bytes = GetParam().bytes(t);
    const auto structures = readTable(bytes.data(), bytes.size(), GetParam().name);
    ASSERT_EQ(structures.size(), 4u);
    EXPECT_EQ(structures[0].offset, GetParam().tableOffset);
    EXPECT_EQ(structures[0].strings, (std::vector<std::string>{"Vendor", "1.0", "01/01/2026"}));
    EXPECT_EQ(structures[1].type, 32u);
    // Length 11 is the 4-byte header plus the 7-byte body; the two NULs are not counted.
    EXPECT_EQ(structures[1].length, 11u);
    EXPECT_TRUE(structures[1].strings.empty());
    EXPECT_EQ(structures[2].handle, 2u);
    EXPECT_EQ(RQ::Smbios::typeName(structures[2].type), "OEM-specific Type");
    EXPECT_EQ(structures[3].type, 127u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmbiosForms,
                         ::testing::Values(Form{"bare", [](const SmbiosWriter& t) { return t.table(); }, 0},
                                           Form{"dump2", [](const SmbiosWriter& t) { return t.dump2(); }, 0x20},
                                           Form{"dump3", [](const SmbiosWriter& t) { return t.dump3(); }, 0x20}),
                         [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

TEST(SmbiosReader, StopsAtTheEndOfTableAndKeepsOemAndDescriptions)
{
    SmbiosWriter t = smallTable();
    std::vector<std::uint8_t> bytes = t.table();
    bytes.insert(bytes.end(), {0xDE, 0xAD}); // after the end of table: ignored
    EXPECT_EQ(readTable(bytes.data(), bytes.size(), "x").size(), 4u);
    EXPECT_EQ(RQ::Smbios::typeName(0), "BIOS Information");
    EXPECT_EQ(RQ::Smbios::typeName(17), "Memory Device");
    EXPECT_EQ(RQ::Smbios::typeName(127), "End Of Table");
}

// offset is the position FormatError must report, and problem is a piece of its message text.
struct Corruption {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
    std::size_t offset;
    const char* problem;
};

class CorruptSmbios : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptSmbios, IsAClearErrorNamingTheOffset)
{
    const std::vector<std::uint8_t> bytes = GetParam().bytes();
    try {
        readTable(bytes.data(), bytes.size(), "bad.bin");
        FAIL() << "accepted";
    } catch (const FormatError& e) {
        std::string const what = e.what();
        EXPECT_EQ(e.offset(), GetParam().offset) << what;
        EXPECT_NE(what.find("'bad.bin'"), std::string::npos) << what;
        EXPECT_NE(what.find(GetParam().problem), std::string::npos) << what;
    }
}

// Used below to truncate input. Cutting the bare table to 34 leaves only two header bytes of the
// structure at 32. Cutting it to 30 drops the NUL of the BIOS structure's last string (its strings
// run from 9 to 31), and cutting it to 44 keeps only one of the boot structure's two NULs. Cutting
// the 93-byte dump3 to 20 leaves the 24-byte entry point incomplete, and cutting it to 40 leaves
// the table incomplete.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Used below to change one byte; at() throws if the index lies outside. Byte 33 is the length of
// the structure at 32, so 3 is below the header size, and 0xF0 (240) would run to byte 272 of a
// 61-byte table. Byte 7 of a dump3 is its major version, so changing it breaks the checksum at
// byte 5.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

// Table of smallTable(): BIOS at 0 (9 bytes + 23 of strings), boot at 32 (11 + 2), OEM at 45.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptSmbios,
    ::testing::Values(
        Corruption{"truncatedHeader", [] { return cut(smallTable().table(), 34); }, 32, "header is truncated"},
        Corruption{"lengthBelowFour", [] { return patched(smallTable().table(), 33, 3); }, 32, "below 4"},
        Corruption{"formattedPastEnd", [] { return patched(smallTable().table(), 33, 0xF0); }, 32, "runs past the end"},
        Corruption{"unendedStrings", [] { return cut(smallTable().table(), 30); }, 0, "not ended"},
        Corruption{"unendedEmptySet", [] { return cut(smallTable().table(), 44); }, 32, "not ended"},
        Corruption{"badChecksum3", [] { return patched(smallTable().dump3(), 7, 9); }, 0, "bad checksum"},
        Corruption{"badIntermediateChecksum",
                   [] {
                       // The outer checksum still holds; only the intermediate one is broken.
                       std::vector<std::uint8_t> bytes = smallTable().dump2();
                       // Byte 22 is the low byte of the table length, inside the intermediate
                       // range 16 to 30. Lowering byte 4 by the same amount keeps the sum of bytes
                       // 0 to 30 at zero, so only the check starting at offset 16 fails.
                       ++bytes[22];
                       --bytes[4];
                       return bytes;
                   },
                   16, "intermediate entry point has a bad checksum"},
        Corruption{"truncatedEntry", [] { return cut(smallTable().dump3(), 20); }, 0, "truncated"},
        Corruption{"empty", [] { return std::vector<std::uint8_t>(); }, 0, "holds no structure"},
        Corruption{"emptyBehindEntryPoint", [] { return SmbiosWriter().dump3(); }, 0x20, "holds no structure"},
        Corruption{"tableOutside", [] { return cut(smallTable().dump3(), 40); }, 0x20, "lies outside the input"}),
    [](const ::testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

// Every prefix of the sample is either read or refused with FormatError; nothing is read past it.
TEST(SmbiosReader, EveryTruncationOfTheSampleIsReadOrRefused)
{
    const std::vector<std::uint8_t> file = sampleBytes();
    ASSERT_FALSE(file.empty());
    // Every length from 1 byte up to one short of the file is tried. The test fails only if
    // readTable throws something other than FormatError or crashes.
    for (std::size_t size = 1; size < file.size(); ++size) {
        const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + size);
        try {
            readTable(prefix.data(), prefix.size(), "prefix");
        } catch (const FormatError&) {
        }
    }
}

// A table that fails to read makes loading fail with the reader's text.
TEST(SmbiosReader, CorruptTableIsRefusedByTheTree)
{
    RQ::testing::TestTree tree;
    // Both a FormatError from the reader and a file that cannot be read reach the caller as
    // RQ::TreeSourceError.
    EXPECT_THROW(tree.addSmbiosTable(cut(smallTable().table(), 30), "short.bin"), RQ::TreeSourceError);
    EXPECT_THROW(tree.addSmbiosFile(::testing::TempDir() + "no-such.smbios"), RQ::TreeSourceError);
}

} // namespace

namespace {

// A table has at most 65,536 handles: a structure whose handle came before replaces the earlier
// one in its place, so a table of any length gives at most one structure a handle.
TEST(SmbiosReader, RepeatedHandleKeepsTheLaterStructureInTheEarlierPlace)
{
    SmbiosWriter table;
    // No end-of-table structure is added, so the reader runs to the end of the input. Handles
    // 0x0100, 0x0200 and 0x0100 give two structures, and the third structure takes the first one's
    // place.
    table.add(1, 0x0100, {0x11}, {"first"});
    table.add(2, 0x0200, {0x22}, {"other"});
    table.add(3, 0x0100, {0x33}, {"second"});
    const std::vector<std::uint8_t> bytes = table.table();
    const auto structures = readTable(bytes.data(), bytes.size(), "repeated");
    ASSERT_EQ(structures.size(), 2u);
    EXPECT_EQ(structures[0].handle, 0x0100u);
    EXPECT_EQ(structures[0].type, 3u);
    EXPECT_EQ(structures[0].strings, std::vector<std::string>{"second"});
    EXPECT_EQ(structures[1].handle, 0x0200u);
    EXPECT_EQ(structures[1].type, 2u);
}

TEST(SmbiosReader, LongTableGivesOneStructureAHandle)
{
    // 200,000 minimal structures: type, length 4, handle, two NULs.
    std::vector<std::uint8_t> bytes;
    // 200,000 six-byte structures make 1,200,000 bytes. The type i % 120 never reaches 127, so no
    // structure ends the table early, and the handles wrap every 65,536 structures.
    for (unsigned i = 0; i < 200000; ++i) {
        const unsigned handle = i % 65536;
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i % 120), 4, static_cast<std::uint8_t>(handle & 0xFF),
                                   static_cast<std::uint8_t>(handle >> 8), 0, 0});
    }
    const auto structures = readTable(bytes.data(), bytes.size(), "long");
    ASSERT_EQ(structures.size(), 65536u);
    // Handle 5 was last written at i = 3 * 65536 + 5 = 196613, which is below 200,000, so its type
    // is 196613 % 120 = 53.
    EXPECT_EQ(structures[5].handle, 5u);
    EXPECT_EQ(structures[5].type, (196608u + 5u) % 120u);
    // A damaged structure after the repeats is still found.
    bytes.resize(bytes.size() - 1);
    // Losing the final byte leaves the last structure with one of its two NULs. That structure's
    // handle (199999 % 65536 = 3391) had already been seen, yet it is still checked.
    EXPECT_THROW(readTable(bytes.data(), bytes.size(), "long"), FormatError);
}

} // namespace
