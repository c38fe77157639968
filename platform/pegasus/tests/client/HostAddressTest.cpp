#include <Pegasus/Common/HostAddress.h>

#include <gtest/gtest.h>

namespace Pegasus {
namespace {

struct AddressCase {
    const char* text;
    HostAddress::AddressType type;
};

class HostAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(HostAddressTest, ClassifiesAsTheCIMServerDoes)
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
        // Leading zeros, as the CIM server takes them; but no port after the address.
        AddressCase{"01.2.3.4", HostAddress::AT_IPV4}, AddressCase{"010.000.001.255", HostAddress::AT_IPV4},
        AddressCase{"1.2.3.4:5988", HostAddress::AT_INVALID}, AddressCase{"0001.2.3.4", HostAddress::AT_INVALID},
        // Not IPv4, and no host name either (the last label is all digits).
        AddressCase{"256.1.1.1", HostAddress::AT_INVALID}, AddressCase{"1.2.3", HostAddress::AT_INVALID},
        AddressCase{"1.2.3.4.5", HostAddress::AT_INVALID}, AddressCase{"1.2.3.4 ", HostAddress::AT_INVALID},
        AddressCase{"::1", HostAddress::AT_IPV6}, AddressCase{"::", HostAddress::AT_IPV6},
        AddressCase{"fe80::1:2", HostAddress::AT_IPV6}, AddressCase{"2001:db8:0:0:0:0:2:1", HostAddress::AT_IPV6},
        AddressCase{"::ffff:192.0.2.1", HostAddress::AT_IPV6},
        AddressCase{"::ffff:192.0.2.01", HostAddress::AT_INVALID}, AddressCase{"1::", HostAddress::AT_IPV6},
        AddressCase{"1:2:3:4:5:6:7::", HostAddress::AT_IPV6}, AddressCase{"1:2:3:4:5:6:7:8:9", HostAddress::AT_INVALID},
        AddressCase{"1::2::3", HostAddress::AT_INVALID}, AddressCase{"12345::1", HostAddress::AT_INVALID},
        AddressCase{":1:2:3:4:5:6:7", HostAddress::AT_INVALID}, AddressCase{"1:2:3:4:5:6:7:", HostAddress::AT_INVALID},
        AddressCase{"[::1]", HostAddress::AT_INVALID}, AddressCase{"fe80::1%eth0", HostAddress::AT_INVALID},
        AddressCase{"1:2:3:4:5:6:7:8::", HostAddress::AT_INVALID}, AddressCase{"::1.2.3.4:5", HostAddress::AT_INVALID},
        AddressCase{"g::1", HostAddress::AT_INVALID}, AddressCase{"mgmt.example.com", HostAddress::AT_HOSTNAME},
        AddressCase{"a", HostAddress::AT_HOSTNAME}, AddressCase{"9host-1.example", HostAddress::AT_HOSTNAME},
        // Windows machine names: '_' anywhere, '-' at the end of a label.
        AddressCase{"WIN_SRV_01", HostAddress::AT_HOSTNAME}, AddressCase{"_dc.corp.example", HostAddress::AT_HOSTNAME},
        AddressCase{"host-.example", HostAddress::AT_HOSTNAME}, AddressCase{"10.0.0.x_", HostAddress::AT_HOSTNAME},
        // What must never reach a query or a URL: quotes, blanks, slashes, empty labels.
        AddressCase{"", HostAddress::AT_INVALID}, AddressCase{"host\"name", HostAddress::AT_INVALID},
        AddressCase{"a\" OR \"1", HostAddress::AT_INVALID}, AddressCase{"host name", HostAddress::AT_INVALID},
        AddressCase{"host/path", HostAddress::AT_INVALID}, AddressCase{"host:80", HostAddress::AT_INVALID},
        AddressCase{"-host.example", HostAddress::AT_INVALID}, AddressCase{"host.-example", HostAddress::AT_INVALID},
        AddressCase{"user@host", HostAddress::AT_INVALID}, AddressCase{"host'name", HostAddress::AT_INVALID},
        AddressCase{"host..example", HostAddress::AT_INVALID}, AddressCase{"example.com.", HostAddress::AT_INVALID},
        AddressCase{"h\xc3\xa9te.example", HostAddress::AT_INVALID}));

TEST(HostAddressCharacters, OnlyLettersDigitsHyphensUnderscoresAndDotsMakeAName)
{
    // Every byte inside a name: the control characters 0x00 to 0x1F and 0x7F, blanks, quotes,
    // '/', '@', ':' and every byte above 127 are refused.
    std::string const allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.";
    for (int c = 0; c < 256; ++c) {
        std::string const name = std::string("a") + char(c) + "b.example";
        const bool valid = c != 0 && allowed.find(char(c)) != std::string::npos;
        EXPECT_EQ(HostAddress::isValidHostName(String(name.data(), static_cast<Uint32>(name.size()))), valid) << c;
    }
}

TEST(HostAddressLimits, LabelsAndNamesOfAnyLength)
{
    // As the CIM server's check: no length limit makes a name unsafe in a query or a URL.
    std::string const label(64, 'a');
    EXPECT_TRUE(HostAddress::isValidHostName(String(label.c_str())));
    std::string name;
    while (name.size() < 300) {
        name += label + ".";
    }
    name += "example";
    EXPECT_TRUE(HostAddress::isValidHostName(String(name.c_str())));
}

} // namespace
} // namespace Pegasus
