// Both text conversions that write UTF-8 (the object model's String and the common library's
// wide strings) write every code unit sequence the same way.
#include <Pegasus/Common/String.h>
#include <rqcommon/Strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// A sequence means the same in 16-bit and in 32-bit code units, or only in units of one width:
// two surrogates are a pair in UTF-16 and two lone surrogates in UTF-32.
enum class Units { Any, Sixteen, ThirtyTwo };

struct Encoding {
    const char* name;
    std::u32string units; // code units as the converter receives them
    std::string utf8;
    Units width = Units::Any;
};

bool takes(Units width, std::size_t unitBytes)
{
    return width == Units::Any || (width == Units::Sixteen) == (unitBytes == 2);
}

class Utf8Encoders : public ::testing::TestWithParam<Encoding> {};

bool fitsSixteenBits(const std::u32string& units)
{
    return std::all_of(units.begin(), units.end(), [](char32_t c) { return c <= 0xFFFF; });
}

TEST_P(Utf8Encoders, ObjectModelString)
{
    const Encoding& e = GetParam();
    if (!takes(e.width, sizeof(char16_t)) || !fitsSixteenBits(e.units)) {
        GTEST_SKIP() << "not a sequence of 16-bit units";
    }
    std::u16string const units(e.units.begin(), e.units.end());
    Pegasus::String const text(units.data(), static_cast<Pegasus::Uint32>(units.size()));
    EXPECT_EQ(text.getCString().str(), e.utf8);
}

TEST_P(Utf8Encoders, WideString)
{
    const Encoding& e = GetParam();
    if (!takes(e.width, sizeof(wchar_t)) || (sizeof(wchar_t) == 2 && !fitsSixteenBits(e.units))) {
        GTEST_SKIP() << "not a sequence of units of this width";
    }
    std::wstring const wide(e.units.begin(), e.units.end());
    EXPECT_EQ(RQ::make_string(wide), e.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Units, Utf8Encoders,
    ::testing::Values(Encoding{"ascii", U"Fan 1", "Fan 1"}, Encoding{"twoBytes", {0xE9}, "\xC3\xA9"},
                      Encoding{"lastOfPlaneZero", {0xFFFF}, "\xEF\xBF\xBF"},
                      Encoding{"surrogatePair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80", Units::Sixteen},
                      Encoding{
                          "surrogatesAsCodePoints", {0xD83D, 0xDE00}, "\xEF\xBF\xBD\xEF\xBF\xBD", Units::ThirtyTwo},
                      Encoding{"highThenLetter", {0xD83D, 'x'}, "\xEF\xBF\xBDx"},
                      Encoding{"highAtEnd", {'a', 0xDBFF}, "a\xEF\xBF\xBD"},
                      Encoding{"loneLow", {0xDC00}, "\xEF\xBF\xBD"},
                      Encoding{"pairReversed", {0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Encoding{"astral", {0x1F600}, "\xF0\x9F\x98\x80", Units::ThirtyTwo},
                      Encoding{"lastCodePoint", {0x10FFFF}, "\xF4\x8F\xBF\xBF", Units::ThirtyTwo},
                      Encoding{"beyondLastCodePoint", {0x110000, 'z'}, "\xEF\xBF\xBDz", Units::ThirtyTwo},
                      Encoding{"farBeyond", {0x7FFFFFFF}, "\xEF\xBF\xBD", Units::ThirtyTwo}),
    [](const auto& info) { return info.param.name; });

} // namespace
