// A host address as a user gives it: an IPv4 address (dotted decimal), an IPv6 address (RFC
// 4291 text, without brackets or zone) or a host name, each as the CIM server's own checks take
// them, without what they would let follow (a port after an IPv4 address). Nothing else, quotes,
// blanks, control characters, slashes, '@', ':' (but in IPv6) and brackets included, is valid.
#ifndef PEGASUS_COMMON_HOSTADDRESS_H
#define PEGASUS_COMMON_HOSTADDRESS_H

#include <Pegasus/Common/String.h>

namespace Pegasus {

class PEGASUS_COMMON_API HostAddress {
public:
    enum AddressType { AT_INVALID, AT_IPV4, AT_IPV6, AT_HOSTNAME };

    HostAddress() = default;

    // Takes the address and classifies it; false when it is none of the three forms.
    Boolean setHostAddress(const String& address);
    Boolean isValid() const { return type_ != AT_INVALID; }
    AddressType getAddressType() const { return type_; }
    const String& getHost() const { return host_; }

    // Four decimal parts of 1 to 3 digits, 0 to 255 (leading zeros allowed: "010.0.0.1").
    static Boolean isValidIPV4Address(const String& address);
    // Up to eight groups of 1 to 4 hexadecimal digits, one "::" for a run of zero groups, and
    // optionally an IPv4 address (without leading zeros) in place of the last two groups.
    static Boolean isValidIPV6Address(const String& address);
    // Labels of ASCII letters, digits, '-' and '_', each beginning with a letter, a digit or '_',
    // joined by dots; the last label is not all digits.
    static Boolean isValidHostName(const String& name);

private:
    String host_;
    AddressType type_ = AT_INVALID;
};

} // namespace Pegasus

#endif
