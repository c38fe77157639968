/*
 * Tests conversions between RQ::DateTime and CIM date-time text, between Pegasus String and
 * narrow, wide and UTF-8 strings, and two instance helpers. Table-driven cases cover accepted and
 * rejected date-times in both directions, including the limits on offset and milliseconds, plus a
 * round trip. A stub CIMOMHandle serves one class so that spawnInstance can be checked.
 * setProperty is run against a three-property instance.
 */
#include <cimstore/Conversions.h>

#include <Pegasus/Common/Exception.h>
#include <Pegasus/Testing/CIMDateTimeTestAccess.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using namespace Pegasus;

namespace {

std::string utf8(const String& s)
{
    return s.getCString().str();
}

// Date-time to CIM ------------------------------------------------------------------------------

struct ToCim {
    const char* name;
    RQ::DateTime value;
    const char* text; // nullptr: rejected
};

class MakeCIMDateTime : public ::testing::TestWithParam<ToCim> {};

// A nullptr text marks a value that must be rejected with InvalidDateTimeFormatException; any
// other value must give exactly the listed 25-character text.
TEST_P(MakeCIMDateTime, WritesTheTwentyFiveCharacterForm)
{
    if (GetParam().text == nullptr) {
        EXPECT_THROW(RQ::make_CIMDateTime(GetParam().value), InvalidDateTimeFormatException);
    } else {
        EXPECT_EQ(utf8(RQ::make_CIMDateTime(GetParam().value).toString()), GetParam().text);
    }
}

// The last argument is an offset in hours, written in minutes: 2 gives +120, -5 gives -300 and 16
// gives +960. Seventeen hours would need 1020, which does not fit in three digits. Milliseconds
// are written as microseconds, so 999 gives 999000, while 1000 would need seven digits. A year of
// zero makes an interval marked by ':', and a year of 10000 cannot be written in four digits.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeCIMDateTime,
    ::testing::Values(ToCim{"EastOfUtc", RQ::DateTime(2015, 8, 5, 23, 30, 38, 123, 2), "20150805233038.123000+120"},
                      ToCim{"WestOfUtc", RQ::DateTime(2015, 8, 5, 23, 30, 38, 123, -5), "20150805233038.123000-300"},
                      ToCim{"YearZeroIsInterval", RQ::DateTime(0, 0, 12, 1, 2, 3, 4, 0), "00000012010203.004000:000"},
                      // An interval carries no offset: ":" must be followed by 000.
                      ToCim{"YearZeroWithOffset", RQ::DateTime(0, 0, 12, 1, 2, 3, 4, 1), nullptr},
                      ToCim{"SixteenHours", RQ::DateTime(2015, 8, 5, 0, 0, 0, 0, 16), "20150805000000.000000+960"},
                      ToCim{"SeventeenHours", RQ::DateTime(2015, 8, 5, 0, 0, 0, 0, 17), nullptr},
                      ToCim{"MinusSeventeenHours", RQ::DateTime(2015, 8, 5, 0, 0, 0, 0, -17), nullptr},
                      ToCim{"Millisecond999", RQ::DateTime(2015, 8, 5, 0, 0, 0, 999, 0), "20150805000000.999000+000"},
                      ToCim{"Millisecond1000", RQ::DateTime(2015, 8, 5, 0, 0, 0, 1000, 0), nullptr},
                      // 4294968 x 1000 wraps to 704 in 32 bits: still rejected.
                      ToCim{"MillisecondThatWraps", RQ::DateTime(2015, 8, 5, 0, 0, 0, 4294968u, 0), nullptr},
                      ToCim{"Year10000", RQ::DateTime(10000, 1, 1, 0, 0, 0, 0, 0), nullptr}),
    [](const ::testing::TestParamInfo<ToCim>& info) { return std::string(info.param.name); });

// CIM to date-time ------------------------------------------------------------------------------

struct FromCim {
    const char* name;
    const char* text;
    RQ::DateTime expected;
    const char* error; // nullptr: accepted
};

class MakeDateTime : public ::testing::TestWithParam<FromCim> {};

TEST_P(MakeDateTime, ReadsTheFields)
{
    // The value is built with CIMDateTimeTestAccess::unchecked so that the table's malformed texts
    // reach make_DateTime. Rejected texts must throw std::invalid_argument carrying exactly the
    // listed message.
    const CIMDateTime value = CIMDateTimeTestAccess::unchecked(GetParam().text);
    if (GetParam().error != nullptr) {
        try {
            RQ::make_DateTime(value);
            FAIL() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), GetParam().error);
        }
        return;
    }
    EXPECT_EQ(RQ::make_DateTime(value), GetParam().expected);
}

// Offset minutes become whole hours, cut toward zero: +090 gives 1, -090 gives -1 and -030 gives
// 0. Microseconds are cut to milliseconds, so 123456 gives 123, and asterisks in a field read as
// zero. The text must have exactly 25 characters, a '.' after the fourteen digits and a sign of
// '+', '-' or ':'.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeDateTime,
    ::testing::Values(
        FromCim{"Ninety", "20150805233038.123456+090", RQ::DateTime(2015, 8, 5, 23, 30, 38, 123, 1), nullptr},
        FromCim{"MinusNinety", "20150805233038.123456-090", RQ::DateTime(2015, 8, 5, 23, 30, 38, 123, -1), nullptr},
        FromCim{"MinusThirty", "20150805233038.123456-030", RQ::DateTime(2015, 8, 5, 23, 30, 38, 123, 0), nullptr},
        FromCim{"IntervalKeepsDefaultOffset", "00000012010203.004000:000", RQ::DateTime(0, 0, 12, 1, 2, 3, 4, 0),
                nullptr},
        // Only the offset of a time stamp is read: digits after ":" leave the default.
        FromCim{"IntervalIgnoresOffsetDigits", "00000012010203.004000:120", RQ::DateTime(0, 0, 12, 1, 2, 3, 4, 0),
                nullptr},
        FromCim{"AsterisksReadAsZero", "2015****233038.******+060", RQ::DateTime(2015, 0, 0, 23, 30, 38, 0, 1),
                nullptr},
        FromCim{"TooShort", "20150805233038.123456+09", RQ::DateTime(), "incorrect CIM datetime length."},
        FromCim{"TooLong", "20150805233038.123456+0900", RQ::DateTime(), "incorrect CIM datetime length."},
        FromCim{"NoDot", "20150805233038,123456+090", RQ::DateTime(), "incorrect CIM datetime format."},
        FromCim{"BadSign", "20150805233038.123456*090", RQ::DateTime(), "incorrect CIM datetime format."}),
    [](const ::testing::TestParamInfo<FromCim>& info) { return std::string(info.param.name); });

// A round trip with a negative offset and a one-digit millisecond must give back the same value.
TEST(MakeDateTime, ReadsWhatMakeCIMDateTimeWrote)
{
    RQ::DateTime const value(2026, 12, 14, 16, 50, 1, 7, -8);
    EXPECT_EQ(RQ::make_DateTime(RQ::make_CIMDateTime(value)), value);
}

// Strings --------------------------------------------------------------------------------------

TEST(StringConversions, EmbeddedNulEndsTheConvertedText)
{
    // The NUL at index 2 ends the text for length, make_wstring and make_string, which all give
    // "ab". Stream output still writes all five characters, including the NUL.
    const Char16 chars[] = {u'a', u'b', 0, u'c', u'd'};
    const String s(chars, 5);
    EXPECT_EQ(RQ::length(s), 2u);
    EXPECT_EQ(RQ::make_wstring(s), L"ab");
    EXPECT_EQ(RQ::make_string(s), "ab");
    std::ostringstream out;
    out << s;
    EXPECT_EQ(out.str(), std::string("ab\0cd", 5));
    std::ostringstream none;
    // An empty String streams and converts to empty text.
    none << String();
    EXPECT_EQ(none.str(), "");
    EXPECT_EQ(RQ::make_wstring(String()), L"");
    EXPECT_EQ(RQ::make_String(std::wstring()).size(), 0u);
}

TEST(StringConversions, WholeWideStringsAndCharactersAboveTheBasicPlane)
{
    // Going from a wide string to String keeps the embedded NUL, so all 3 characters remain.
    std::wstring const wide(L"x\0y", 3);
    EXPECT_EQ(RQ::make_String(wide).size(), 3u);
    // Two ASCII letters, two 2-byte UTF-8 characters, a space and one 4-byte character give 7
    // UTF-16 units. The last character takes a surrogate pair, whose high half is at index 5.
    std::string const text = "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80";
    const String s = RQ::make_String(text);
    EXPECT_EQ(s.size(), 7u);
    EXPECT_EQ(s[5], Char16(0xD83D));
    EXPECT_EQ(RQ::make_string(s), text);
    EXPECT_EQ(RQ::make_String(RQ::make_wstring(s)), s);
    // compare ignores case: "abc" sorts before "ABD", and the two spellings of Qvo_Fan are equal.
    EXPECT_LT(RQ::compare("abc", "ABD"), 0);
    EXPECT_EQ(RQ::compare("Qvo_Fan", "QVO_FAN"), 0);
}

// Instance helpers ------------------------------------------------------------------------------

class ClassHandle : public CIMOMHandle {
public:
    // Serves Qvo_Fan in root/qvorq and nothing else, and checks that the caller asks for the full
    // class with no qualifiers, class origin or property list. It keeps the served class so the
    // test can compare against it.
    CIMClass getClass(const OperationContext&, const CIMNamespaceName& nameSpace, const CIMName& className,
                      Boolean localOnly, Boolean includeQualifiers, Boolean includeClassOrigin,
                      const CIMPropertyList& propertyList) override
    {
        EXPECT_FALSE(localOnly);
        EXPECT_FALSE(includeQualifiers);
        EXPECT_FALSE(includeClassOrigin);
        EXPECT_TRUE(propertyList.isNull());
        if (!nameSpace.equal("root/qvorq") || !className.equal("Qvo_Fan")) {
            // Any other namespace or class fails with CIM_ERR_INVALID_CLASS, which spawnInstance
            // must pass on to its caller.
            throw CIMException(CIM_ERR_INVALID_CLASS);
        }
        CIMClass c("Qvo_Fan");
        c.addProperty(CIMProperty("Name", CIMValue(CIMTYPE_STRING, false)));
        c.addProperty(CIMProperty("Speed", CIMValue(Uint16(1200))));
        c.addProperty(CIMProperty("Sensors", CIMValue(Array<String>{"a"})));
        served = c;
        return c;
    }
    CIMClass served;
};

TEST(SpawnInstance, HasEveryPropertyOfTheClassAndAPathOfNamespaceAndClass)
{
    ClassHandle handle;
    const CIMInstance i = RQ::spawnInstance(handle, "root/qvorq", "Qvo_Fan");
    EXPECT_EQ(i.getClassName(), CIMName("Qvo_Fan"));
    // The path holds only namespace and class, with no key bindings.
    EXPECT_EQ(utf8(i.getPath().toString()), "root/qvorq:Qvo_Fan");
    ASSERT_EQ(i.getPropertyCount(), 3u);
    for (Uint32 k = 0; k < 3; ++k) {
        EXPECT_TRUE(i.getProperty(k).identical(handle.served.getProperty(k)));
    }
    // Changing the instance must not touch the served class, so the instance's properties are
    // copies.
    i.getProperty(1).setValue(CIMValue(Uint16(5)));
    EXPECT_EQ(handle.served.getProperty(1).getValue(), CIMValue(Uint16(1200)));
    try {
        RQ::spawnInstance(handle, "root/qvorq", "Qvo_Other");
        FAIL() << "no exception";
    } catch (const CIMException& e) {
        EXPECT_EQ(e.getCode(), CIM_ERR_INVALID_CLASS);
    }
}

struct SetCase {
    const char* name;
    const char* property;
    CIMValue value;
    bool result;
    const char* order; // property names afterwards
};

class SetProperty : public ::testing::TestWithParam<SetCase> {};

// On success, the changed property has moved to the end, which is why its value is read at index
// 2. On failure, the instance must stay identical to its clone.
TEST_P(SetProperty, Rules)
{
    CIMInstance i("Qvo_Fan");
    i.addProperty(CIMProperty("Name", CIMValue(String("fan1"))));
    i.addProperty(CIMProperty("Speed", CIMValue(Uint16(1200))));
    i.addProperty(CIMProperty("State", CIMValue(Uint16(2))));
    const CIMInstance before = i.clone();

    EXPECT_EQ(RQ::setProperty(i, GetParam().property, GetParam().value), GetParam().result);

    std::string order;
    for (Uint32 k = 0; k < i.getPropertyCount(); ++k) {
        order += (k ? "," : "") + utf8(i.getProperty(k).getName().getString());
    }
    EXPECT_EQ(order, GetParam().order);
    if (GetParam().result) {
        EXPECT_EQ(i.getProperty(2).getValue(), GetParam().value);
    } else {
        EXPECT_TRUE(i.identical(before));
    }
}

// setProperty fails when the property is missing, when the value's type differs, or when an array
// is given for a scalar. A name that differs only in case matches, and a null value of the right
// type is accepted; either success moves the property to the end.
INSTANTIATE_TEST_SUITE_P(
    Table, SetProperty,
    ::testing::Values(SetCase{"Missing", "Color", CIMValue(String("red")), false, "Name,Speed,State"},
                      SetCase{"WrongType", "Speed", CIMValue(String("fast")), false, "Name,Speed,State"},
                      SetCase{"ArrayForScalar", "Speed", CIMValue(Array<Uint16>{1}), false, "Name,Speed,State"},
                      SetCase{"MovesToTheEnd", "speed", CIMValue(Uint16(900)), true, "Name,State,Speed"},
                      SetCase{"NullOfTheType", "Name", CIMValue(CIMTYPE_STRING, false), true, "Speed,State,Name"}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(SetProperty, UninitializedInstanceGivesFalse)
{
    // A default-constructed instance is uninitialized, and setProperty returns false for it.
    CIMInstance none;
    EXPECT_FALSE(RQ::setProperty(none, "Name", CIMValue(String("x"))));
}

} // namespace
