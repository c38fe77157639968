/*
 * Turns SMBIOS structures into one growing byte vector and can wrap that vector in an entry point.
 * add appends the 4-byte header, the body and the strings with their NULs, and it counts
 * structures and keeps the size of the largest one. dump2 and dump3 read that state to fill a
 * 31-byte or 24-byte entry point, checksum it, pad it to 0x20 and append the table.
 */
#include <instrenvelope/SmbiosWriter.h>

#include <stdexcept>

namespace RQ {
namespace testing {
namespace {

constexpr std::size_t tableOffset = 0x20;

void put16(std::vector<std::uint8_t>& out, std::size_t at, unsigned value)
{
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}

// Subtracts the sum of the range from the byte at 'at'. That byte lies inside the range and is
// still 0, so afterwards the whole range sums to 0 modulo 256: if the other bytes sum to 0x1F3,
// the slot becomes 0x0D and the total becomes 0x200.
void checksum(std::vector<std::uint8_t>& out, std::size_t from, std::size_t length, std::size_t at)
{
    unsigned sum = 0;
    for (std::size_t i = from; i < from + length; ++i) {
        sum += out[i];
    }
    out[at] = static_cast<std::uint8_t>(out[at] - sum);
}

std::vector<std::uint8_t> withEntryPoint(std::vector<std::uint8_t> out, const std::vector<std::uint8_t>& table)
{
    out.resize(tableOffset, 0);
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

} // namespace

SmbiosWriter& SmbiosWriter::add(unsigned type, unsigned handle, const std::vector<std::uint8_t>& body,
                                const std::vector<std::string>& strings)
{
    // length covers only the header and the formatted area, so a 7-byte body gives 11; it has to
    // fit the single length byte.
    std::size_t const length = 4 + body.size();
    if (length > 0xFF) {
        throw std::invalid_argument("formatted area longer than 255 bytes");
    }
    std::size_t const start = table_.size();
    table_.push_back(static_cast<std::uint8_t>(type));
    table_.push_back(static_cast<std::uint8_t>(length));
    table_.push_back(static_cast<std::uint8_t>(handle));
    table_.push_back(static_cast<std::uint8_t>(handle >> 8));
    table_.insert(table_.end(), body.begin(), body.end());
    for (const std::string& s : strings) {
        table_.insert(table_.end(), s.begin(), s.end());
        table_.push_back(0);
    }
    // A structure without strings still ends in two NULs. When there are strings, the NUL after
    // the last string and the one pushed next form the pair.
    if (strings.empty()) {
        table_.push_back(0);
    }
    table_.push_back(0);
    ++count_;
    // largest_ measures the whole structure including its strings, e.g. 11 + 2 = 13 for a 7-byte
    // body with no strings.
    const unsigned size = static_cast<unsigned>(table_.size() - start);
    largest_ = size > largest_ ? size : largest_;
    return *this;
}

SmbiosWriter& SmbiosWriter::endOfTable(unsigned handle)
{
    return add(127, handle, {});
}

std::vector<std::uint8_t> SmbiosWriter::dump2() const
{
    std::vector<std::uint8_t> ep(31, 0);
    ep[0] = '_';
    ep[1] = 'S';
    ep[2] = 'M';
    ep[3] = '_';
    ep[5] = 31; // entry point length
    ep[6] = 2;  // version 2.8
    ep[7] = 8;
    put16(ep, 8, largest_);
    ep[16] = '_';
    ep[17] = 'D';
    ep[18] = 'M';
    ep[19] = 'I';
    ep[20] = '_';
    put16(ep, 22, static_cast<unsigned>(table_.size()));
    put32(ep, 24, tableOffset);
    put16(ep, 28, static_cast<unsigned>(count_));
    ep[30] = 0x28; // BCD revision 2.8
    // The intermediate checksum is written first because byte 21 lies inside the range the outer
    // checksum covers.
    checksum(ep, 16, 15, 21);
    checksum(ep, 0, 31, 4);
    return withEntryPoint(ep, table_);
}

std::vector<std::uint8_t> SmbiosWriter::dump3() const
{
    std::vector<std::uint8_t> ep(24, 0);
    ep[0] = '_';
    ep[1] = 'S';
    ep[2] = 'M';
    ep[3] = '3';
    ep[4] = '_';
    ep[6] = 24; // entry point length
    ep[7] = 3;  // version 3.2.0
    ep[8] = 2;
    ep[9] = 0;
    ep[10] = 1; // entry point revision
    put32(ep, 12, static_cast<std::uint32_t>(table_.size()));
    put32(ep, 16, tableOffset);
    checksum(ep, 0, 24, 5);
    return withEntryPoint(ep, table_);
}

} // namespace testing
} // namespace RQ
