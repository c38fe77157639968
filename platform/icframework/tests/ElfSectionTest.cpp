/*
 * Tests the ELF readers and the checks made before loading. ElfImage builds a minimal image in
 * either width and byte order. The form tests find sections by name, and the damage tests break
 * one field each and expect no section. Other tests cut a real library short, check a library
 * through links to a file and to a FIFO, and write files just at and just past the 64 MiB read
 * limit.
 */
#include "ElfSection.h"

#include <icframework/LibraryFile.h>
#include <icframework/PlugInLoader.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Builds a small ELF image: header, the section contents, then the section header table
// (a null section, ".text", ".qvversion", ".shstrtab").
class ElfImage {
public:
    ElfImage(bool is64, bool bigEndian) : is64_(is64), bigEndian_(bigEndian) {}

    // For 64 bits and a 3-byte version, the header spans 0 to 63 and .text sits at 64 (4 bytes).
    // The version sits at 68 and the names at 71 (28 bytes). The table starts at 99 with four
    // 64-byte entries, giving 355 bytes in all. Fields that are not written stay zero.
    std::string build(const std::string& version) const
    {
        // The explicit length keeps the embedded nulls. The names start at 1 for .text, 7 for
        // .qvversion and 18 for .shstrtab, the values written into the section headers.
        std::string const names = std::string("\0.text\0.qvversion\0.shstrtab\0", 28);
        std::string const text = "code";
        const unsigned headerSize = is64_ ? 64 : 52;
        const unsigned entrySize = is64_ ? 64 : 40;
        std::uint64_t const textAt = headerSize;
        std::uint64_t const versionAt = textAt + text.size();
        std::uint64_t const namesAt = versionAt + version.size();
        std::uint64_t const tableAt = namesAt + names.size();

        std::string image(static_cast<std::size_t>(tableAt + 4 * entrySize), '\0');
        image.replace(0, 4,
                      "\x7f"
                      "ELF");
        // Class 1 or 2 stands for 32 or 64 bits, data 1 or 2 for little or big endian, and 6 is
        // the ELF version, 1.
        image[4] = is64_ ? 2 : 1;
        image[5] = bigEndian_ ? 2 : 1;
        image[6] = 1;
        put(image, is64_ ? 0x28 : 0x20, tableAt, word());
        put(image, is64_ ? 0x3A : 0x2E, entrySize, 2);
        put(image, is64_ ? 0x3C : 0x30, 4, 2);
        put(image, is64_ ? 0x3E : 0x32, 3, 2);
        image.replace(textAt, text.size(), text);
        image.replace(versionAt, version.size(), version);
        image.replace(namesAt, names.size(), names);
        // Types 1 and 3 are PROGBITS and STRTAB; entry 0 stays the all-zero null section.
        section(image, tableAt + 1 * entrySize, 1, 1, textAt, text.size());
        section(image, tableAt + 2 * entrySize, 7, 1, versionAt, version.size());
        section(image, tableAt + 3 * entrySize, 18, 3, namesAt, names.size());
        return image;
    }

    // Offsets of fields, for the tests that damage an image.
    std::size_t shoffAt() const { return is64_ ? 0x28 : 0x20; }
    // The version section's header is table entry 2, found by reading e_shoff back out of the
    // image.
    std::size_t versionHeaderAt(const std::string& image) const
    {
        return static_cast<std::size_t>(read(image, shoffAt(), word()) + 2 * (is64_ ? 64 : 40));
    }
    std::size_t offsetField() const { return is64_ ? 0x18 : 0x10; }
    std::size_t sizeField() const { return is64_ ? 0x20 : 0x14; }
    unsigned word() const { return is64_ ? 8 : 4; }

    // Writes width bytes in the image's byte order: 0x0102 with width 2 gives bytes 02 01 little
    // endian and 01 02 big endian.
    void put(std::string& image, std::uint64_t at, std::uint64_t value, unsigned width) const
    {
        for (unsigned i = 0; i < width; ++i) {
            const unsigned shift = 8 * (bigEndian_ ? width - 1 - i : i);
            image[static_cast<std::size_t>(at + i)] = static_cast<char>((value >> shift) & 0xFF);
        }
    }

    std::uint64_t read(const std::string& image, std::uint64_t at, unsigned width) const
    {
        std::uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i) {
            const unsigned shift = 8 * (bigEndian_ ? width - 1 - i : i);
            value |= std::uint64_t(static_cast<unsigned char>(image[static_cast<std::size_t>(at + i)])) << shift;
        }
        return value;
    }

private:
    void section(std::string& image, std::uint64_t at, std::uint64_t name, std::uint64_t type, std::uint64_t offset,
                 std::uint64_t size) const
    {
        put(image, at, name, 4);
        put(image, at + 4, type, 4);
        put(image, at + offsetField(), offset, word());
        put(image, at + sizeField(), size, word());
    }

    bool is64_;
    bool bigEndian_;
};

struct FormCase {
    const char* name;
    bool is64;
    bool bigEndian;
};

class ElfSectionFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(ElfSectionFormTest, FindsTheSectionByName)
{
    const ElfImage elf(GetParam().is64, GetParam().bigEndian);
    // The version carries its null byte, and the section returned includes it. A prefix of a
    // section name, such as .qvversio, matches nothing.
    std::string const image = elf.build(std::string("Fan Functional Plugin\0", 22));
    const auto found = IC::detail::elfSection(image, ".qvversion");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, std::string_view("Fan Functional Plugin\0", 22));
    EXPECT_EQ(IC::detail::elfSection(image, ".text"), std::optional<std::string_view>("code"));
    EXPECT_FALSE(IC::detail::elfSection(image, ".qvversio").has_value());
    EXPECT_FALSE(IC::detail::elfSection(image, ".data").has_value());
}

// Damaged images: every offset and size is checked, nothing is read outside the image.
struct Damage {
    const char* name;
    std::function<void(const ElfImage&, std::string&)> apply;
};

class ElfSectionDamageTest : public ::testing::TestWithParam<std::tuple<FormCase, Damage>> {};

TEST_P(ElfSectionDamageTest, AnswersNothing)
{
    const FormCase form = std::get<0>(GetParam());
    const ElfImage elf(form.is64, form.bigEndian);
    std::string image = elf.build("Fan");
    std::get<1>(GetParam()).apply(elf, image);
    EXPECT_FALSE(IC::detail::elfSection(image, ".qvversion").has_value());
}

const FormCase forms[] = {
    {"Elf32Little", false, false},
    {"Elf64Little", true, false},
    {"Elf32Big", false, true},
    {"Elf64Big", true, true},
};

// Truncated cuts into the last section header, and HeaderOnly leaves only the 16 identification
// bytes. TableBeyondEnd puts e_shoff near the top of its word. SectionBeyondEnd starts the version
// on the last byte. SizeWraps gives it the largest size the word holds. NoBits retypes it as type
// 8, NOBITS. NameOutsideTable points its name 4000 bytes into a 28-byte name table.
const Damage damages[] = {
    {"NotElf", [](const ElfImage&, std::string& image) { image[1] = 'X'; }},
    {"UnknownClass", [](const ElfImage&, std::string& image) { image[4] = 3; }},
    {"Truncated", [](const ElfImage&, std::string& image) { image.resize(image.size() - 10); }},
    {"HeaderOnly", [](const ElfImage&, std::string& image) { image.resize(16); }},
    {"TableBeyondEnd",
     [](const ElfImage& elf, std::string& image) { elf.put(image, elf.shoffAt(), ~std::uint64_t(0) - 8, elf.word()); }},
    {"SectionBeyondEnd",
     [](const ElfImage& elf, std::string& image) {
         elf.put(image, elf.versionHeaderAt(image) + elf.offsetField(), image.size() - 1, elf.word());
     }},
    {"SizeWraps",
     [](const ElfImage& elf, std::string& image) {
         elf.put(image, elf.versionHeaderAt(image) + elf.sizeField(), ~std::uint64_t(0) >> (64 - 8 * elf.word()),
                 elf.word());
     }},
    {"NoBits", [](const ElfImage& elf, std::string& image) { elf.put(image, elf.versionHeaderAt(image) + 4, 8, 4); }},
    {"NameOutsideTable",
     [](const ElfImage& elf, std::string& image) { elf.put(image, elf.versionHeaderAt(image), 4000, 4); }},
};

INSTANTIATE_TEST_SUITE_P(Forms, ElfSectionFormTest, ::testing::ValuesIn(forms),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return info.param.name; });

// Every damage runs on every form: 9 damages on 4 forms give 36 cases, named like Elf32Big_NoBits.
INSTANTIATE_TEST_SUITE_P(Damages, ElfSectionDamageTest,
                         ::testing::Combine(::testing::ValuesIn(forms), ::testing::ValuesIn(damages)),
                         [](const ::testing::TestParamInfo<std::tuple<FormCase, Damage>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// QV_BINARY_DIR must name the build folder. A missing file and a text file both give no
// description.
TEST(VersionDescriptionTest, AFileThatIsMissingOrNotALibraryHasNone)
{
    const char* binary = std::getenv("QV_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    EXPECT_FALSE(IC::readVersionDescription(std::string(binary) + "/no-such-library").has_value());
    EXPECT_FALSE(IC::readVersionDescription(std::string(binary) + "/CMakeCache.txt").has_value());
}

TEST(PlugInModuleTest, ALibraryThatCannotBeOpenedIsALoadError)
{
    // A name that leads nowhere passes the file check, and the platform loader's failure supplies
    // the error.
    EXPECT_THROW(IC::PlugInModule("no-such-plugin-library"), IC::PlugInLoadError);
}

#if !defined(_WIN32)

// A truncated library (a copy cut short, as a full disk leaves it) is refused with a load error
// naming the fault, before the system loader maps pages past its end (SIGBUS when touched).
TEST(PlugInModuleTest, ATruncatedLibraryIsALoadError)
{
    const char* binary = std::getenv("QV_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    std::ifstream in(std::string(binary) + "/lib/libicmilib.so", std::ios::binary);
    std::string const library{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(library.size(), 8192u);
    // The whole library must pass the load check first, so the failures below come only from
    // cutting it.
    EXPECT_FALSE(IC::detail::elfLoadProblem(library, library.size()).has_value());

    // The name fits the fp, four digits, suffix pattern that plug-in files use.
    std::string const cut = ::testing::TempDir() + "fp9999truncated.so";
    // Half the file leaves load segments reaching past its end. 100 bytes keeps the ELF header but
    // cuts into the program header table that follows it.
    for (std::size_t size : {library.size() / 2, std::size_t(100)}) {
        SCOPED_TRACE(size);
        std::ofstream(cut, std::ios::binary | std::ios::trunc)
            .write(library.data(), static_cast<std::streamsize>(size));
        try {
            IC::PlugInModule module(cut);
            ADD_FAILURE() << "loaded";
        } catch (const IC::PlugInLoadError& e) {
            std::string const text = e.what();
            EXPECT_NE(text.find("cannot load " + cut + ": "), std::string::npos) << text;
            EXPECT_NE(text.find("past the end of the file"), std::string::npos) << text;
        }
    }
    std::remove(cut.c_str());
}

// Libraries are often installed as a link to a versioned file: the loader follows it, and so does
// the check before loading. A link to what is no regular file is still refused.
TEST(LibraryFileTest, ALinkIsCheckedAtTheFileItNames)
{
    const char* binary = std::getenv("QV_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    std::string const folder = ::testing::TempDir();
    std::string const toLibrary = folder + "fp9999linked.so";
    std::string const fifo = folder + "fp9999fifo";
    std::string const toFifo = folder + "fp9999linkedfifo.so";
    // Leftovers from an earlier run are removed first, because symlink and mkfifo fail on an
    // existing name.
    for (const std::string& name : {toLibrary, fifo, toFifo}) {
        ::unlink(name.c_str());
    }
    ASSERT_EQ(::symlink((std::string(binary) + "/lib/libicmilib.so").c_str(), toLibrary.c_str()), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), toFifo.c_str()), 0);

    EXPECT_EQ(IC::libraryFileProblem(toLibrary), std::nullopt);
    // The link is followed to the FIFO, which readRegularFileStart refuses, and its reason comes
    // back unchanged.
    EXPECT_EQ(IC::libraryFileProblem(toFifo), std::optional<std::string>("not a regular file"));

    for (const std::string& name : {toLibrary, fifo, toFifo}) {
        ::unlink(name.c_str());
    }
}

#endif

#if !defined(_WIN32)

// The version description is read from a library file of at most 64 MiB: a library of exactly
// 67108864 bytes (an image followed by zero bytes) has its description, one byte more has none.
TEST(VersionDescriptionTest, IsReadFromALibraryOfUpTo64MiB)
{
    // The 64-bit image is 374 bytes (64 + 4 + 22 + 28 + 256), and truncate pads it with zeros, so
    // only the file size decides the result.
    std::string const image = ElfImage(true, false).build(std::string("Fan Functional Plugin\0", 22));
    std::string const path = ::testing::TempDir() + "fp9999bound.so";
    for (std::size_t size : {std::size_t(67108864), std::size_t(67108865)}) {
        SCOPED_TRACE(size);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(image.data(), static_cast<std::streamsize>(image.size()));
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        // 67108864 is 64 MiB, the limit readVersionDescription passes to readRegularFile; the
        // description stops at the section's null byte.
        EXPECT_EQ(IC::readVersionDescription(path),
                  size == 67108864 ? std::optional<std::string>("Fan Functional Plugin") : std::nullopt);
    }
    std::remove(path.c_str());
}

#endif

} // namespace
