/*
 * Tests stripSpaces, and getSystemName on the real machine, then tests isObjPathsEqual on paths
 * built with FakePath. Each table case compares a request path on host other-host with one served
 * instance and checks the result in both argument orders. A separate test follows reference keys
 * across hosts and also compares them as text.
 */
#include <provcommon/ProvCommon.h>

#include <gtest/gtest.h>

namespace {

struct StripCase {
    const char* text;
    const char* stripped;
};

class StripSpaces : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripSpaces, RemovesOnlyOuterSpaces)
{
    EXPECT_EQ(RQ::stripSpaces(GetParam().text), GetParam().stripped);
}

// The inner double space is kept, and the tab case shows that only the space character is trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, StripSpaces,
                         ::testing::Values(StripCase{"  BIOS Information  ", "BIOS Information"},
                                           StripCase{"Memory  Device", "Memory  Device"}, StripCase{"", ""},
                                           StripCase{"    ", ""}, StripCase{"\tTab ", "\tTab"}));

TEST(SystemName, IsTheHostNameWithoutDomain)
{
    std::string const name = RQ::getSystemName();
    EXPECT_FALSE(name.empty());
    // This holds because ComputerNameDnsHostname gives the host name without its domain.
    EXPECT_EQ(name.find('.'), std::string::npos) << name;
}

} // namespace

#include "FakePath.h"

#include <functional>

namespace {

// These helpers set one member of a CMPIValue and leave the rest zeroed.
CMPIValue u16(CMPIUint16 v)
{
    CMPIValue x{};
    x.uint16 = v;
    return x;
}

CMPIValue s64(CMPISint64 v)
{
    CMPIValue x{};
    x.sint64 = v;
    return x;
}

CMPIValue u64(CMPIUint64 v)
{
    CMPIValue x{};
    x.uint64 = v;
    return x;
}

// A served instance's path: namespace root/qvose, class with a string and a number key.
void served(FakePath& p)
{
    p.text("CreationClassName", "QvoLMR_RawSMBIOSTable").key("Handle", CMPI_uint16, u16(5));
}

struct PathCase {
    const char* name;
    std::function<void(FakePath& request)> build; // keys of the request path
    const char* nameSpace;
    const char* className;
    bool referenceKeys;
    bool equal;
};

class PathsEqual : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathsEqual, ComparesClassNamespaceAndKeys)
{
    FakePath instance("root/qvose", "QvoLMR_RawSMBIOSTable");
    served(instance);
    // The host differs from the instance's server1, which shows that hosts are not compared.
    FakePath request(GetParam().nameSpace, GetParam().className, "other-host");
    GetParam().build(request);
    EXPECT_EQ(RQ::isObjPathsEqual(request.path(), instance.path(), GetParam().referenceKeys), GetParam().equal);
    // pathsEqual searches only from the first path's keys, so the reversed call checks that the
    // result is the same from either side.
    EXPECT_EQ(RQ::isObjPathsEqual(instance.path(), request.path(), GetParam().referenceKeys), GetParam().equal)
        << "symmetric";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathsEqual,
    ::testing::Values(
        PathCase{"same", served, "root/qvose", "QvoLMR_RawSMBIOSTable", false, true},
        PathCase{"classCase", served, "root/qvose", "qvolmr_rawsmbiostable", false, true},
        PathCase{"noNamespace", served, "", "QvoLMR_RawSMBIOSTable", false, true},
        PathCase{"otherNamespace", served, "root/qvorq", "QvoLMR_RawSMBIOSTable", false, false},
        PathCase{"otherClass", served, "root/qvose", "QvoLMR_ComponentHealth", false, false},
        PathCase{"keyNameCaseAndOrder",
                 [](FakePath& p) {
                     // Key names in other case and in the reverse order of served still match.
                     p.key("HANDLE", CMPI_uint16, u16(5)).text("creationclassname", "QvoLMR_RawSMBIOSTable");
                 },
                 "root/qvose", "QvoLMR_RawSMBIOSTable", false, true},
        PathCase{"integerTypes",
                 [](FakePath& p) {
                     // sint64 5 against the instance's uint16 5: both become {false, 5}.
                     p.text("CreationClassName", "QvoLMR_RawSMBIOSTable").key("Handle", CMPI_sint64, s64(5));
                 },
                 "root/qvose", "QvoLMR_RawSMBIOSTable", false, true},
        PathCase{"negativeIsNotLarge",
                 [](FakePath& p) {
                     // -5 becomes {true, 5}, and the sign keeps it from matching the uint16 5.
                     p.text("CreationClassName", "QvoLMR_RawSMBIOSTable").key("Handle", CMPI_sint64, s64(-5));
                 },
                 "root/qvose", "QvoLMR_RawSMBIOSTable", false, false},
        PathCase{"otherValue",
                 [](FakePath& p) {
                     // The names and the key set match, and only the value differs: 6 against 5.
                     p.text("CreationClassName", "QvoLMR_RawSMBIOSTable").key("Handle", CMPI_uint64, u64(6));
                 },
                 "root/qvose", "QvoLMR_RawSMBIOSTable", false, false},
        PathCase{"stringCaseMatters",
                 [](FakePath& p) {
                     // Key values compare with strcmp, so a lowercased class name inside a key
                     // fails, even though the path's own class name compares without regard to
                     // case.
                     p.text("CreationClassName", "qvolmr_rawsmbiostable").key("Handle", CMPI_uint16, u16(5));
                 },
                 "root/qvose", "QvoLMR_RawSMBIOSTable", false, false},
        PathCase{"fewerKeys", [](FakePath& p) { p.key("Handle", CMPI_uint16, u16(5)); }, "root/qvose",
                 "QvoLMR_RawSMBIOSTable", false, false},
        PathCase{"stringAgainstNumber",
                 [](FakePath& p) { p.text("CreationClassName", "QvoLMR_RawSMBIOSTable").text("Handle", "5"); },
                 "root/qvose", "QvoLMR_RawSMBIOSTable", false, false}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// Association paths: with reference keys followed, references on other hosts still match;
// compared by their text, they do not.
TEST(PathsEqual, ReferenceKeysAreFollowedForAssociations)
{
    // userA and userB differ only in host; userC differs in the value of its Name key.
    FakePath userA("root/qvose", "Qvox_MgmtHwAccount", "server1");
    userA.text("Name", "USERID");
    FakePath userB("root/qvose", "Qvox_MgmtHwAccount", "server1.example.com");
    userB.text("Name", "USERID");
    FakePath userC("root/qvose", "Qvox_MgmtHwAccount", "server1");
    userC.text("Name", "OPERATOR");

    FakePath a("root/qvose", "Qvo_MgmtHwAccountServiceAffectsElement");
    a.ref("AffectedElement", userA);
    FakePath b("root/qvose", "Qvo_MgmtHwAccountServiceAffectsElement");
    b.ref("AffectedElement", userB);
    FakePath c("root/qvose", "Qvo_MgmtHwAccountServiceAffectsElement");
    c.ref("AffectedElement", userC);

    // When references are followed, the nested paths compare by class, namespace and keys, and
    // their hosts are ignored.
    EXPECT_TRUE(RQ::isObjPathsEqual(a.path(), b.path(), true));
    EXPECT_FALSE(RQ::isObjPathsEqual(a.path(), c.path(), true));
    // As text, FakePath's toString includes the host, so server1 and server1.example.com differ.
    EXPECT_FALSE(RQ::isObjPathsEqual(a.path(), b.path(), false));
    // A null path never equals another path, whichever flag is passed.
    EXPECT_FALSE(RQ::isObjPathsEqual(a.path(), nullptr, true));
}

} // namespace
