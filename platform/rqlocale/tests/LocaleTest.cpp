// The suite runs with QV_LANGUAGE=de and QV_RESOURCE_DIR naming tests/data, which holds the German
// library 1 and no other.
#include <rqlocale/Locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace
