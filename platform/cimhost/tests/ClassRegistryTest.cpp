/*
 * These tests check how ClassRegistry reads JSON class files into class definitions, superclasses,
 * keys, methods and fixture instances. They cover inheritance and isA, typed parsing of property
 * text, and the checks made on the file itself: it must be a regular file, at most 64 MiB, and
 * links are followed. A failed load raises HostError starting with "class file <name>: ". The
 * bad-file cases also show that such a failure leaves the registry and the fixture list empty.
 */
#include <cimhost/ClassRegistry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace cimhost {
namespace {

TEST(ClassRegistry, LoadsClassesKeysAndFixtures)
{
    ClassRegistry registry;
    std::vector<InstanceData> fixtures;
    registry.loadFile(std::string(CIMHOST_TEST_DATA) + "/test-classes.json", fixtures);
    // Lookup ignores case but returns the spelling the file declares.
    const ClassDef* widget = registry.find("test_widget");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->name, "Test_Widget");
    EXPECT_EQ(widget->provider, "TestProvider");
    EXPECT_EQ(widget->keyNames(), std::vector<std::string>{"Name"});
    EXPECT_EQ(widget->property("tags")->type, CMPI_stringA);
    // The second fixture is part p2; its Weight is parsed as an unsigned value of 7.
    ASSERT_EQ(fixtures.size(), 2u);
    EXPECT_EQ(fixtures[1].path.nameSpace, "root/test");
    ASSERT_NE(fixtures[1].path.key("PartID"), nullptr);
    EXPECT_EQ(fixtures[1].path.key("PartID")->text, "p2");
    EXPECT_EQ(*fixtures[1].property("Weight")->asUnsigned(), 7u);

    const ClassDef* link = registry.find("Test_WidgetPart");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->association);
    EXPECT_EQ(link->property("Part")->referenceClass, "Test_Part");
    // Method lookup ignores case too; a method the class lacks gives nullptr.
    const MethodDef* echo = widget->method("echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->returnType, CMPI_uint32);
    ASSERT_EQ(echo->parameters.size(), 1u);
    EXPECT_EQ(echo->parameters[0].name, "Text");
    EXPECT_TRUE(echo->parameters[0].in);
    EXPECT_TRUE(echo->parameters[0].out);
    EXPECT_EQ(widget->method("Vanish"), nullptr);
}

// A subclass has what its superclass declares besides its own, and is an indication or an
// association when its superclass is; a property declared again stays where the superclass has it.
TEST(ClassRegistry, SubclassesTakeOverTheirSuperclass)
{
    ClassRegistry registry;
    std::vector<InstanceData> fixtures;
    // The superclass is written in lower case yet stored as CIM_Indication. Acme_Link refers to
    // Acme_Later before that class appears, and the file still loads.
    registry.loadText(R"({"classes": [
        {"name": "CIM_Indication", "indication": true, "properties": [
            {"name": "IndicationIdentifier", "type": "string"}, {"name": "IndicationTime", "type": "datetime"}],
         "methods": [{"name": "Acknowledge", "type": "uint32"}]},
        {"name": "Acme_Alert", "superclass": "cim_indication", "properties": [
            {"name": "Detail", "type": "string"}, {"name": "indicationtime", "type": "datetime"}]},
        {"name": "Acme_Link", "association": true, "properties": [
            {"name": "Alert", "type": "ref", "class": "Acme_Later", "key": true}]},
        {"name": "Acme_LinkOfLinks", "superclass": "Acme_Link", "properties": []},
        {"name": "Acme_Later", "properties": []}
    ]})",
                      "inherit.json", fixtures);
    const ClassDef* alert = registry.find("acme_alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->superclass, "CIM_Indication");
    EXPECT_TRUE(alert->indication);
    EXPECT_FALSE(alert->association);
    std::vector<std::string> names;
    for (const PropertyDef& p : alert->properties) {
        names.push_back(p.name);
    }
    // Inherited properties come first in the superclass's order. The redeclared indicationtime
    // keeps the superclass's place but takes the subclass's spelling, and Detail follows.
    EXPECT_EQ(names, (std::vector<std::string>{"IndicationIdentifier", "indicationtime", "Detail"}));
    EXPECT_NE(alert->method("Acknowledge"), nullptr);
    EXPECT_TRUE(registry.find("Acme_LinkOfLinks")->association);
    // Keys are inherited along with the association flag.
    EXPECT_EQ(registry.find("Acme_LinkOfLinks")->keyNames(), std::vector<std::string>{"Alert"});

    EXPECT_TRUE(registry.isA("ACME_ALERT", "cim_indication"));
    EXPECT_TRUE(registry.isA("Acme_Alert", "Acme_Alert"));
    EXPECT_FALSE(registry.isA("CIM_Indication", "Acme_Alert"));
    EXPECT_FALSE(registry.isA("Acme_Link", "CIM_Indication"));
    // Unlike the broker's classPathIsA, which answers true for an unknown class against itself,
    // the registry answers false.
    EXPECT_FALSE(registry.isA("Acme_Unknown", "Acme_Unknown"));
}

TEST(ClassRegistry, UnreadableFileIsNamed)
{
    ClassRegistry registry;
    std::vector<InstanceData> fixtures;
    try {
        // The message names the path exactly as it was given.
        registry.loadFile("/nonexistent/classes.json", fixtures);
        FAIL() << "no error";
    } catch (const HostError& e) {
        EXPECT_STREQ(e.what(), "class file /nonexistent/classes.json: cannot be read");
    }
}

// A folder or a FIFO at the class file's name is refused at once: the host neither waits for a
// writer nor reads what is not a file.
TEST(ClassRegistry, WhatIsNoRegularFileIsRefused)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "cimhost-not-a-file";
    std::filesystem::remove_all(folder);
    // A directory created under the class file's name stands in for "not a file". On other systems
    // a FIFO is added, which would block a plain open until a writer came.
    std::filesystem::create_directories(folder / "classes.json");
    std::vector<std::string> paths = {(folder / "classes.json").string()};
#ifndef _WIN32
    paths.push_back((folder / "fifo.json").string());
    ASSERT_EQ(::mkfifo(paths.back().c_str(), 0600), 0);
#endif
    for (const std::string& path : paths) {
        ClassRegistry registry;
        std::vector<InstanceData> fixtures;
        try {
            registry.loadFile(path, fixtures);
            ADD_FAILURE() << path << ": no error";
        } catch (const HostError& e) {
            EXPECT_EQ(std::string(e.what()), "class file " + path + ": cannot be read (not a regular file)");
        }
    }
    std::filesystem::remove_all(folder);
}

struct BadFile {
    const char* text;
    const char* message; // part of the error text
};

// Each case pairs bad JSON text with a fragment its error must contain.
class BadClassFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadClassFile, IsRejectedWithAClearErrorAndChangesNothing)
{
    ClassRegistry registry;
    std::vector<InstanceData> fixtures;
    try {
        registry.loadText(GetParam().text, "bad.json", fixtures);
        FAIL() << "accepted: " << GetParam().text;
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        // rfind with a start of 0 tests whether the message begins with the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("class file bad.json: ", 0), 0u) << e.what();
    }
    // Nothing from a rejected file is kept, not even classes or fixtures that came before the
    // error.
    EXPECT_TRUE(registry.all().empty());
    EXPECT_TRUE(fixtures.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadClassFile,
    ::testing::Values(
        BadFile{"{\"classes\": [", "malformed JSON"}, BadFile{"[]", "top level must be an object"},
        BadFile{"{\"classes\": {}}", "\"classes\" must be an array"},
        BadFile{"{\"classes\": [{\"properties\": []}]}", "\"name\" is missing"},
        BadFile{"{\"classes\": [{\"name\": \"A\"}]}", "\"properties\" is missing"},
        BadFile{"{\"classes\": [{\"name\": \"A\", \"properties\": [{\"name\": \"P\", \"type\": \"uint17\"}]}]}",
                "unknown type \"uint17\""},
        BadFile{"{\"classes\": [{\"name\": \"A\", \"properties\": [{\"name\": \"P\", \"type\": \"string\"},"
                "{\"name\": \"p\", \"type\": \"string\"}]}]}",
                "defined twice"},
        BadFile{
            "{\"classes\": [{\"name\": \"A\", \"properties\": [{\"name\": \"P\", \"type\": \"string\", \"key\": 1}]}]}",
            "\"key\" must be true or false"},
        BadFile{"{\"instances\": [{\"class\": \"Nope\", \"properties\": {}}]}", "unknown class"},
        BadFile{"{\"classes\": [{\"name\": \"A\", \"properties\": [{\"name\": \"N\", \"type\": \"uint8\"}]}],"
                " \"instances\": [{\"class\": \"A\", \"properties\": {\"N\": 300}}]}",
                "'300' is not a valid uint8"},
        BadFile{"{\"classes\": [{\"name\": \"A\", \"properties\": [{\"name\": \"N\", \"type\": \"uint8\"}]}],"
                " \"instances\": [{\"class\": \"A\", \"properties\": {\"M\": 1}}]}",
                "unknown property M"},
        // What a CIM server refuses in a class definition.
        BadFile{R"({"classes": [{"name": "A", "superclass": "B", "properties": []}]})",
                "class A: unknown superclass B"},
        BadFile{R"({"classes": [{"name": "A", "superclass": "B", "properties": []},
                                {"name": "B", "properties": []}]})",
                "class A: unknown superclass B"},
        BadFile{R"({"classes": [{"name": "A", "properties": [{"name": "R", "type": "ref"}]}]})",
                "class A: reference R in a class that is not an association"},
        BadFile{R"({"classes": [{"name": "A", "association": true,
                                 "properties": [{"name": "R", "type": "ref", "class": "Nope"}]}]})",
                "class A: reference R refers to the unknown class Nope"},
        BadFile{R"({"classes": [{"name": "A", "properties": [], "methods": [{"name": "M", "type": "uint32",
                                 "parameters": [{"name": "P", "type": "ref", "class": "Nope"}]}]}]})",
                "class A: parameter M.P refers to the unknown class Nope"},
        BadFile{R"({"classes": [{"name": "B", "properties": [{"name": "P", "type": "string"}]},
                                {"name": "A", "superclass": "B", "properties": [{"name": "p", "type": "uint16"}]}]})",
                "class A: property p is string in B, not uint16"},
        BadFile{R"({"classes": [{"name": "A", "properties": [],
                                 "methods": [{"name": "M", "type": "uint32"}, {"name": "m", "type": "uint32"}]}]})",
                "class A: method m is defined twice"},
        BadFile{R"({"classes": [{"name": "A", "association": "yes", "properties": []}]})",
                "class A: \"association\" must be true or false"}));

struct TextValue {
    const char* type;
    const char* text;
    bool valid;
    const char* shown;
};

class PropertyText : public ::testing::TestWithParam<TextValue> {};

TEST_P(PropertyText, IsTypedByTheClass)
{
    const TextValue& c = GetParam();
    ClassRegistry registry;
    // Class C gets one property P of the case's type. The valid branch looks up "p" to show that
    // property names ignore case.
    registry.add({"C", "", {{"P", *typeFromName(c.type), true}}});
    if (!c.valid) {
        EXPECT_THROW(registry.parseValue("C", "P", c.text), HostError);
        return;
    }
    const Value v = registry.parseValue("C", "p", c.text);
    EXPECT_EQ(typeName(v.type), c.type);
    EXPECT_EQ(valueText(v), c.shown);
}

// Hex such as 0x1F becomes 31. Each type's range is enforced: 65536 and -1 fail for uint16, and
// 128 fails for sint8. The full uint64 maximum is accepted. Booleans take only true or false, and
// trailing text such as "12abc" fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyText,
    ::testing::Values(TextValue{"uint16", "5", true, "5"}, TextValue{"uint16", "0x1F", true, "31"},
                      TextValue{"uint16", "65536", false, ""}, TextValue{"uint16", "-1", false, ""},
                      TextValue{"sint8", "-128", true, "-128"}, TextValue{"sint8", "128", false, ""},
                      TextValue{"uint64", "18446744073709551615", true, "18446744073709551615"},
                      TextValue{"boolean", "true", true, "true"}, TextValue{"boolean", "yes", false, ""},
                      TextValue{"string", "a b", true, "a b"}, TextValue{"uint32", "12abc", false, ""}));

// A class file is read whole up to 64 MiB: one of exactly 67108864 bytes (a class, then zero bytes,
// which end the JSON text) loads; one byte more is refused with the bound in the error.
TEST(ClassRegistry, FileIsReadUpTo64MiB)
{
    struct Case {
        std::uintmax_t size;
        const char* error; // empty when the file loads
    };
    std::string const path = (std::filesystem::path(::testing::TempDir()) / "cimhost-bound.json").string();
    // 67108864 is 64 MiB exactly and must load; one byte more must be refused.
    for (const Case& c : {Case{67108864u, ""}, Case{67108865u, "cannot be read (larger than 67108864 bytes)"}}) {
        SCOPED_TRACE(c.size);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << R"({"classes": [{"name": "Acme_Bound", "properties": [{"name": "Id", "type": "string", "key": true}]}]})";
        }
        // resize_file pads the short JSON with zero bytes up to the case's size.
        std::filesystem::resize_file(path, c.size);
        ClassRegistry registry;
        std::vector<InstanceData> fixtures;
        try {
            registry.loadFile(path, fixtures);
            // Reached only when the load succeeded, so a case that expects an error fails here.
            EXPECT_STREQ(c.error, "") << "loaded";
            EXPECT_NE(registry.find("Acme_Bound"), nullptr);
        } catch (const HostError& e) {
            EXPECT_EQ(std::string(e.what()), "class file " + path + ": " + c.error);
        }
    }
    std::filesystem::remove(path);
}

#ifndef _WIN32
// The class file is the one the command line names: a link there is followed to the file, which
// loads; a link to a FIFO is refused at once, and a link to nothing cannot be read.
TEST(ClassRegistry, ALinkIsFollowedToTheClassFile)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "cimhost-linked";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The link points into the test data folder, so loading through it must find Test_Widget.
    std::filesystem::create_symlink(std::string(CIMHOST_TEST_DATA) + "/test-classes.json", folder / "classes.json");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    // The target "fifo" is relative and resolves next to the link, inside the same folder.
    std::filesystem::create_symlink("fifo", folder / "fifo.json");
    // A dangling link gets its own reason, "a link to nothing", rather than the not-a-regular-file
    // message.
    std::filesystem::create_symlink("nothing", folder / "nothing.json");
    struct Case {
        const char* name;
        const char* error; // empty when the file loads
    };
    for (const Case& c : {Case{"classes.json", ""}, Case{"fifo.json", ": cannot be read (not a regular file)"},
                          Case{"nothing.json", ": cannot be read (a link to nothing)"}}) {
        std::string const path = (folder / c.name).string();
        ClassRegistry registry;
        std::vector<InstanceData> fixtures;
        try {
            registry.loadFile(path, fixtures);
            EXPECT_STREQ(c.error, "") << path << ": loaded";
            EXPECT_NE(registry.find("Test_Widget"), nullptr);
        } catch (const HostError& e) {
            EXPECT_EQ(std::string(e.what()), "class file " + path + c.error);
        }
    }
    std::filesystem::remove_all(folder);
}
#endif

} // namespace
} // namespace cimhost
