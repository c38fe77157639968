/*
 * Exercises the helpers providers build on: the table builders that place named entries by kind
 * and fill the rest with a stub, the numeric and text readers, the class headers' compile-time
 * property types, property-list matching, the up-call element accessors, and conversion of text to
 * UTF-8. FakeBroker serves the key reads, the string values and the message stub; the rest work on
 * plain values or at compile time.
 */
#include "DemoProvider.h"
#include "FakeBroker.h"

#include <providercommon/Road.h>

#include <gtest/gtest.h>
#include <roadclasses/Classes.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

// Two instance functions of the same signature, as enumInstances and getInstance are.
CMPIStatus first(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char**)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

// A separate function with the same body, so its address differs from first and a slot holding the
// wrong one fails the static_assert.
CMPIStatus second(CMPIInstanceMI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, const char**)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

// Named entries land in their own slots whatever their order in the declaration.
constexpr CMPIInstanceMIFT kOneOrder = RQ::instanceTable<RQ::NotSupportedStub>(
    "instanceX", RQ::Instance::EnumInstances{first}, RQ::Instance::GetInstance{second});
// The same two entries named the other way round must give the same slots; both tables are
// constexpr, so the checks run at compile time.
constexpr CMPIInstanceMIFT kOtherOrder = RQ::instanceTable<RQ::NotSupportedStub>(
    "instanceX", RQ::Instance::GetInstance{second}, RQ::Instance::EnumInstances{first});
static_assert(kOneOrder.enumerateInstances == &first && kOneOrder.getInstance == &second);
static_assert(kOtherOrder.enumerateInstances == &first && kOtherOrder.getInstance == &second);

// Two indication entries of one signature, named in swapped order, stay in their slots.
CMPIStatus on(CMPIIndicationMI*, const CMPIContext*)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

CMPIStatus off(CMPIIndicationMI*, const CMPIContext*)
{
    return CMPIStatus{CMPI_RC_OK, nullptr};
}

// Both entries share one signature, so only the wrappers DisableIndications and EnableIndications
// tell the builder which slot each fills.
constexpr CMPIIndicationMIFT kIndication = RQ::indicationTable<RQ::NotSupportedStub>(
    "IndicationX", RQ::Indication::DisableIndications{off}, RQ::Indication::EnableIndications{on});
static_assert(kIndication.enableIndications == &on && kIndication.disableIndications == &off);

TEST(ProviderTables, MissingEntriesAreTheStubOfTheTable)
{
    // An unnamed cleanup answers OK, while other unnamed entries, such as createInstance and
    // activateFilter, answer NOT_SUPPORTED with no message.
    EXPECT_EQ(kOneOrder.cleanup(nullptr, nullptr, 0).rc, CMPI_RC_OK);
    const CMPIStatus missing = kOneOrder.createInstance(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(missing.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    EXPECT_EQ(missing.msg, nullptr);
    EXPECT_EQ(kIndication.activateFilter(nullptr, nullptr, nullptr, "c", nullptr, 1).rc, CMPI_RC_ERR_NOT_SUPPORTED);
    EXPECT_EQ(kIndication.cleanup(nullptr, nullptr, 0).rc, CMPI_RC_OK);

    // The stub with a message answers through its own provider's broker.
    FakeBroker fake;
    // Only enumInstances is named, so getInstance is the message stub, which builds its text
    // through the fake broker handed to this factory.
    CMPIInstanceMI* mi = DemoMessageProvider_Create_InstanceMI(&fake.broker, nullptr, nullptr);
    EXPECT_STREQ(mi->ft->miName, "instanceDemoMessageProvider");
    const CMPIStatus st = mi->ft->getInstance(mi, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(st.rc, CMPI_RC_ERR_NOT_SUPPORTED);
    ASSERT_NE(st.msg, nullptr);
    EXPECT_STREQ(st.msg->ft->getCharPtr(st.msg, nullptr), "CMPI_ERR_NOT_SUPPORTED");
    EXPECT_EQ(mi->ft->enumerateInstances, &Demo::enumInstances);
    EXPECT_EQ(mi->ft->cleanup(mi, nullptr, 0).rc, CMPI_RC_OK);
}

struct KeyCase {
    const char* name;
    CMPIType type;
    CMPIValue value;
    // Largest value the read may accept; 0xFFFF in every case but the overflowing text.
    std::uint64_t max;
    bool read;
    std::uint64_t expected;
};

// u, s and chars each build a CMPIValue with one member set, for the cases below.
CMPIValue u(std::uint64_t v)
{
    CMPIValue value;
    value.uint64 = v;
    return value;
}

CMPIValue s(std::int64_t v)
{
    CMPIValue value;
    value.sint64 = v;
    return value;
}

CMPIValue chars(const char* text)
{
    CMPIValue value;
    value.chars = const_cast<char*>(text);
    return value;
}

class KeyReader : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyReader, ReadsInRangeNumbersOnly)
{
    FakeBroker fake;
    fake.keyCount = 1;
    const KeyCase& c = GetParam();
    fake.key = CMPIData{c.type, CMPI_goodValue, c.value};
    // u sets the 64-bit member, so a CMPI_uint16 key has its value copied into the uint16 member,
    // where a value of that type is read; u(48) gives uint16 48.
    if (c.type == CMPI_uint16) {
        fake.key.value.uint16 = static_cast<CMPIUint16>(c.value.uint64);
    }
    // A sentinel: a refused read must leave the output at 7777.
    std::uint64_t value = 7777;
    EXPECT_EQ(RQ::readUnsignedKey(&fake.path, 0, c.max, value), c.read);
    EXPECT_EQ(value, c.read ? c.expected : 7777u) << "left alone unless read";
}

// Uint64HighBitsSet is 4294967344, 2 to the 32nd plus 48, whose low 16 bits are 48, so only a
// check of the whole value against max refuses it. Text must be plain decimal digits: a sign, a
// leading space, a hex prefix or empty text are refused, and 23 digits fail even against
// UINT64_MAX. The name field becomes each case's gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, KeyReader,
                         ::testing::Values(KeyCase{"Uint16", CMPI_uint16, u(48), 0xFFFF, true, 48},
                                           KeyCase{"Uint64AtTheTop", CMPI_uint64, u(0xFFFF), 0xFFFF, true, 0xFFFF},
                                           KeyCase{"Uint64JustAbove", CMPI_uint64, u(65536), 0xFFFF, false, 0},
                                           KeyCase{"Uint64HighBitsSet", CMPI_uint64, u(4294967344u), 0xFFFF, false, 0},
                                           KeyCase{"Negative", CMPI_sint64, s(-257), 0xFFFF, false, 0},
                                           KeyCase{"SignedZero", CMPI_sint64, s(0), 0xFFFF, true, 0},
                                           KeyCase{"DecimalText", CMPI_chars, chars("48"), 0xFFFF, true, 48},
                                           KeyCase{"TextAboveRange", CMPI_chars, chars("65536"), 0xFFFF, false, 0},
                                           KeyCase{"TextOverflowingEvenUint64", CMPI_chars,
                                                   chars("99999999999999999999999"), UINT64_MAX, false, 0},
                                           KeyCase{"TextWithSign", CMPI_chars, chars("-1"), 0xFFFF, false, 0},
                                           KeyCase{"TextWithSpace", CMPI_chars, chars(" 48"), 0xFFFF, false, 0},
                                           KeyCase{"HexText", CMPI_chars, chars("0x30"), 0xFFFF, false, 0},
                                           KeyCase{"EmptyText", CMPI_chars, chars(""), 0xFFFF, false, 0},
                                           KeyCase{"Boolean", CMPI_boolean, u(1), 0xFFFF, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyReaderPath, NullKeyAndMissingKeyAreNotRead)
{
    FakeBroker fake;
    std::uint64_t value = 0;
    // With keyCount zero, index 0 is past the last key.
    EXPECT_FALSE(RQ::readUnsignedKey(&fake.path, 0, 0xFFFF, value)) << "no keys";
    fake.keyCount = 1;
    // A key in the null state is refused whatever its type and value.
    fake.key = CMPIData{CMPI_uint16, CMPI_nullValue, u(5)};
    EXPECT_FALSE(RQ::readUnsignedKey(&fake.path, 0, 0xFFFF, value));
    EXPECT_FALSE(RQ::readUnsignedKey(nullptr, 0, 0xFFFF, value));
    // A key passed as a CMPI string.
    CMPIString* text = fake.eft.newString(&fake.broker, "4660", nullptr);
    fake.key = CMPIData{CMPI_string, CMPI_goodValue, {}};
    fake.key.value.string = text;
    ASSERT_TRUE(RQ::readUnsignedKey(&fake.path, 0, 0xFFFF, value));
    EXPECT_EQ(value, 4660u);
}

// Text values as keys and up-call properties bring them: a CMPI string or characters; anything
// else is not read and leaves the text as it was.
TEST(TextReader, ReadsStringsAndCharactersOnly)
{
    FakeBroker fake;
    CMPIData string{CMPI_string, CMPI_goodValue, {}};
    string.value.string = fake.eft.newString(&fake.broker, "Front:/Root/Light", nullptr);
    // Covers both accepted kinds, a string in the null state, a good string with no object, a
    // not-found value and a number.
    struct Case {
        const char* name;
        CMPIData data;
        bool read;
        const char* text;
    } const cases[] = {
        {"String", string, true, "Front:/Root/Light"},
        {"Characters", CMPIData{CMPI_chars, CMPI_goodValue, chars("")}, true, ""},
        {"NullString", CMPIData{CMPI_string, CMPI_nullValue, {}}, false, "unchanged"},
        {"StringWithoutObject", CMPIData{CMPI_string, CMPI_goodValue, {}}, false, "unchanged"},
        {"NotFound", CMPIData{CMPI_null, CMPI_notFound, {}}, false, "unchanged"},
        {"Number", CMPIData{CMPI_uint16, CMPI_goodValue, u(7)}, false, "unchanged"},
    };
    // Each case starts from "unchanged", so a refused read shows as the text left alone, while the
    // empty Characters case shows that a read replaces the text even with nothing.
    for (const Case& c : cases) {
        std::string text = "unchanged";
        EXPECT_EQ(RQ::readText(c.data, text), c.read) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// A class header carries each property's CIM type in its C++ type, keys marked.
using Account = RQ::Classes::Road_Account;
using Dependency = RQ::Classes::Road_Dependency;
// Changed is an array of date-times and Offsets an array of signed 64-bit numbers; the A suffix
// marks the array types.
static_assert(std::is_same_v<std::decay_t<decltype(Account::Name)>, RQ::Property<CMPI_string>>);
static_assert(std::is_same_v<std::decay_t<decltype(Account::Enabled)>, RQ::Property<CMPI_boolean>>);
static_assert(std::is_same_v<std::decay_t<decltype(Account::Changed)>, RQ::Property<CMPI_dateTimeA>>);
static_assert(std::is_same_v<std::decay_t<decltype(Account::Offsets)>, RQ::Property<CMPI_sint64A>>);
static_assert(std::is_same_v<std::decay_t<decltype(Dependency::Antecedent)>, RQ::Property<CMPI_ref>>);
static_assert(Account::Name.key && !Account::Enabled.key && Dependency::Dependent.key);

TEST(ClassHeader, NamesClassPropertiesAndMethods)
{
    EXPECT_STREQ(Account::ClassName, "Road_Account");
    EXPECT_STREQ(Account::Name.name, "Name");
    EXPECT_STREQ(Account::Method_RequestStateChange, "RequestStateChange");
    ASSERT_EQ(std::size(Account::PropertyNames), 4u);
    EXPECT_STREQ(Account::PropertyNames[2], "Changed");
    EXPECT_STREQ(Dependency::ClassName, "Road_Dependency");
}

TEST(PropertyRequested, NullListAsksForAllAndNamesMatchExactly)
{
    // Property lists end with a null pointer; empty holds only that terminator.
    const char* list[] = {"Handle", "DataTable", nullptr};
    const char* empty[] = {nullptr};
    EXPECT_TRUE(RQ::propertyRequested(nullptr, "Anything"));
    EXPECT_TRUE(RQ::propertyRequested(list, "DataTable"));
    // Matching is case-sensitive and whole-name: handle and Data both miss.
    EXPECT_FALSE(RQ::propertyRequested(list, "handle"));
    EXPECT_FALSE(RQ::propertyRequested(list, "Data"));
    // A list with no names requests nothing, unlike a null list.
    EXPECT_FALSE(RQ::propertyRequested(empty, "Handle"));
}

struct ElementCase {
    const char* name;
    CMPIType type;
    CMPIValueState state;
    // Whether the element carries the dummy object; namesObject is whether the accessor is
    // expected to return it.
    bool pointer;
    bool namesObject;
};

class UpCallElement : public ::testing::TestWithParam<ElementCase> {};

// An element of an up-call's enumeration names its reference or instance unless the pointer is
// null, whatever null-value flag the broker hands with it.
TEST_P(UpCallElement, NamesNothingOnlyWithoutItsObject)
{
    const ElementCase& c = GetParam();
    // handle only gives the dummy path and instance a non-null hdl; their function tables are
    // null, so an accessor calling through them would crash this test.
    int handle = 0;
    CMPIObjectPath path{&handle, nullptr};
    CMPIInstance instance{&handle, nullptr};
    CMPIData element{};
    element.type = c.type;
    element.state = c.state;
    if (c.type == CMPI_ref) {
        element.value.ref = c.pointer ? &path : nullptr;
        EXPECT_EQ(RQ::upCallReference(element), c.namesObject ? &path : nullptr);
    } else {
        element.value.inst = c.pointer ? &instance : nullptr;
        EXPECT_EQ(RQ::upCallInstance(element), c.namesObject ? &instance : nullptr);
    }
}

constexpr CMPIValueState kGood = CMPI_goodValue;
// CMPI_nullValue set alongside a real pointer; the cases show the accessors ignore this flag.
constexpr CMPIValueState kFlagged = CMPI_nullValue;

// Each kind is tried with each state and with and without its pointer; only the pointer decides
// the result.
INSTANTIATE_TEST_SUITE_P(Cases, UpCallElement,
                         ::testing::Values(ElementCase{"Reference", CMPI_ref, kGood, true, true},
                                           ElementCase{"FlaggedReference", CMPI_ref, kFlagged, true, true},
                                           ElementCase{"NullReference", CMPI_ref, kGood, false, false},
                                           ElementCase{"FlaggedNullReference", CMPI_ref, kFlagged, false, false},
                                           ElementCase{"Instance", CMPI_instance, kGood, true, true},
                                           ElementCase{"FlaggedInstance", CMPI_instance, kFlagged, true, true},
                                           ElementCase{"NullInstance", CMPI_instance, kGood, false, false},
                                           ElementCase{"FlaggedNullInstance", CMPI_instance, kFlagged, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    // in is the raw bytes given to cimText, out the bytes expected back.
    std::string in;
    std::string out;
};

class CimText : public ::testing::TestWithParam<TextCase> {};

TEST_P(CimText, IsAlwaysUtf8)
{
    EXPECT_EQ(RQ::cimText(GetParam().in), GetParam().out);
}

// Valid UTF-8 passes unchanged; input that is not valid UTF-8 is read as Latin-1, each byte at or
// above 0x80 becoming two: E9 gives C3 A9, a lone trailing C3 gives C3 83, and the overlong C0 AF
// and the surrogate ED A0 80 are converted byte by byte in the same way.
INSTANTIATE_TEST_SUITE_P(Cases, CimText,
                         ::testing::Values(TextCase{"Ascii", "Acme R740", "Acme R740"},
                                           TextCase{"Utf8Unchanged", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                                                    "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                                           TextCase{"Latin1Converted", "Caf\xE9 M\xFCller",
                                                    "Caf\xC3\xA9 M\xC3\xBC"
                                                    "ller"},
                                           TextCase{"TruncatedSequenceIsLatin1", "ab\xC3", "ab\xC3\x83"},
                                           TextCase{"OverlongIsLatin1", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
                                           TextCase{"SurrogateIsLatin1", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
                                           TextCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
