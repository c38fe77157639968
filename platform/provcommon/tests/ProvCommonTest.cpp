#include <provcommon/ProvCommon.h>

#include <gtest/gtest.h>

namespace {

struct StripCase {
    char const* text;
    char const* stripped;
};

class StripSpaces : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripSpaces, RemovesOnlyOuterSpaces)
{
    EXPECT_EQ(RQ::stripSpaces(GetParam().text), GetParam().stripped);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripSpaces, ::testing::Values(
    StripCase{"  BIOS Information  ", "BIOS Information"},
    StripCase{"Memory  Device", "Memory  Device"},
    StripCase{"", ""},
    StripCase{"    ", ""},
    StripCase{"\tTab ", "\tTab"}));

TEST(SystemName, IsTheHostNameWithoutDomain)
{
    std::string const name = RQ::getSystemName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('.'), std::string::npos) << name;
}

} // namespace
