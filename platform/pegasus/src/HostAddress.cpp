#include <Pegasus/Common/HostAddress.h>

#include <string>

namespace Pegasus {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHex(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Four decimal parts of 1 to 3 digits, 0 to 255; leading zeros only where allowed (as the CIM
// server's own check allows them in an IPv4 address, and inet_pton does not in an IPv6 tail).
bool ipv4(const std::u16string& s, bool leadingZeros)
{
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= s.size() || s[pos] != u'.') {
                return false;
            }
            ++pos;
        }
        std::size_t const start = pos;
        unsigned value = 0;
        while (pos < s.size() && isDigit(s[pos]) && pos - start < 3) {
            value = value * 10 + unsigned(s[pos] - u'0');
            ++pos;
        }
        std::size_t const digits = pos - start;
        if (digits == 0 || value > 255 || (!leadingZeros && digits > 1 && s[start] == u'0')) {
            return false;
        }
    }
    return pos == s.size();
}

bool ipv6(const std::u16string& s)
{
    // Groups counted on each side of a "::"; an IPv4 tail counts as two groups.
    int groups = 0;
    bool compressed = false;
    std::size_t pos = 0;
    if (s.compare(0, 2, u"::") == 0) {
        compressed = true;
        pos = 2;
        if (pos == s.size()) {
            return true;
        }
    } else if (!s.empty() && s[0] == u':') {
        return false;
    }
    while (pos < s.size()) {
        std::size_t end = pos;
        while (end < s.size() && s[end] != u':') {
            ++end;
        }
        std::u16string const group = s.substr(pos, end - pos);
        if (group.find(u'.') != std::u16string::npos) {
            // The last group may be an IPv4 address.
            if (end != s.size() || !ipv4(group, false)) {
                return false;
            }
            groups += 2;
            break;
        }
        if (group.empty() || group.size() > 4) {
            return false;
        }
        for (char16_t c : group) {
            if (!isHex(c)) {
                return false;
            }
        }
        ++groups;
        if (end == s.size()) {
            break;
        }
        // end is at a ':'.
        if (end + 1 < s.size() && s[end + 1] == u':') {
            if (compressed) {
                return false;
            }
            compressed = true;
            pos = end + 2;
            if (pos == s.size()) {
                break;
            }
        } else {
            pos = end + 1;
            if (pos == s.size()) {
                return false;
            }
        }
    }
    return compressed ? groups <= 7 : groups == 8;
}

// Labels joined by dots, as the CIM server's own check takes them: each begins with a letter, a
// digit or '_' and goes on with letters, digits, '-' and '_'; the last is not all digits.
bool hostName(const std::u16string& s)
{
    std::size_t pos = 0;
    while (true) {
        if (pos == s.size() || !(isLetter(s[pos]) || isDigit(s[pos]) || s[pos] == u'_')) {
            return false;
        }
        bool allDigits = true;
        while (pos < s.size() && (isLetter(s[pos]) || isDigit(s[pos]) || s[pos] == u'-' || s[pos] == u'_')) {
            allDigits = allDigits && isDigit(s[pos]);
            ++pos;
        }
        if (pos == s.size()) {
            return !allDigits;
        }
        if (s[pos] != u'.') {
            return false;
        }
        ++pos;
    }
}

} // namespace

Boolean HostAddress::setHostAddress(const String& address)
{
    host_ = address;
    if (isValidIPV4Address(address)) {
        type_ = AT_IPV4;
    } else if (isValidIPV6Address(address)) {
        type_ = AT_IPV6;
    } else if (isValidHostName(address)) {
        type_ = AT_HOSTNAME;
    } else {
        type_ = AT_INVALID;
    }
    return type_ != AT_INVALID;
}

Boolean HostAddress::isValidIPV4Address(const String& address)
{
    return ipv4(address.u16(), true);
}

Boolean HostAddress::isValidIPV6Address(const String& address)
{
    return ipv6(address.u16());
}

Boolean HostAddress::isValidHostName(const String& name)
{
    return hostName(name.u16());
}

} // namespace Pegasus
