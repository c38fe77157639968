// The CIM object file store at 100, 1,000 and 10,000 records: the store has no index, and every
// operation reads the whole file; create, get and delete walk the records' keys, enumerate reads
// every record, and create and delete also rewrite the whole file.
#include <cimstore/CimObjectFile.h>
#include <cimstore/Conversions.h>

#include <Pegasus/Common/XmlWriter.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Pegasus;

// Builds instance number n, whose path is keyed by CreationClassName and DeviceID "fan<n>", so
// each n gives its own path; fan(n) is therefore never among the records 0 to n-1 that storeOf(n)
// writes.
CIMInstance fan(int n)
{
    std::string const name = "fan" + std::to_string(n);
    CIMInstance i("Qvo_Fan");
    Array<CIMKeyBinding> keys;
    keys.append(CIMKeyBinding("CreationClassName", "Qvo_Fan", CIMKeyBinding::STRING));
    keys.append(CIMKeyBinding("DeviceID", name.c_str(), CIMKeyBinding::STRING));
    i.setPath(CIMObjectPath("", "root/qvorq", "Qvo_Fan", keys));
    i.addProperty(CIMProperty("DeviceID", CIMValue(String(name.c_str()))));
    i.addProperty(CIMProperty("ElementName", CIMValue(String("System fan"))));
    i.addProperty(CIMProperty("DesiredSpeed", CIMValue(Uint64(5400))));
    i.addProperty(CIMProperty("OperationalStatus", CIMValue(Array<Uint16>{2, 6})));
    i.addProperty(CIMProperty("InstallDate", CIMValue(CIMDateTime("20150805233038.123000+120"))));
    return i;
}

// A file of n records, made once per size in one write and copied for each benchmark.
std::string storeOf(int n, const char* use)
{
    // Both statics live for the whole process, so each size is seeded only once however many
    // benchmarks ask for it.
    static std::filesystem::path const dir = std::filesystem::temp_directory_path() / "cimstore_bench";
    static std::map<int, std::filesystem::path> made;
    std::filesystem::create_directories(dir);
    auto it = made.find(n);
    if (it == made.end()) {
        std::filesystem::path const file = dir / ("seed" + std::to_string(n) + ".dat");
        // Clears a seed file left by an earlier process before the store is opened with Create, so
        // the seed holds exactly the n records written below.
        std::filesystem::remove(file);
        RQ::CimObjectFile store(RQ::make_String(file.wstring()));
        store.open(RQ::File::ReadWrite | RQ::File::Create);
        std::vector<RQ::DataFile::Record> records;
        for (int k = 0; k < n; ++k) {
            const CIMInstance i = fan(k);
            Buffer data;
            XmlWriter::appendInstanceElement(data, i);
            // Keys are the path text as wide characters, the same form CimObjectFile::_find parses
            // back with make_String and compares.
            records.emplace_back(RQ::make_wstring(i.getPath().toString()),
                                 std::vector<unsigned char>(data.getData(), data.getData() + data.size()));
        }
        // One insert of all n records instead of n createInstance calls, each of which would check
        // for duplicates and write the file again.
        store.insert(records);
        // The seed store goes out of scope at the end of this block, and its destructor closes the
        // file before the copy below reads it.
        it = made.emplace(n, file).first;
    }
    // Each benchmark gets its own copy named after its use, so what create and delete change never
    // reaches the seed or another benchmark; overwrite_existing lets a later run at the same size
    // replace the copy.
    std::filesystem::path const copy = dir / (std::string(use) + std::to_string(n) + ".dat");
    std::filesystem::copy_file(it->second, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

// Times one createInstance on a store of n records; the untimed delete afterwards brings the store
// back to n records, so every iteration starts from the same size.
void create(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RQ::CimObjectFile store(RQ::make_String(storeOf(n, "create")));
    store.open(RQ::File::ReadWrite);
    const CIMInstance extra = fan(n);
    for (auto _ : state) {
        store.createInstance(extra);
        state.PauseTiming();
        store.deleteInstance(extra.getPath());
        state.ResumeTiming();
    }
}

// Times one deleteInstance; the untimed createInstance afterwards puts the record back, so every
// iteration deletes from a store of n records.
void deleteLast(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RQ::CimObjectFile store(RQ::make_String(storeOf(n, "delete")));
    store.open(RQ::File::ReadWrite);
    // The last record: the walk passes every key.
    const CIMInstance last = fan(n - 1);
    for (auto _ : state) {
        store.deleteInstance(last.getPath());
        state.PauseTiming();
        store.createInstance(last);
        state.ResumeTiming();
    }
}

void get(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RQ::CimObjectFile store(RQ::make_String(storeOf(n, "get")));
    // Opened read-only because getInstance only reads.
    store.open(RQ::File::Read);
    // The last record: the walk passes every key.
    const CIMObjectPath last = fan(n - 1).getPath();
    for (auto _ : state) {
        // DoNotOptimize keeps the returned instance, so the lookup is not dropped as unused.
        benchmark::DoNotOptimize(store.getInstance(last));
    }
}

void enumerate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    RQ::CimObjectFile store(RQ::make_String(storeOf(n, "enumerate")));
    store.open(RQ::File::Read);
    for (auto _ : state) {
        // A default object path has an empty host and null namespace and class, so _passes lets
        // every record through and the result should hold all n.
        const Array<CIMInstance> all = store.enumerateInstances(CIMObjectPath());
        if (all.size() != static_cast<Uint32>(n)) {
            state.SkipWithError("wrong number of instances");
        }
    }
    // Counts n records per iteration, so the report also shows records enumerated per second.
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(create)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// delete is a C++ keyword and cannot name the function, so Name gives the report that name
// instead.
BENCHMARK(deleteLast)->Name("delete")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(get)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(enumerate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
