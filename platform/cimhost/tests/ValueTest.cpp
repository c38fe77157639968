/*
 * Round-trips CMPI datetime texts through parseDateTime and dateTimeText, checks that two UTC
 * offsets can name the same microsecond count, and pins the exact text that valueText, xmlEscape
 * and instanceXml produce for refs, arrays, nulls, markup and ill-formed UTF-8. The tests share no
 * state: each builds its own Value, ObjectPathData or InstanceData, then compares the formatter's
 * output with a literal or looks for a literal fragment in it.
 */
#include <cimhost/Format.h>
#include <cimhost/Value.h>

#include <gtest/gtest.h>

namespace cimhost {
namespace {

// One datetime text and what parsing must report: valid says whether parseDateTime returns a
// value, and interval is compared only when valid is true.
struct DateTimeCase {
    const char* text;
    bool valid;
    bool interval;
};

class DateTimeText : public ::testing::TestWithParam<DateTimeCase> {};

// A valid text must come back byte for byte from dateTimeText, so printing keeps every field width
// and the sign or ':' marker as parsed. ASSERT_EQ stops the test before the optional is
// dereferenced when it is empty.
TEST_P(DateTimeText, ParsesAndPrintsTheSameText)
{
    const DateTimeCase& c = GetParam();
    const std::optional<DateTimeValue> value = parseDateTime(c.text);
    ASSERT_EQ(value.has_value(), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(value->interval, c.interval);
        EXPECT_EQ(dateTimeText(*value), c.text);
    }
}

// Valid texts have 25 characters: 14 digits, '.', 6 digits, then '+' or '-' with three digits, or
// ':' with 000 for the interval. The rejected texts move the '.' one digit left, use month 13, put
// '*' where the sign goes, or are too short.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeText,
                         ::testing::Values(DateTimeCase{"20240131120000.000000+000", true, false},
                                           DateTimeCase{"19700101000000.000001+000", true, false},
                                           DateTimeCase{"20001231235959.999999-300", true, false},
                                           DateTimeCase{"20240229061500.500000+060", true, false},
                                           DateTimeCase{"00000001020304.000005:000", true, true},
                                           DateTimeCase{"2024013112000.0000000+000", false, false},
                                           DateTimeCase{"20241331120000.000000+000", false, false},
                                           DateTimeCase{"20240131120000.000000*000", false, false},
                                           DateTimeCase{"2024", false, false}, DateTimeCase{"", false, false}));

// Offsets count minutes: 13:00 at +060 and 12:00 at +000 must give equal micros, so parsing takes
// the offset off the local time to reach one instant.
TEST(DateTime, OffsetsNameTheSameInstant)
{
    const auto utc = parseDateTime("20240131120000.000000+000");
    const auto east = parseDateTime("20240131130000.000000+060");
    ASSERT_TRUE(utc && east);
    EXPECT_EQ(utc->micros, east->micros);
}

// A reference prints as namespace:class.key=value with keys in insertion order, strings quoted and
// numbers bare. Arrays print in braces with ", " between elements, and a null element or null
// scalar prints NULL without quotes.
TEST(ValueText, ShowsEachKindReadably)
{
    ObjectPathData path;
    path.nameSpace = "root/test";
    path.className = "Test_Part";
    path.keys = {{"PartID", Value::ofString("p1")}, {"Slot", Value::ofUint16(3)}};
    EXPECT_EQ(valueText(Value::ofRef(path)), "root/test:Test_Part.PartID=\"p1\",Slot=3");
    EXPECT_EQ(valueText(Value::ofArray(CMPI_string, {Value::ofString("a"), Value::ofString("b")})), "{\"a\", \"b\"}");
    EXPECT_EQ(valueText(Value::ofArray(CMPI_uint8, {Value::ofUint8(255), Value::null(CMPI_uint8)})), "{255, NULL}");
    EXPECT_EQ(valueText(Value::ofSint64(-5)), "-5");
    EXPECT_EQ(valueText(Value::ofBoolean(true)), "true");
    EXPECT_EQ(valueText(Value::null(CMPI_string)), "NULL");
}

// Markup characters become named entities and a tab becomes a numeric reference, but a control
// character XML 1.0 cannot carry is replaced rather than escaped.
TEST(Xml, EscapesMarkupAndControlCharacters)
{
    EXPECT_EQ(xmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
    EXPECT_EQ(xmlEscape("tab\there"), "tab&#x9;here");
    EXPECT_EQ(xmlEscape(std::string("x\x01y")), "x\xEF\xBF\xBDy");
}

// What is written is always UTF-8 that XML 1.0 can carry: well-formed sequences pass, every
// maximal ill-formed part becomes one U+FFFD.
TEST(Xml, WritesOnlyWellFormedUtf8)
{
    // The counts of r show where each maximal ill-formed part ends. The overlong pair gives two,
    // the surrogate three and the sequence past the last scalar four, one per byte. A truncated
    // sequence gives one, and the '<' after it is still escaped as usual.
    const std::string r = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"three-byte", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"last scalar", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"latin-1", "caf\xE9!", "caf" + r + "!"},
        {"latin-1 pair", "\xFC\xDF", r + r},
        {"lone continuation",
         "a\x80"
         "b",
         "a" + r + "b"},
        {"overlong", "\xC0\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"truncated at end", "x\xE2\x82", "x" + r},
        {"truncated before ASCII", "\xF0\x9F\x98<", r + "&lt;"},
        {"noncharacter FFFE", "\xEF\xBF\xBE", r},
        {"noncharacter FFFF", "\xEF\xBF\xBF", r},
    };
    // EXPECT_EQ does not stop the loop, so one failing case reports its name without hiding the
    // cases after it.
    for (const auto& c : cases) {
        EXPECT_EQ(xmlEscape(c.in), c.out) << c.name;
    }
}

// The same text is escaped both in the key binding and in the property. An array property is
// written as PROPERTY.ARRAY with one VALUE per element, and a null scalar is an empty PROPERTY
// that still carries its TYPE.
TEST(Xml, NamedInstanceCarriesKeysAndTypedProperties)
{
    InstanceData instance;
    instance.path.className = "Test_Widget";
    instance.path.keys = {{"Name", Value::ofString("a<b")}};
    instance.properties = {{"Name", Value::ofString("a<b")},
                           {"Parts", Value::ofArray(CMPI_uint8, {Value::ofUint8(1)})},
                           {"Size", Value::null(CMPI_uint32)}};
    const std::string xml = instanceXml(instance);
    EXPECT_NE(xml.find("<KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">a&lt;b</KEYVALUE>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<PROPERTY.ARRAY NAME=\"Parts\" TYPE=\"uint8\"><VALUE.ARRAY><VALUE>1</VALUE></VALUE.ARRAY>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<PROPERTY NAME=\"Size\" TYPE=\"uint32\"></PROPERTY>"), std::string::npos) << xml;
}

} // namespace
} // namespace cimhost
