// The check of a library file before it is loaded, on a real stripped library with a .bss: the
// zero-filled memory past the file's bytes is no truncation, a file cut inside its last load
// segment is.
#include <icframework/LibraryFile.h>

#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <elf.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last load segment of a 64-bit little-endian library, read with the system's declarations.
struct LoadSegment {
    unsigned index = 0;
    Elf64_Off offset = 0;
    Elf64_Xword fileSize = 0;
    Elf64_Xword memorySize = 0;
};

std::optional<LoadSegment> lastLoadSegment(const std::string& image)
{
    Elf64_Ehdr header;
    if (image.size() < sizeof header || image[EI_CLASS] != ELFCLASS64 || image[EI_DATA] != ELFDATA2LSB) {
        return std::nullopt;
    }
    std::memcpy(&header, image.data(), sizeof header);
    std::optional<LoadSegment> last;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::size_t const at = header.e_phoff + std::size_t(i) * header.e_phentsize;
        if (at + sizeof segment > image.size()) {
            return std::nullopt;
        }
        std::memcpy(&segment, image.data() + at, sizeof segment);
        if (segment.p_type == PT_LOAD) {
            last = LoadSegment{i, segment.p_offset, segment.p_filesz, segment.p_memsz};
        }
    }
    return last;
}

struct CutCase {
    const char* name;
    long fromSegmentEnd; // the copy's size, from the end of the last segment's file bytes; 0 there
    bool whole;          // keep the file as built
    bool accepted;
};

class LibraryTruncationTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(LibraryTruncationTest, RefusesOnlyAFileShortOfItsLastLoadSegment)
{
    const CutCase& c = GetParam();
    std::string const library = readWhole(ICELF_BSS_LIBRARY);
    const auto last = lastLoadSegment(library);
    ASSERT_TRUE(last.has_value()) << "the fixture is no 64-bit little-endian library with a load segment";
    // The fixture is what it stands for: its last segment's memory runs past the end of the file.
    ASSERT_GT(last->memorySize, last->fileSize);
    ASSERT_GT(last->offset + last->memorySize, library.size());

    std::size_t const size =
        c.whole ? library.size() : static_cast<std::size_t>(last->offset + last->fileSize + c.fromSegmentEnd);
    ASSERT_LE(size, library.size());
    std::string const copy = ::testing::TempDir() + "icelf_bss_" + c.name + ".so";
    std::ofstream(copy, std::ios::binary | std::ios::trunc).write(library.data(), static_cast<std::streamsize>(size));

    const std::optional<std::string> problem = IC::libraryFileProblem(copy);
    if (c.accepted) {
        EXPECT_EQ(problem, std::nullopt);
    } else {
        EXPECT_EQ(problem, "load segment " + std::to_string(last->index) + " (" + std::to_string(last->fileSize) +
                               " bytes at offset " + std::to_string(last->offset) +
                               ") runs past the end of the file (" + std::to_string(size) +
                               " bytes): the file is truncated");
    }
    std::remove(copy.c_str());
}

const CutCase kCuts[] = {
    {"as_built", 0, true, true},
    // The section headers and names after the last segment are not loaded: without them the file
    // still holds every byte the loader maps.
    {"ends_with_the_last_segment", 0, false, true},
    {"one_byte_short", -1, false, false},
    {"sixty_four_bytes_short", -64, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cuts, LibraryTruncationTest, ::testing::ValuesIn(kCuts),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// The check reads a library's first 64 KiB: a program header table that ends exactly there is
// read, one that ends a byte later is refused (real libraries keep it right after the ELF header).
TEST(LibraryHeadBound, ProgramHeadersEndWithinTheFirst64KiB)
{
    for (std::size_t tableEnd : {std::size_t(65536), std::size_t(65537)}) {
        SCOPED_TRACE(tableEnd);
        std::string image(70000, '\0');
        Elf64_Ehdr header{};
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        header.e_ident[EI_DATA] = ELFDATA2LSB;
        header.e_ident[EI_VERSION] = EV_CURRENT;
        header.e_type = ET_DYN;
        header.e_phoff = tableEnd - sizeof(Elf64_Phdr);
        header.e_phentsize = sizeof(Elf64_Phdr);
        header.e_phnum = 1;
        std::memcpy(&image[0], &header, sizeof header);
        Elf64_Phdr segment{};
        segment.p_type = PT_LOAD;
        segment.p_filesz = 4096;
        segment.p_memsz = 4096;
        std::memcpy(&image[header.e_phoff], &segment, sizeof segment);
        std::string const path = ::testing::TempDir() + "icelf_head_bound.so";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(image.data(), static_cast<std::streamsize>(image.size()));
        EXPECT_EQ(IC::libraryFileProblem(path),
                  tableEnd == 65536
                      ? std::nullopt
                      : std::optional<std::string>("the program header table lies past the first 65536 bytes"));
        std::remove(path.c_str());
    }
}

} // namespace

#endif
