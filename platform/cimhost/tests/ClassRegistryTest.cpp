#include <cimhost/ClassRegistry.h>

#include <gtest/gtest.h>

namespace cimhost {
namespace {

TEST(ClassRegistry, LoadsClassesKeysAndFixtures)
{
    ClassRegistry registry;
    std::vector<InstanceData> fixtures;
    registry.loadFile(std::string(CIMHOST_TEST_DATA) + "/test-classes.json", fixtures);
    const ClassDef* widget = registry.find("test_widget");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->name, "Test_Widget");
    EXPECT_EQ(widget->provider, "TestProvider");
    EXPECT_EQ(widget->keyNames(), std::vector<std::string>{"Name"});
    EXPECT_EQ(widget->property("tags")->type, CMPI_stringA);
    ASSERT_EQ(fixtures.size(), 2u);
    EXPECT_EQ(fixtures[1].path.nameSpace, "root/test");
    ASSERT_NE(fixtures[1].path.key("PartID"), nullptr);
    EXPECT_EQ(fixtures[1].path.key("PartID")->text, "p2");
    EXPECT_EQ(*fixtures[1].property("Weight")->asUnsigned(), 7u);
}

TEST(ClassRegistry, UnreadableFileIsNamed)
{
    ClassRegistry registry;
    std::vector<InstanceData> fixtures;
    try {
        registry.loadFile("/nonexistent/classes.json", fixtures);
        FAIL() << "no error";
    } catch (const HostError& e) {
        EXPECT_STREQ(e.what(), "class file /nonexistent/classes.json: cannot be read");
    }
}

struct BadFile {
    const char* text;
    const char* message; // part of the error text
};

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
        EXPECT_EQ(std::string(e.what()).rfind("class file bad.json: ", 0), 0u) << e.what();
    }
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
                "unknown property M"}));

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
    registry.add({"C", "", {{"P", *typeFromName(c.type), true}}});
    if (!c.valid) {
        EXPECT_THROW(registry.parseValue("C", "P", c.text), HostError);
        return;
    }
    const Value v = registry.parseValue("C", "p", c.text);
    EXPECT_EQ(typeName(v.type), c.type);
    EXPECT_EQ(valueText(v), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyText,
    ::testing::Values(TextValue{"uint16", "5", true, "5"}, TextValue{"uint16", "0x1F", true, "31"},
                      TextValue{"uint16", "65536", false, ""}, TextValue{"uint16", "-1", false, ""},
                      TextValue{"sint8", "-128", true, "-128"}, TextValue{"sint8", "128", false, ""},
                      TextValue{"uint64", "18446744073709551615", true, "18446744073709551615"},
                      TextValue{"boolean", "true", true, "true"}, TextValue{"boolean", "yes", false, ""},
                      TextValue{"string", "a b", true, "a b"}, TextValue{"uint32", "12abc", false, ""}));

} // namespace
} // namespace cimhost
