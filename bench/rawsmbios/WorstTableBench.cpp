// The worst SMBIOS table under the 64 MiB file cap: 10 million minimal structures (type, length 4,
// handle, an empty string set: 6 bytes each, 60 MB), their handles running through all 65,536
// values again and again. Read by the envelope's table reader, and loaded as the tree and
// enumerated as QvoLMR_RawSMBIOSTable through the CIM host and cmpirawsmbios. Prints the time and
// the peak resident memory of the process.
//   build/release/bin/rawsmbios_table_bench
#include <cimhost/CimHost.h>
#include <instrenvelope/SmbiosReader.h>
#include <instrenvelope/TestTree.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kStructures = 10000000;

const std::vector<std::uint8_t>& worstTable()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(kStructures * 6);
        for (std::size_t i = 0; i < kStructures; ++i) {
            unsigned const handle = static_cast<unsigned>(i % 65536);
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i % 120), 4, static_cast<std::uint8_t>(handle & 0xFF),
                                       static_cast<std::uint8_t>(handle >> 8), 0, 0});
        }
        return bytes;
    }();
    return table;
}

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadWorstTable(benchmark::State& state)
{
    const std::vector<std::uint8_t>& table = worstTable();
    for (auto _ : state) {
        const auto structures = RQ::Smbios::readTable(table.data(), table.size(), "worst");
        if (structures.size() != RQ::Smbios::maximumStructures) {
            state.SkipWithError("the reader kept the wrong number of structures");
        }
        benchmark::DoNotOptimize(structures.data());
    }
    peakMemory(state);
}

void BM_EnumerateWorstTable(benchmark::State& state)
{
    std::filesystem::path const file = std::filesystem::temp_directory_path() / "rawsmbios_worst_table.bin";
    {
        const std::vector<std::uint8_t>& table = worstTable();
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    }
    cimhost::CimHost host;
    host.loadClasses(RAWSMBIOS_CLASSES);
    host.loadProvider("RawSmBiosProvider", RAWSMBIOS_PROVIDER);
    cimhost::ObjectPathData path;
    path.nameSpace = "root/qvorq";
    path.className = "QvoLMR_RawSMBIOSTable";
    for (auto _ : state) {
        RQ::testing::TestTree tree;
        tree.addSmbiosFile(file.string());
        const cimhost::Response r = host.enumerateInstances(path);
        if (!r.ok() || r.instances.size() != RQ::Smbios::maximumStructures) {
            state.SkipWithError("the provider served the wrong number of instances");
        }
    }
    std::filesystem::remove(file);
    peakMemory(state);
}

BENCHMARK(BM_ReadWorstTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnumerateWorstTable)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
