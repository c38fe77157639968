// Enumerate instances of QvoLMR_RawSMBIOSTable through the CIM host and cmpirawsmbios, against the
// bare envelope walk reading the same properties of the same tree. Prints the time per instance
// of both and their ratio (target: the provider road at most 3 times the bare walk at 10,000
// nodes).
//   build/release/bin/rawsmbios_bench [--benchmark_repetitions=5]
#include <cimhost/CimHost.h>
#include <instrenvelope/Instrumentation.h>
#include <instrenvelope/TestTree.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checked only against the 10,000-node ratio in printRatios; the printed text there spells out "3"
// itself, so changing this value also needs that text changed.
constexpr double kTargetRatio = 3.0;

// A tree of `count` SMBIOS nodes shaped like a server's structures: 20 formatted bytes and three
// strings each.
std::unique_ptr<RQ::testing::TestTree> makeTree(unsigned count)
{
    // Node i gets handle i, type 17 and data bytes (i + b) & 0xFF, so node 300 starts with byte 44
    // (300 - 256) and values repeat every 256 nodes.
    auto tree = std::make_unique<RQ::testing::TestTree>();
    for (unsigned i = 0; i < count; ++i) {
        RQ::testing::TestNode node;
        node.path = "/smbios/" + std::to_string(i);
        node.kind = RQ::NodeLexicon::SmbiosTable;
        node.description = "Memory Device";
        std::vector<unsigned> data(20);
        for (unsigned b = 0; b < data.size(); ++b) {
            data[b] = (i + b) & 0xFFu;
        }
        node.properties[RQ::NodeLexicon::Handle] = i;
        node.properties[RQ::NodeLexicon::Type] = 17u;
        node.properties[RQ::NodeLexicon::StructureLength] = 20u;
        node.properties[RQ::NodeLexicon::NumberOfString] = 3u;
        node.properties[RQ::NodeLexicon::DataTable] = data;
        node.properties[RQ::NodeLexicon::StringTable] =
            std::vector<std::string>{"DIMM " + std::to_string(i), "Norland", "SN" + std::to_string(i)};
        tree->add(node);
    }
    // Both benchmarks keep the returned tree in a local for their whole run; neither passes it to
    // the cursor or to the host.
    return tree;
}

// Rate with iteration invariant multiplies the count by the iterations and divides by the time,
// and kInvert turns that into seconds per instance, e.g. 10,000 nodes in 0.02 s per iteration
// reports 2 us.
void perInstance(benchmark::State& state, unsigned count)
{
    state.counters["per_instance"] = benchmark::Counter(
        static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What the bare walk keeps of a node: the same data the provider reads into its records.
struct BareRecord {
    std::string description;
    unsigned handle = 0;
    unsigned type = 0;
    unsigned structureLength = 0;
    unsigned numberOfString = 0;
    std::vector<std::string> strings;
    std::vector<unsigned> data;
};

void BM_BareEnvelopeWalk(benchmark::State& state)
{
    const unsigned count = static_cast<unsigned>(state.range(0));
    const auto tree = makeTree(count);
    for (auto _ : state) {
        // A new vector each iteration, so growing it is measured just as the provider's own
        // records are.
        std::vector<BareRecord> records;
        RQ::Instrumentation cursor;
        // selectNode places the cursor on the first SmbiosTable node; the cursor turns false after
        // the last one, and ++cursor moves to the next.
        cursor.selectNode(RQ::NodeLexicon::SmbiosTable);
        while (cursor) {
            BareRecord record;
            record.description = cursor.getNodeDescription();
            cursor.getProperty(RQ::NodeLexicon::Handle, record.handle);
            cursor.getProperty(RQ::NodeLexicon::Type, record.type);
            cursor.getProperty(RQ::NodeLexicon::StructureLength, record.structureLength);
            cursor.getProperty(RQ::NodeLexicon::NumberOfString, record.numberOfString);
            cursor.getProperty(RQ::NodeLexicon::StringTable, record.strings);
            cursor.getProperty(RQ::NodeLexicon::DataTable, record.data);
            records.push_back(std::move(record));
            ++cursor;
        }
        // DoNotOptimize on the records' storage keeps the walk from being removed as dead work.
        benchmark::DoNotOptimize(records.data());
        if (records.size() != count) {
            state.SkipWithError("the walk saw the wrong number of nodes");
        }
    }
    perInstance(state, count);
}

void BM_ProviderEnumerateInstances(benchmark::State& state)
{
    const unsigned count = static_cast<unsigned>(state.range(0));
    const auto tree = makeTree(count);
    // The host, the classes and the provider are set up before the timed loop, so each iteration
    // measures only one full enumerateInstances.
    cimhost::CimHost host;
    host.loadClasses(RAWSMBIOS_CLASSES);
    host.loadProvider("RawSmBiosProvider", RAWSMBIOS_PROVIDER);
    cimhost::ObjectPathData path;
    path.nameSpace = "root/qvorq";
    path.className = "QvoLMR_RawSMBIOSTable";
    for (auto _ : state) {
        const cimhost::Response r = host.enumerateInstances(path);
        // A failed response and a wrong count are reported the same way, marking the run as an
        // error.
        if (!r.ok() || r.instances.size() != count) {
            state.SkipWithError("the provider served the wrong number of instances");
        }
    }
    perInstance(state, count);
}

BENCHMARK(BM_BareEnvelopeWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProviderEnumerateInstances)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Keeps the time per iteration of every run by its name; with repetitions the ratio is that of
// the medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps only iteration runs (not the mean, median and deviation aggregates) under
    // "function/args", e.g. "BM_BareEnvelopeWalk/10000", the names printRatios looks up;
    // real_accumulated_time is in seconds over all iterations.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                seconds_[run.run_name.function_name + "/" + run.run_name.args].push_back(
                    run.real_accumulated_time / static_cast<double>(run.iterations));
            }
        }
        // Passes the runs on so the usual console table still prints.
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        // These counts must match the Arg values registered above, or the lookups find nothing.
        for (const unsigned count : {1000u, 10000u}) {
            const double bare = median("BM_BareEnvelopeWalk/" + std::to_string(count));
            const double road = median("BM_ProviderEnumerateInstances/" + std::to_string(count));
            // median gives 0 for a name with no runs (filtered out or never run), so that size is
            // left out instead of dividing by zero.
            if (bare <= 0 || road <= 0) {
                continue;
            }
            const double ratio = road / bare;
            // The medians are seconds for a whole enumeration, so bare 0.010 s at 10000 nodes
            // prints 1.000 us/instance.
            std::printf("%5u nodes: bare walk %.3f us/instance, through the CIM host %.3f us/instance, "
                        "ratio %.2f%s\n",
                        count, bare * 1e6 / count, road * 1e6 / count, ratio,
                        count == 10000 ? (ratio <= kTargetRatio ? " (target <= 3: met)" : " (target <= 3: missed)")
                                       : "");
        }
    }

private:
    // With three runs 3, 1, 2 it sorts to 1, 2, 3 and gives 2; with an even count it averages the
    // two middle values.
    double median(const std::string& name) const
    {
        const auto found = seconds_.find(name);
        if (found == seconds_.end() || found->second.empty()) {
            return 0;
        }
        // Sorts a copy, so the stored order of runs stays as recorded.
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        const size_t middle = times.size() / 2;
        return times.size() % 2 != 0 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    }

    // Seconds per iteration of each run, keyed by function name and argument text.
    std::map<std::string, std::vector<double>> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    // Initialize takes out the flags the library knows; anything left is unknown and ends the
    // program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every benchmark has run, since the ratios need both benchmarks of each size.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
