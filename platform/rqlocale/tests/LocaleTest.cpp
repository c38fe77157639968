// The suite runs with QV_LANGUAGE=de and QV_RESOURCE_DIR naming tests/data, which holds the German
// library 1 and no other.
#include <rqlocale/Locale.h>
#include <rqcommon/Strings.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::wstring text(const std::string& language, const std::wstring& name)
{
    RQ::ResourceString resource(RQ::Locale::getResourceLibrary(1, language), name);
    return resource.text();
}

TEST(Locale, LanguageIsTheSetting)
{
    EXPECT_EQ(RQ::Locale::getLanguageId(), "de");
}

void setLanguage(const char* value)
{
#ifdef _WIN32
    _putenv_s("QV_LANGUAGE", value);
#else
    setenv("QV_LANGUAGE", value, 1);
#endif
}

// The setting names a file in the resource folder: anything but a language tag is English.
TEST(Locale, SettingThatIsNoLanguageTagIsEnglish)
{
    for (const char* setting : {"../../secret", "de/../x", "de x", "de\\x", "abcdefghijklmnopq"}) {
        setLanguage(setting);
        EXPECT_EQ(RQ::Locale::getLanguageId(), "en") << setting;
    }
    setLanguage("de-DE");
    EXPECT_EQ(RQ::Locale::getLanguageId(), "de-DE");
    setLanguage("de");
}

struct TextCase {
    const char* label;
    std::string language;
    std::wstring name;
    std::wstring expected;
};

class ResourceText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResourceText, ComesFromTheLibraryOrTheBuiltInText)
{
    EXPECT_EQ(text(GetParam().language, GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Locale, ResourceText,
    ::testing::Values(TextCase{"LibraryText", "de", L"MSGID_ZarnFailover",
                               L"Ein Fabric-Failover ist aufgetreten: die Kennung des Systems hat sich ge\u00e4ndert."},
                      TextCase{"NamePrefixIsNoMatch", "de", L"MSGID_Oth", L"MSGID_Oth"},
                      TextCase{
                          "MissingLibraryGivesBuiltIn", "fr", L"MSGID_ZarnFailover",
                          L"A fabric failover occurred: the identifier of the managed computer system has changed."},
                      TextCase{"UnknownNameGivesTheName", "fr", L"MSGID_Unknown", L"MSGID_Unknown"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

// A library file of `size` bytes whose last line is "MSGID_Edge=" and `textLength` letters; the
// lines before it are of no name.
std::wstring libraryOfSize(const std::string& file, std::size_t size, std::size_t textLength)
{
    std::string const last = "MSGID_Edge=" + std::string(textLength, 'T');
    std::string bytes;
    while (bytes.size() + last.size() < size) {
        std::size_t const room = size - last.size() - bytes.size();
        std::size_t const line = room < 1000 ? room : 1000;
        bytes += std::string(line - 1, '#') + "\n";
    }
    bytes += last;
    EXPECT_EQ(bytes.size(), size);
    std::string const path = ::testing::TempDir() + file;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return RQ::make_wstring(path);
}

struct BoundCase {
    const char* label;
    std::size_t size;       // of the library file
    std::size_t textLength; // of the last line's text
    bool found;
};

class ResourceLibraryBound : public ::testing::TestWithParam<BoundCase> {};

// A library of exactly 1 MiB is read; one byte more is not read at all (a cut would end the last
// line in the middle of its text), and the name is its own text. A line of exactly 4096 bytes holds
// its text, one of 4097 none.
TEST_P(ResourceLibraryBound, IsReadUpToItsBound)
{
    const BoundCase& c = GetParam();
    std::wstring const library = libraryOfSize(std::string("qvres_bound_") + c.label + ".txt", c.size, c.textLength);
    RQ::ResourceString resource(library, L"MSGID_Edge");
    EXPECT_EQ(resource.text(), c.found ? std::wstring(c.textLength, L'T') : std::wstring(L"MSGID_Edge"));
    std::remove(RQ::make_string(library).c_str());
}

INSTANTIATE_TEST_SUITE_P(Bounds, ResourceLibraryBound,
                         ::testing::Values(BoundCase{"LibraryOfOneMiB", 1048576, 100, true},
                                           BoundCase{"LibraryOneByteOver", 1048577, 100, false},
                                           BoundCase{"LineOf4096Bytes", 8192, 4096 - 11, true},
                                           BoundCase{"LineOf4097Bytes", 8192, 4097 - 11, false}),
                         [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.label); });

} // namespace
