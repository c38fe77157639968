// The shipped sample table: a two-socket 2U rack server with four DIMM slots (two filled).
#include <instrenvelope/SmbiosWriter.h>

#include <initializer_list>

namespace RQ {
namespace testing {
namespace {

// Little-endian field builder for a formatted area.
class Body {
public:
    // b keeps only the low 8 bits of v. w, d and q split wider values into bytes, low byte first,
    // so w(0x1234) appends 0x34 then 0x12.
    Body& b(unsigned v)
    {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Body& w(unsigned v) { return b(v & 0xFF).b((v >> 8) & 0xFF); }
    Body& d(std::uint32_t v) { return w(v & 0xFFFF).w(v >> 16); }
    Body& q(std::uint64_t v) { return d(static_cast<std::uint32_t>(v)).d(static_cast<std::uint32_t>(v >> 32)); }
    Body& bytes(std::initializer_list<unsigned> vs)
    {
        for (unsigned v : vs)
            b(v);
        return *this;
    }
    // Converts implicitly, so a chained Body can be passed straight to SmbiosWriter::add as the
    // formatted area.
    operator std::vector<std::uint8_t>() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

constexpr unsigned noHandle = 0xFFFF;
constexpr unsigned noErrorInfo = 0xFFFE;

// Builds one SMBIOS type 7 structure. The body is 23 bytes (one b, five w, four b, two d), so the
// length byte becomes 27. kib goes into both 16-bit and 32-bit fields, and the w fields keep only
// its low 16 bits.
void cache(SmbiosWriter& t, unsigned handle, const char* name, unsigned config, unsigned kib, unsigned type,
           unsigned associativity)
{
    t.add(7, handle,
          Body().b(1).w(config).w(kib).w(kib).w(0x0002).w(0x0002).b(0).b(0x05).b(type).b(associativity).d(kib).d(kib),
          {name});
}

// Builds an SMBIOS type 4 structure with a 44-byte body, well inside the 255-byte limit that add
// enforces. l1, l2 and l3 are written as 16-bit values; sampleServer passes the handles of the
// cache structures it added before.
void processor(SmbiosWriter& t, unsigned handle, const char* socket, unsigned l1, unsigned l2, unsigned l3,
               const char* serial)
{
    t.add(4, handle,
          Body()
              .b(1)
              .b(0x03)
              .b(0xB3)
              .b(2)
              .bytes({0x57, 0x06, 0x05, 0x00, 0xFF, 0xFB, 0xEB, 0xBF})
              .b(3)
              .b(0x8C)
              .w(100)
              .w(4000)
              .w(2400)
              .b(0x41)
              .b(0x3F)
              .w(l1)
              .w(l2)
              .w(l3)
              .b(4)
              .b(5)
              .b(6)
              .b(16)
              .b(16)
              .b(32)
              .w(0x00FC)
              .w(0x00B3)
              .w(16)
              .w(16)
              .w(32),
          {socket, "Norland Silicon", "Norland(R) Server CPU 6230 @ 2.40GHz", serial, "Not Specified", "NS-6230"});
}

// Builds an SMBIOS type 9 structure with a 13-byte body. id takes a 16-bit field but bus a single
// byte, so bus keeps only its low 8 bits.
void slot(SmbiosWriter& t, unsigned handle, const char* name, unsigned width, unsigned usage, unsigned id, unsigned bus)
{
    t.add(9, handle, Body().b(1).b(0xB6).b(width).b(usage).b(0x04).w(id).b(0x04).b(0x01).w(0).b(bus).b(0x00), {name});
}

// Builds an SMBIOS type 17 structure. mib of 0 marks an empty slot, which switches several fields
// and three of the six strings to their empty-slot forms. The first field, 0x1000, is the handle
// that sampleServer gives its type 16 structure.
void dimm(SmbiosWriter& t, unsigned handle, const char* locator, const char* bank, unsigned mib, const char* serial)
{
    const bool filled = mib != 0;
    t.add(17, handle,
          Body()
              .w(0x1000)
              .w(noErrorInfo)
              .w(filled ? 72 : 0xFFFF)
              .w(filled ? 64 : 0xFFFF)
              .w(mib)
              .b(0x09)
              .b(0)
              .b(1)
              .b(2)
              .b(filled ? 0x1A : 0x02)
              .w(filled ? 0x0080 : 0x0004)
              .w(filled ? 2933 : 0)
              .b(3)
              .b(4)
              .b(5)
              .b(6)
              .b(filled ? 2 : 0)
              .d(0)
              .w(filled ? 2933 : 0)
              .w(1200)
              .w(1200)
              .w(filled ? 1200 : 0),
          {locator, bank, filled ? "Norland Memory" : "NO DIMM", serial, filled ? "A1-0001" : "NO DIMM",
           filled ? "NM4D16G2933R" : "NO DIMM"});
}

// Builds an SMBIOS type 39 structure. Its first seven bytes, 1 to 7, number the seven strings in
// order, because string numbers in a formatted area count from 1.
void powerSupply(SmbiosWriter& t, unsigned handle, const char* location, const char* serial)
{
    t.add(39, handle,
          Body().b(1).b(1).b(2).b(3).b(4).b(5).b(6).b(7).w(750).w(0x11A2).w(noHandle).w(noHandle).w(noHandle),
          {location, "PSU 750W", "Norland Power", serial, "Not Specified", "NP-750-PT", "A01"});
}

} // namespace

SmbiosWriter sampleServer()
{
    // Handles are grouped by kind (0x001x caches, 0x002x processors, 0x11xx memory devices). The
    // reader keeps only the later of two structures that share a handle, so reusing a handle would
    // lose a structure.
    SmbiosWriter t;
    t.add(0, 0x0000,
          Body()
              .b(1)
              .b(2)
              .w(0xE800)
              .b(3)
              .b(0xFF)
              .q(0x000000007F8B9E80ull)
              .b(0x03)
              .b(0x0D)
              .b(2)
              .b(41)
              .b(0xFF)
              .b(0xFF)
              .w(0x0020),
          {"Norland Systems", "N8E136N-2.41", "06/14/2026"});
    t.add(1, 0x0001,
          Body()
              .b(1)
              .b(2)
              .b(3)
              .b(4)
              .bytes({0x3C, 0x2A, 0x91, 0x5E, 0x07, 0xB4, 0x4D, 0x21, 0x9A, 0x6E, 0x11, 0x52, 0x7C, 0x08, 0xD3, 0x4F})
              .b(0x06)
              .b(5)
              .b(6),
          {"Norland Systems", "NorServe R2650", "01", "NS2650X41007", "7X06CTO1WW", "NorServe"});
    t.add(2, 0x0002, Body().b(1).b(2).b(3).b(4).b(5).b(0x09).b(6).w(0x0003).b(0x0A).b(0),
          {"Norland Systems", "7X06MB", "A2", "L1HF8920042", "Not Specified", "Motherboard"});
    t.add(3, 0x0003, Body().b(1).b(0x17).b(2).b(3).b(4).b(0x03).b(0x03).b(0x03).b(0x03).d(0).b(2).b(2).b(0).b(0).b(5),
          {"Norland Systems", "A0", "J30010RK", "Rack 14 Unit 22", "7X06CTO1WW"});
    // Each CPU gets its own three cache structures. The processor calls below pass these handles
    // as their cache links, so changing a handle here means changing it there too.
    cache(t, 0x0010, "CPU 1 L1 Cache", 0x0180, 1024, 0x04, 0x07);
    cache(t, 0x0011, "CPU 1 L2 Cache", 0x0181, 16384, 0x05, 0x08);
    cache(t, 0x0012, "CPU 1 L3 Cache", 0x0182, 22528, 0x05, 0x0B);
    cache(t, 0x0013, "CPU 2 L1 Cache", 0x0180, 1024, 0x04, 0x07);
    cache(t, 0x0014, "CPU 2 L2 Cache", 0x0181, 16384, 0x05, 0x08);
    cache(t, 0x0015, "CPU 2 L3 Cache", 0x0182, 22528, 0x05, 0x0B);
    processor(t, 0x0020, "CPU 1", 0x0010, 0x0011, 0x0012, "7B0C3D21A1F4E9C6");
    processor(t, 0x0021, "CPU 2", 0x0013, 0x0014, 0x0015, "7B0C3D21A1F4E9C7");
    t.add(8, 0x0030, Body().b(0).b(0).b(1).b(0x12).b(0x10), {"Front USB 1"});
    t.add(8, 0x0031, Body().b(1).b(0x0B).b(2).b(0x0B).b(0x1F), {"J45 Internal", "Management Ethernet"});
    slot(t, 0x0040, "PCIe Slot 1", 0x0D, 0x04, 1, 0x17);
    slot(t, 0x0041, "PCIe Slot 2", 0x0D, 0x03, 2, 0x3A);
    slot(t, 0x0042, "PCIe Slot 3", 0x0B, 0x04, 3, 0x5D);
    slot(t, 0x0043, "PCIe Slot 4", 0x0B, 0x03, 4, 0x85);
    t.add(11, 0x0050, Body().b(2), {"NorServe system management", "FRU version 2.1"});
    // The memory array takes handle 0x1000. dimm writes that handle as the first field of each
    // type 17 body, and the type 19 body writes it after its two 32-bit fields.
    t.add(16, 0x1000, Body().b(0x03).b(0x03).b(0x06).d(0x80000000u).w(noErrorInfo).w(4).q(0x18000000000ull));
    dimm(t, 0x1100, "DIMM 1", "CPU 1 Channel A", 16384, "1F3C0A21");
    dimm(t, 0x1101, "DIMM 2", "CPU 1 Channel B", 0, "Not Specified");
    dimm(t, 0x1102, "DIMM 3", "CPU 2 Channel A", 16384, "1F3C0A7E");
    dimm(t, 0x1103, "DIMM 4", "CPU 2 Channel B", 0, "Not Specified");
    t.add(19, 0x1300, Body().d(0).d(0x01FFFFFF).w(0x1000).b(2).q(0).q(0));
    t.add(32, 0x0060, Body().bytes({0, 0, 0, 0, 0, 0}).b(0));
    t.add(38, 0x0070, Body().b(0x01).b(0x20).b(0x20).b(0xFF).q(0x0CA3).b(0x00).b(0x00));
    powerSupply(t, 0x0080, "PSU 1", "PS7C1A0047");
    powerSupply(t, 0x0081, "PSU 2", "PS7C1A0051");
    // The end-of-table structure comes last, with its own handle; the reader stops there and
    // ignores any bytes that follow it.
    t.endOfTable(0x0090);
    return t;
}

} // namespace testing
} // namespace RQ
