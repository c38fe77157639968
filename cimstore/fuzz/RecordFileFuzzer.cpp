// Whole record files from outside (a store file copied in, damaged or made by hand): reading
// never crashes and reports a damaged file as such; a file that reads is exactly what writing its
// records again gives; the store reads each record's key as an object path and its data as an
// instance, or refuses them with the object model's exception. Each input is tried as it is and
// with its checksum made right, so that the framing behind the checksum is reached too.
#include <cimstore/CimObjectFile.h>

#include <Pegasus/Common/Exception.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

// The file that each input becomes, in a folder of this process's own (in memory where there
// is one, since every write is made durable).
const stdfs::path& storePath()
{
    static const stdfs::path path = [] {
        std::error_code error;
        stdfs::path base = "/dev/shm";
        if (!stdfs::is_directory(base, error)) {
            base = stdfs::temp_directory_path();
        }
        stdfs::path const dir = base / ("cimstore_recordfile_fuzzer_" + std::to_string(::getpid()));
        stdfs::create_directories(dir);
        return dir / "store.dat";
    }();
    return path;
}

std::string slurp(const stdfs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CRC-32 (IEEE 802.3, reflected), bit by bit.
std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void tryFile(const std::string& content)
{
    const stdfs::path& path = storePath();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    RQ::CimObjectFile store(Pegasus::String(path.string().c_str()));
    if (!store.open(RQ::File::ReadWrite)) {
        std::abort();
    }
    std::size_t count = 0;
    try {
        count = store.size();
    } catch (const RQ::FileError&) {
        if (slurp(path) != content) {
            std::abort(); // a damaged file is left as it is
        }
        return;
    }
    // Writing the records read gives the same file (an empty file is the one other form of no
    // records).
    if (count > 0) {
        RQ::DataFile::Record const first = store[0];
        store.replace(first, first);
    } else {
        RQ::DataFile::Record const probe(L"probe", {});
        store.insert(probe);
        store.remove(probe);
    }
    if (!content.empty() && slurp(path) != content) {
        std::abort();
    }
    try {
        const Pegasus::Array<Pegasus::CIMObjectPath> names = store.enumerateInstanceNames(Pegasus::CIMObjectPath());
        for (Pegasus::Uint32 i = 0; i < names.size(); ++i) {
            store.getInstance(names[i]);
        }
    } catch (const Pegasus::Exception&) {
    }
    try {
        store.enumerateInstances(Pegasus::CIMObjectPath());
    } catch (const Pegasus::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string content(reinterpret_cast<const char*>(data), size);
    tryFile(content);
    if (content.size() >= 4) {
        content.resize(content.size() - 4);
        std::uint32_t const crc = crc32(content);
        for (int i = 0; i < 4; ++i) {
            content += static_cast<char>((crc >> (8 * i)) & 0xFF);
        }
        tryFile(content);
    }
    return 0;
}
