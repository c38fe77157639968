/*
 * Exercises RQ::CimObjectFile's instance operations on one file: create, get, modify, delete and
 * both enumerations. It also covers how they behave on duplicate, missing, malformed and damaged
 * input. A fixture opens a freshly created store for most tests, and parameterised cases check how
 * enumeration filters by host, namespace and class. Tests that must leave the file alone compare
 * fileBytes() before and after the failing call.
 */
#include "StoreFixture.h"

#include <Pegasus/Common/Exception.h>

#include <vector>

using namespace Pegasus;

namespace {

std::string utf8(const String& s)
{
    return s.getCString().str();
}

// Runs an operation and returns the code of the CIMException it throws, or CIM_ERR_SUCCESS if
// nothing is thrown. It also requires the thrown exception to carry no message.
template <class F>
CIMStatusCode statusOf(F&& operation)
{
    try {
        operation();
    } catch (const CIMException& e) {
        EXPECT_EQ(e.getMessage(), String::EMPTY);
        return e.getCode();
    }
    return CIM_ERR_SUCCESS;
}

class CimObjectFileTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Each test gets its own store object, opened with Create, so every test starts on a file
        // it created.
        store_ = std::make_unique<RQ::CimObjectFile>(fileName());
        ASSERT_TRUE(store_->open(RQ::File::ReadWrite | RQ::File::Create));
    }
    void TearDown() override
    {
        // The store is destroyed before the base TearDown runs, so the file is no longer held open
        // by this object.
        store_.reset();
        StoreFixture::TearDown();
    }

    RQ::CimObjectFile& store() { return *store_; }

    std::unique_ptr<RQ::CimObjectFile> store_;
};

// Storing must not strip qualifiers from the caller's instance. The copy read back has none on the
// instance or its properties, yet keeps the same path, property names and values.
TEST_F(CimObjectFileTest, CreateThenGetWithoutQualifiersWhileTheCallerKeepsThem)
{
    CIMInstance i = fan("root/qvorq", "Qvo_Fan", "fan1");
    i.addQualifier(CIMQualifier("Description", CIMValue(String("a fan"))));
    i.getProperty(0).addQualifier(CIMQualifier("Key", CIMValue(true)));
    store().createInstance(i);

    EXPECT_EQ(i.getQualifierCount(), 1u);
    EXPECT_EQ(i.getProperty(0).getQualifierCount(), 1u);

    const CIMInstance back = store().getInstance(i.getPath());
    EXPECT_EQ(back.getPath(), i.getPath());
    EXPECT_EQ(utf8(back.getPath().toString()), utf8(i.getPath().toString()));
    EXPECT_EQ(back.getQualifierCount(), 0u);
    ASSERT_EQ(back.getPropertyCount(), 3u);
    for (Uint32 k = 0; k < 3; ++k) {
        EXPECT_EQ(back.getProperty(k).getQualifierCount(), 0u);
        EXPECT_EQ(back.getProperty(k).getName(), i.getProperty(k).getName());
        EXPECT_EQ(back.getProperty(k).getValue(), i.getProperty(k).getValue());
    }
}

TEST_F(CimObjectFileTest, DuplicateCreateFailsAndKeepsOneRecord)
{
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "fan1", 1));
    // Snapshot of the raw file; the refused create must leave it unchanged byte for byte.
    std::string const before = fileBytes();
    // Equal under path equality: other case of namespace and class.
    EXPECT_EQ(statusOf([&] { store().createInstance(fan("ROOT/QVORQ", "qvo_fan", "fan1", 2)); }),
              CIM_ERR_ALREADY_EXISTS);
    EXPECT_EQ(store().size(), 1u);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(CimObjectFileTest, ModifyThroughAnEqualPathReplacesTheRecord)
{
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "other"));
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "fan1", 1200));
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "last"));

    // Same path in another spelling: other case, keys in the other order.
    CIMInstance changed = fan("root/qvorq", "Qvo_Fan", "fan1", 900, "changed");
    // The keys are listed in reverse order, and the key names, namespace and class differ in case.
    // The path still compares equal, so modify replaces fan1 instead of failing.
    Array<CIMKeyBinding> keys;
    keys.append(CIMKeyBinding("INDEX", "1", CIMKeyBinding::NUMERIC));
    keys.append(CIMKeyBinding("name", "fan1", CIMKeyBinding::STRING));
    changed.setPath(CIMObjectPath("", "ROOT/qvorq", "QVO_FAN", keys));
    store().modifyInstance(changed);

    // Exactly one of the three names must equal the changed path, which shows the record was
    // replaced rather than added.
    const Array<CIMObjectPath> names = store().enumerateInstanceNames(CIMObjectPath());
    ASSERT_EQ(names.size(), 3u);
    int matches = 0;
    for (const CIMObjectPath& p : names.items()) {
        matches += p == changed.getPath() ? 1 : 0;
    }
    EXPECT_EQ(matches, 1);
    // Looking up with the original spelling finds the new values, 900 and "changed".
    const CIMInstance back = store().getInstance(fan("root/qvorq", "Qvo_Fan", "fan1").getPath());
    EXPECT_EQ(back.getProperty(1).getValue(), CIMValue(Uint32(900)));
    EXPECT_EQ(back.getProperty(2).getValue(), CIMValue(String("changed")));
}

// A modified instance stays where it was among the records: enumerations keep their order.
TEST_F(CimObjectFileTest, ModifiedRecordKeepsItsPlace)
{
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "first"));
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "middle", 1200));
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "last"));
    store().modifyInstance(fan("root/qvorq", "Qvo_Fan", "middle", 600, "changed"));

    const Array<CIMInstance> all = store().enumerateInstances(CIMObjectPath());
    ASSERT_EQ(all.size(), 3u);
    const char* const order[] = {"first", "middle", "last"};
    for (Uint32 i = 0; i < 3; ++i) {
        EXPECT_EQ(all[i].getProperty(0).getValue(), CIMValue(String(order[i]))) << "place " << i;
    }
    EXPECT_EQ(all[1].getProperty(1).getValue(), CIMValue(Uint32(600)));
}

TEST_F(CimObjectFileTest, MissingPathsFailWithNotFoundAndChangeNothing)
{
    const CIMObjectPath missing = fan("root/qvorq", "Qvo_Fan", "nowhere").getPath();
    // This first lookup runs on an empty file.
    EXPECT_EQ(statusOf([&] { store().getInstance(missing); }), CIM_ERR_NOT_FOUND);

    store().createInstance(fan("root/qvorq", "Qvo_Fan", "fan1"));
    std::string const before = fileBytes();
    EXPECT_EQ(statusOf([&] { store().deleteInstance(missing); }), CIM_ERR_NOT_FOUND);
    EXPECT_EQ(statusOf([&] { store().getInstance(missing); }), CIM_ERR_NOT_FOUND);
    EXPECT_EQ(statusOf([&] { store().modifyInstance(fan("root/qvorq", "Qvo_Fan", "nowhere")); }), CIM_ERR_NOT_FOUND);
    // None of the three failed operations altered the file.
    EXPECT_EQ(fileBytes(), before);

    store().deleteInstance(fan("root/qvorq", "Qvo_Fan", "fan1").getPath());
    EXPECT_EQ(store().size(), 0u);
}

TEST_F(CimObjectFileTest, PathWithNulIsRefusedBeforeWriting)
{
    CIMInstance i = fan("root/qvorq", "Qvo_Fan", "fan1");
    // A key value with an embedded NUL: create rejects it with CIM_ERR_INVALID_PARAMETER and
    // writes no record.
    const Char16 chars[] = {u'a', 0, u'b'};
    Array<CIMKeyBinding> keys;
    keys.append(CIMKeyBinding("Name", String(chars, 3), CIMKeyBinding::STRING));
    i.setPath(CIMObjectPath("", "root/qvorq", "Qvo_Fan", keys));
    EXPECT_EQ(statusOf([&] { store().createInstance(i); }), CIM_ERR_INVALID_PARAMETER);
    EXPECT_EQ(store().size(), 0u);
}

TEST_F(CimObjectFileTest, StoredFileIsReadByANewObject)
{
    // The name holds a four-byte UTF-8 character and characters that XML markup treats specially.
    // They must survive a write followed by a read through another object.
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "fan\xF0\x9F\x98\x80<&>\""));
    // Destroying the first object closes the file before a second object opens it read-only.
    store_.reset();
    RQ::CimObjectFile again(fileName());
    ASSERT_TRUE(again.open(RQ::File::Read));
    const Array<CIMInstance> all = again.enumerateInstances(CIMObjectPath());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].getProperty(0).getValue(), CIMValue(String("fan\xF0\x9F\x98\x80<&>\"")));
}

// Enumeration filters ---------------------------------------------------------------------------

struct FilterCase {
    const char* name;
    const char* filter;
    const char* expected; // the records' names, in record order
};

// Each case builds its own store with five records. Records a and d share namespace root/qvorq and
// class Qvo_Fan, but d has host server7. Record b differs in namespace, c differs in class, and e
// has an empty namespace and a lower-case class.
class EnumerationFilter : public StoreFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(EnumerationFilter, SelectsByHostNamespaceAndClass)
{
    RQ::CimObjectFile store(fileName());
    ASSERT_TRUE(store.open(RQ::File::ReadWrite | RQ::File::Create));
    store.createInstance(fan("root/qvorq", "Qvo_Fan", "a"));
    store.createInstance(fan("root/qvose", "Qvo_Fan", "b"));
    store.createInstance(fan("root/qvorq", "Qvo_Disk", "c"));
    CIMInstance remote = fan("root/qvorq", "Qvo_Fan", "d");
    CIMObjectPath path = remote.getPath();
    path.setHost("server7");
    remote.setPath(path);
    store.createInstance(remote);
    store.createInstance(fan("", "qvo_fan", "e"));

    // The filter is parsed from object path text. Its host, namespace and class select records,
    // and its keys are ignored.
    const CIMObjectPath filter{String(GetParam().filter)};
    std::string names;
    const Array<CIMObjectPath> paths = store.enumerateInstanceNames(filter);
    for (const CIMObjectPath& p : paths.items()) {
        // Each record's first key value is its one-letter name, so the joined string shows which
        // records matched and in what order.
        names += utf8(p.getKeyBindings()[0].getValue());
    }
    EXPECT_EQ(names, GetParam().expected);

    std::string instances;
    const Array<CIMInstance> found = store.enumerateInstances(filter);
    for (const CIMInstance& i : found.items()) {
        String name;
        i.getProperty(0).getValue().get(name);
        instances += utf8(name);
        // Every enumerated path must lead back to the same instance through getInstance.
        EXPECT_EQ(i.getPath(), store.getInstance(i.getPath()).getPath());
    }
    EXPECT_EQ(instances, GetParam().expected);
}

// A filter without a host matches any host, so d appears under NamespaceAndClass, while a filter
// with a host matches only that host. Class and namespace compare without regard to case. An empty
// namespace or class matches anything, which is why ClassOnly also selects b and e.
INSTANTIATE_TEST_SUITE_P(Table, EnumerationFilter,
                         ::testing::Values(FilterCase{"Empty", "", "abcde"}, FilterCase{"ClassOnly", "QVO_FAN", "abde"},
                                           FilterCase{"NamespaceAndClass", "ROOT/QVORQ:qvo_fan", "ad"},
                                           FilterCase{"NamespaceOnly", "root/qvose:", "b"},
                                           FilterCase{"Host", "//SERVER7/root/qvorq:Qvo_Fan", "d"},
                                           FilterCase{"KeysIgnored", "Qvo_Disk.Name=\"zzz\"", "c"},
                                           FilterCase{"NoMatch", "Qvo_None", ""}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Damaged records -------------------------------------------------------------------------------

TEST_F(CimObjectFileTest, UnreadableDataFailsOnlyTheOperationsThatReadIt)
{
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "before"));
    const CIMObjectPath bad = fan("root/qvorq", "Qvo_Fan", "bad").getPath();
    // The data stops in the middle of a value, so it cannot be parsed.
    std::string const junk = "<INSTANCE CLASSNAME=\"Qvo_Fan\"><PROPERTY NAME=\"Speed\" TYPE=\"uint8\"><VALUE>999";
    // insert places a raw record directly without going through createInstance, so damaged data
    // sits between two good records.
    store().insert(
        RQ::DataFile::Record(RQ::make_wstring(bad.toString()), std::vector<unsigned char>(junk.begin(), junk.end())));
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "after"));

    try {
        store().getInstance(bad);
        FAIL() << "no exception";
    } catch (const XmlException& e) {
        // The exception text must name the path of the record that failed.
        EXPECT_NE(std::string(e.what()).find("Qvo_Fan.Name=\"bad\""), std::string::npos) << e.what();
    }
    // Enumerating instances parses every record and so fails. Names come from the keys alone, so
    // all three are still listed.
    EXPECT_THROW(store().enumerateInstances(CIMObjectPath()), XmlException);
    EXPECT_NO_THROW(store().getInstance(fan("root/qvorq", "Qvo_Fan", "before").getPath()));
    EXPECT_NO_THROW(store().getInstance(fan("root/qvorq", "Qvo_Fan", "after").getPath()));
    EXPECT_EQ(store().enumerateInstanceNames(CIMObjectPath()).size(), 3u);
    // Deleting the bad record does not need to parse its data, and afterwards the full enumeration
    // works again.
    store().deleteInstance(bad);
    EXPECT_EQ(store().enumerateInstances(CIMObjectPath()).size(), 2u);
}

TEST_F(CimObjectFileTest, WrongTypeInDataFailsWithTheObjectModelsException)
{
    const CIMObjectPath bad = fan("root/qvorq", "Qvo_Fan", "bad").getPath();
    // This data is complete, but 999 does not fit in uint8, so the failure surfaces as the object
    // model's Exception.
    std::string const data = "<INSTANCE CLASSNAME=\"Qvo_Fan\"><PROPERTY NAME=\"Speed\" TYPE=\"uint8\"><VALUE>999"
                             "</VALUE></PROPERTY></INSTANCE>";
    store().insert(
        RQ::DataFile::Record(RQ::make_wstring(bad.toString()), std::vector<unsigned char>(data.begin(), data.end())));
    EXPECT_THROW(store().getInstance(bad), Exception);
}

TEST_F(CimObjectFileTest, InvalidKeyFailsTheOperationsThatReachIt)
{
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "first"));
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "second"));
    // A record whose key is an unterminated path and whose data is empty, placed after the two
    // good records.
    store().insert(RQ::DataFile::Record(L"Qvo_Fan.Name=\"unterminated", {}));

    // Records before the bad key are found; anything that walks past it fails.
    EXPECT_NO_THROW(store().getInstance(fan("root/qvorq", "Qvo_Fan", "first").getPath()));
    EXPECT_NO_THROW(store().modifyInstance(fan("root/qvorq", "Qvo_Fan", "second", 5)));
    // "third" is absent, so the search reaches the bad key and parsing it throws. Enumeration and
    // create also walk past it and fail the same way.
    EXPECT_THROW(store().getInstance(fan("root/qvorq", "Qvo_Fan", "third").getPath()), MalformedObjectNameException);
    EXPECT_THROW(store().enumerateInstanceNames(CIMObjectPath()), MalformedObjectNameException);
    EXPECT_THROW(store().createInstance(fan("root/qvorq", "Qvo_Fan", "new")), MalformedObjectNameException);
    // The lock was released in every case.
    EXPECT_EQ(store().lockDepth(), 0u);
    // The failed create added nothing: the two good records and the bad one remain.
    EXPECT_EQ(store().size(), 3u);
}

TEST_F(CimObjectFileTest, DamagedFramingIsReportedAndChangesNothing)
{
    store().createInstance(fan("root/qvorq", "Qvo_Fan", "fan1"));
    std::string content = fileBytes();
    // Flipping the lowest bit of the middle byte damages the file. The next read and the next
    // write must throw FileError and leave those bytes as written.
    content[content.size() / 2] ^= 0x01;
    {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out << content;
    }
    EXPECT_THROW(store().getInstance(fan("root/qvorq", "Qvo_Fan", "fan1").getPath()), RQ::FileError);
    EXPECT_THROW(store().createInstance(fan("root/qvorq", "Qvo_Fan", "fan2")), RQ::FileError);
    EXPECT_EQ(fileBytes(), content);
}

TEST_F(CimObjectFileTest, OperationsNeedAnOpenFile)
{
    // A store that was never opened throws FileError even for getInstance, and after close() a
    // create fails the same way.
    RQ::CimObjectFile closed(fileName());
    EXPECT_THROW(closed.getInstance(CIMObjectPath()), RQ::FileError);
    store().close();
    EXPECT_THROW(store().createInstance(fan("root/qvorq", "Qvo_Fan", "x")), RQ::FileError);
}

} // namespace
