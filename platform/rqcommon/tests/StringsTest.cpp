/*
 * Tests RQ's UTF-8 and wide-string conversions and DateTime copying. Parameterized texts go narrow
 * to wide and back and must keep every byte. Single tests cover unit counting, ill-formed input,
 * null texts and DateTime assignment.
 */
#include <rqcommon/DateTime.h>
#include <rqcommon/Strings.h>

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    const char* name;
    std::string utf8;
};

class StringsRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(StringsRoundTrip, NarrowToWideAndBack)
{
    const std::string& text = GetParam().utf8;
    // The embeddedNul case is built with length 3, so the round trip must carry the NUL instead of
    // stopping at it.
    EXPECT_EQ(RQ::make_string(RQ::make_wstring(text)), text);
}

// The lambda makes each case's name its test name, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Texts, StringsRoundTrip,
                         ::testing::Values(RoundTrip{"empty", ""}, RoundTrip{"ascii", "Chassis 1"},
                                           RoundTrip{"embeddedNul", std::string("a\0b", 3)},
                                           RoundTrip{"latin", "caf\xC3\xA9"}, RoundTrip{"bmp", "\xE2\x82\xAC 20"},
                                           RoundTrip{"astral", "\xF0\x9F\x98\x80 smile"}),
                         [](const auto& info) { return info.param.name; });

TEST(Strings, AstralCharacterIsOneCodePoint)
{
    std::wstring const wide = RQ::make_wstring("\xF0\x9F\x98\x80");
    // Expects 2 units when wchar_t is 2 bytes and 1 when it is 4.
    EXPECT_EQ(RQ::length(wide), sizeof(wchar_t) == 2 ? 2u : 1u);
}

TEST(Strings, IllFormedInputBecomesReplacementCharacter)
{
    // Each ill-formed run becomes the same three-byte sequence, while the ASCII bytes beside it
    // pass through.
    EXPECT_EQ(RQ::make_string(RQ::make_wstring("a\xFF"
                                               "b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(RQ::make_string(RQ::make_wstring("\xE2\x82")), "\xEF\xBF\xBD");
    EXPECT_EQ(RQ::make_string(RQ::make_wstring("\xC0\x80")), "\xEF\xBF\xBD");
}

TEST(Strings, TextEqualAndNullTexts)
{
    EXPECT_TRUE(RQ::textEqual("On", "On"));
    EXPECT_FALSE(RQ::textEqual("On", "on"));
    EXPECT_FALSE(RQ::textEqual("On", nullptr));
    EXPECT_TRUE(RQ::textEqual(nullptr, nullptr));
    EXPECT_EQ(RQ::make_string(static_cast<const char*>(nullptr)), "");
}

TEST(DateTime, DefaultIsZeroAndCopiesCarryEveryField)
{
    RQ::DateTime const zero;
    EXPECT_EQ(zero.getYear(), 0);
    EXPECT_EQ(zero.getOffset(), 0);
    RQ::DateTime a(2026, 12, 14, 23, 59, 58, 999, -5);
    RQ::DateTime b;
    // Assigning into a default object must also carry the millisecond and the negative offset.
    b = a;
    EXPECT_EQ(b, a);
    EXPECT_EQ(b.getMillisecond(), 999u);
    EXPECT_EQ(b.getOffset(), -5);
}

} // namespace
