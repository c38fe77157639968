#include <Pegasus/Common/HostAddress.h>

#include <gtest/gtest.h>

namespace Pegasus {
namespace {

struct AddressCase {
    const char* text;
    HostAddress::AddressType type;
};

class HostAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(HostAddressTest, ClassifiesStrictly)
{
    const AddressCase& c = GetParam();
    HostAddress address;
    EXPECT_EQ(address.setHostAddress(String(c.text)), c.type != HostAddress::AT_INVALID) << c.text;
    EXPECT_EQ(address.getAddressType(), c.type) << c.text;
    EXPECT_EQ(address.isValid(), c.type != HostAddress::AT_INVALID) << c.text;
    EXPECT_EQ(HostAddress::isValidIPV6Address(String(c.text)), c.type == HostAddress::AT_IPV6) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HostAddressTest,
    ::testing::Values(
        AddressCase{"10.0.0.1", HostAddress::AT_IPV4}, AddressCase{"255.255.255.255", HostAddress::AT_IPV4},
        AddressCase{"0.0.0.0", HostAddress::AT_IPV4},
        // Not IPv4, and no host name either (the last label is all digits).
        AddressCase{"256.1.1.1", HostAddress::AT_INVALID}, AddressCase{"1.2.3", HostAddress::AT_INVALID},
        AddressCase{"1.2.3.4.5", HostAddress::AT_INVALID}, AddressCase{"01.2.3.4", HostAddress::AT_INVALID},
        AddressCase{"1.2.3.4 ", HostAddress::AT_INVALID}, AddressCase{"::1", HostAddress::AT_IPV6},
        AddressCase{"::", HostAddress::AT_IPV6}, AddressCase{"fe80::1:2", HostAddress::AT_IPV6},
        AddressCase{"2001:db8:0:0:0:0:2:1", HostAddress::AT_IPV6},
        AddressCase{"::ffff:192.0.2.1", HostAddress::AT_IPV6}, AddressCase{"1::", HostAddress::AT_IPV6},
        AddressCase{"1:2:3:4:5:6:7::", HostAddress::AT_IPV6}, AddressCase{"1:2:3:4:5:6:7:8:9", HostAddress::AT_INVALID},
        AddressCase{"1::2::3", HostAddress::AT_INVALID}, AddressCase{"12345::1", HostAddress::AT_INVALID},
        AddressCase{":1:2:3:4:5:6:7", HostAddress::AT_INVALID}, AddressCase{"1:2:3:4:5:6:7:", HostAddress::AT_INVALID},
        AddressCase{"[::1]", HostAddress::AT_INVALID}, AddressCase{"fe80::1%eth0", HostAddress::AT_INVALID},
        AddressCase{"1:2:3:4:5:6:7:8::", HostAddress::AT_INVALID}, AddressCase{"::1.2.3.4:5", HostAddress::AT_INVALID},
        AddressCase{"g::1", HostAddress::AT_INVALID}, AddressCase{"mgmt.example.com", HostAddress::AT_HOSTNAME},
        AddressCase{"a", HostAddress::AT_HOSTNAME}, AddressCase{"9host-1.example", HostAddress::AT_HOSTNAME},
        // What must never reach a query or a URL: quotes, blanks, slashes, empty labels.
        AddressCase{"", HostAddress::AT_INVALID}, AddressCase{"host\"name", HostAddress::AT_INVALID},
        AddressCase{"a\" OR \"1", HostAddress::AT_INVALID}, AddressCase{"host name", HostAddress::AT_INVALID},
        AddressCase{"host/path", HostAddress::AT_INVALID}, AddressCase{"host:80", HostAddress::AT_INVALID},
        AddressCase{"-host.example", HostAddress::AT_INVALID}, AddressCase{"host-.example", HostAddress::AT_INVALID},
        AddressCase{"host..example", HostAddress::AT_INVALID}, AddressCase{"example.com.", HostAddress::AT_INVALID},
        AddressCase{"h\xc3\xa9te.example", HostAddress::AT_INVALID}));

TEST(HostAddressLimits, LabelAndNameLengths)
{
    std::string const label63(63, 'a');
    EXPECT_TRUE(HostAddress::isValidHostName(String(label63.c_str())));
    EXPECT_FALSE(HostAddress::isValidHostName(String((label63 + "a").c_str())));
    std::string name;
    while (name.size() < 250) {
        name += "abcd.";
    }
    name += "abcde"; // 255 characters
    EXPECT_TRUE(HostAddress::isValidHostName(String(name.c_str())));
    EXPECT_FALSE(HostAddress::isValidHostName(String((name + "f").c_str())));
}

} // namespace
} // namespace Pegasus
