// Both text conversions between UTF-8 and code units (the object model's String and the common
// library's wide strings) write every code unit sequence the same way, and read every byte
// sequence the same way but for one: the three-byte form of a surrogate code point, which the
// object model keeps as that 16-bit unit and the wide strings replace.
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

struct Decoding {
    const char* name;
    std::string utf8;
    std::u32string codePoints;  // as both converters read them
    std::u32string objectModel; // where the object model reads them otherwise
};

// Code points in units of a width: a code point beyond U+FFFF as a surrogate pair in 16 bits.
template <typename Unit>
std::basic_string<Unit> inUnits(const std::u32string& codePoints)
{
    std::basic_string<Unit> units;
    for (char32_t c : codePoints) {
        if (sizeof(Unit) == 2 && c >= 0x10000) {
            units += static_cast<Unit>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<Unit>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<Unit>(c);
        }
    }
    return units;
}

class Utf8Decoders : public ::testing::TestWithParam<Decoding> {};

TEST_P(Utf8Decoders, ObjectModelString)
{
    const Decoding& d = GetParam();
    Pegasus::String const text(d.utf8.data(), static_cast<Pegasus::Uint32>(d.utf8.size()));
    EXPECT_EQ(text.u16(), inUnits<char16_t>(d.objectModel.empty() ? d.codePoints : d.objectModel));
}

TEST_P(Utf8Decoders, WideString)
{
    const Decoding& d = GetParam();
    EXPECT_EQ(RQ::make_wstring(d.utf8), inUnits<wchar_t>(d.codePoints));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Decoders,
    ::testing::Values(Decoding{"ascii", "Fan 1", U"Fan 1", {}},
                      Decoding{"embeddedNul", std::string("a\0b", 3), {'a', 0, 'b'}, {}},
                      Decoding{"twoBytes", "\xC3\xA9", {0xE9}, {}},
                      Decoding{"threeBytes", "\xE2\x82\xAC", {0x20AC}, {}},
                      Decoding{"fourBytes", "\xF0\x9F\x98\x80", {0x1F600}, {}},
                      Decoding{"lastCodePoint", "\xF4\x8F\xBF\xBF", {0x10FFFF}, {}},
                      // An ill-formed sequence is one U+FFFD: its lead byte with the continuation bytes read.
                      Decoding{"beyondLastCodePoint", "\xF4\x90\x80\x80z", {0xFFFD, 'z'}, {}},
                      Decoding{"leadBeyondF4", "\xF5\x80\x80\x80", {0xFFFD}, {}},
                      Decoding{"overlongTwoBytes", "\xC0\xAFz", {0xFFFD, 'z'}, {}},
                      Decoding{"overlongThreeBytes", "\xE0\x80\xAF", {0xFFFD}, {}},
                      Decoding{"overlongFourBytes", "\xF0\x8F\xBF\xBF", {0xFFFD}, {}},
                      Decoding{"surrogate", "\xED\xA0\x80z", {0xFFFD, 'z'}, {0xD800, 'z'}},
                      Decoding{"lastSurrogate", "\xED\xBF\xBF", {0xFFFD}, {0xDFFF}},
                      Decoding{"truncatedAtEnd", "a\xE2\x82", {'a', 0xFFFD}, {}},
                      // The byte that ends a short sequence is read again as a start.
                      Decoding{"truncatedBeforeLetter", "\xE2\x82z", {0xFFFD, 'z'}, {}},
                      Decoding{"truncatedBeforeLead", "\xF0\x9F\xC3\xA9", {0xFFFD, 0xE9}, {}},
                      Decoding{"strayContinuation", "\x80x", {0xFFFD, 'x'}, {}},
                      Decoding{"neverALead", "\xFF\xFE", {0xFFFD, 0xFFFD}, {}}),
    [](const auto& info) { return info.param.name; });

} // namespace
