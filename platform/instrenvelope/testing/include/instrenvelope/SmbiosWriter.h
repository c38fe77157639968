// Builds raw SMBIOS tables for tests and for the shipped sample: the bare table, or a dump with
// an SMBIOS 2.x or 3.x entry point at offset 0 and the table at offset 0x20.
#ifndef INSTRENVELOPE_SMBIOSWRITER_H
#define INSTRENVELOPE_SMBIOSWRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace RQ {
namespace testing {

class SmbiosWriter {
public:
    // body: the formatted area after the 4-byte header.
    SmbiosWriter& add(unsigned type, unsigned handle, const std::vector<std::uint8_t>& body,
                      const std::vector<std::string>& strings = {});
    SmbiosWriter& endOfTable(unsigned handle = 0xFEFF);

    const std::vector<std::uint8_t>& table() const { return table_; }
    std::size_t count() const { return count_; }
    std::vector<std::uint8_t> dump2() const;
    std::vector<std::uint8_t> dump3() const;

private:
    std::vector<std::uint8_t> table_;
    std::size_t count_ = 0;
    unsigned largest_ = 0;
};

// A two-socket rack server: BIOS, system, baseboard, chassis, caches, processors, connectors,
// slots, OEM strings, memory array and devices, mapped address, boot, IPMI, power supplies and
// the end of table.
SmbiosWriter sampleServer();

} // namespace testing
} // namespace RQ

#endif
