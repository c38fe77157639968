// Writes the shipped sample SMBIOS dump and the seed corpus of the SMBIOS reader's fuzz target:
//   make_sample_smbios <sample file> <corpus folder>
#include <instrenvelope/SmbiosWriter.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Returns the stream's state after writing: false when the file cannot be created or fully
// written.
bool write(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

// Exits with 2 on wrong usage and 1 when any file cannot be written. The corpus folder must
// already exist.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sample file> <corpus folder>\n", argv[0]);
        return 2;
    }
    using RQ::testing::SmbiosWriter;
    const SmbiosWriter sample = RQ::testing::sampleServer();
    SmbiosWriter small;
    // Two structures and an end-of-table marker. add returns the writer, so the calls chain.
    small.add(0, 0, {1, 2, 0x00, 0xE8, 3}, {"Vendor", "1.0", "01/01/2026"}).add(11, 1, {0}).endOfTable(2);
    std::string const corpus = argv[2];
    // The && stops at the first write that fails. The same small table is written bare and in both
    // dump layouts.
    const bool ok = write(argv[1], sample.dump3()) && write(corpus + "/bare-table", small.table()) &&
                    write(corpus + "/dump-2x", small.dump2()) && write(corpus + "/dump-3x", small.dump3());
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the files\n", argv[0]);
        return 1;
    }
    return 0;
}
