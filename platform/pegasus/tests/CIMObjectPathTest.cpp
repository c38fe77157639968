/*
 * Checks how object paths are parsed, printed and compared. Some texts must print back exactly,
 * others must be refused, and equality ignores the case of names and the order of keys while
 * keeping the case of string values. The parameterized suites make one test per text.
 */
#include <Pegasus/Common/CIMObjectPath.h>
#include <Pegasus/Common/Exception.h>

#include <gtest/gtest.h>

using namespace Pegasus;

namespace {

// Gives the UTF-8 bytes of a String, to compare with the plain byte strings of the cases.
std::string utf8(const String& s)
{
    return s.getCString().str();
}

// Texts that parse and print back exactly.
class ObjectPathText : public ::testing::TestWithParam<const char*> {};

TEST_P(ObjectPathText, ParsesAndPrintsBackExactly)
{
    const CIMObjectPath path{String(GetParam())};
    // Printing gives back the very text, and parsing the printed text gives an equal path.
    EXPECT_EQ(utf8(path.toString()), GetParam());
    EXPECT_EQ(CIMObjectPath(path.toString()), path);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ObjectPathText,
    ::testing::Values("", "Qvo_Fan", "root/qvorq:Qvo_Fan", "//host.example:5989/root/qvorq:Qvo_Fan", "//host/Qvo_Fan",
                      "Qvo_Fan.Name=\"a\"",
                      "root/qvorq:Qvo_Fan.Name=\"say \\\"hi\\\" \\\\ bye\",Id=42,Flag=TRUE,Real=-1.5e3,Hex=0x1F",
                      "Qvo_Fan.Name=\"a.b:c=d,e\"",
                      "Qvo_Assoc.Ref=(reference)\"root/qvorq:Qvo_Fan.Name=\\\"x\\\"\",Other=(reference)\"Qvo_X\"",
                      "Qvo_Fan.Name=\"\xF0\x9F\x98\x80 \xC3\xA9\"", "Qvo_Fan.Name=\"\""));

class ObjectPathMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(ObjectPathMalformed, IsRejected)
{
    EXPECT_THROW(CIMObjectPath{String(GetParam())}, MalformedObjectNameException) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Texts, ObjectPathMalformed,
                         ::testing::Values("//host", "///ns:C", "9Class", "ns/:C", ":C", "C.", "C.k", "C.=1",
                                           "C.k=\"open", "C.k=1x", "C.k=", "C.k=1,", "C.k=\"a\"b",
                                           "C.k=(reference)\"9bad\"", "C.k=(reference)x", "a:b:c", "C.k=\"a\",,j=1"));

TEST(ObjectPath, EqualityIgnoresCaseOfNamesAndOrderOfKeys)
{
    const CIMObjectPath a{String("//HOST/Root/QvoRQ:QVO_FAN.NAME=\"v\",ID=1,On=true")};
    const CIMObjectPath b{String("//host/root/qvorq:Qvo_Fan.on=TRUE,id=1,name=\"v\"")};
    EXPECT_EQ(a, b);
    // String values compare with their case, and a missing key, a key of another type or another
    // host all make the paths differ.
    EXPECT_NE(a, CIMObjectPath(String("//host/root/qvorq:Qvo_Fan.on=TRUE,id=1,name=\"V\"")));
    EXPECT_NE(a, CIMObjectPath(String("//host/root/qvorq:Qvo_Fan.on=TRUE,id=1")));
    EXPECT_NE(a, CIMObjectPath(String("//host/root/qvorq:Qvo_Fan.on=TRUE,id=1,name=1")));
    EXPECT_NE(a, CIMObjectPath(String("//other/root/qvorq:Qvo_Fan.on=TRUE,id=1,name=\"v\"")));
}

TEST(ObjectPath, ReferenceKeysCompareAsPaths)
{
    // Inside the reference, names differ in case and keys in order, yet the paths are equal
    // because the nested paths compare as paths, not as text.
    const CIMObjectPath a{String("A.r=(reference)\"NS:B.x=1,y=\\\"q\\\"\"")};
    const CIMObjectPath b{String("a.R=(reference)\"ns:b.Y=\\\"q\\\",X=1\"")};
    EXPECT_EQ(a, b);
}

TEST(ObjectPath, BuiltPathPrintsKeysInTheirOrder)
{
    Array<CIMKeyBinding> keys;
    keys.append(CIMKeyBinding("Name", "x\"y", CIMKeyBinding::STRING));
    keys.append(CIMKeyBinding("Id", "7", CIMKeyBinding::NUMERIC));
    const CIMObjectPath path("", "root/qvose", "Qvo_Disk", keys);
    // Keys print in the order they were appended, and the quote in the string value is escaped.
    EXPECT_EQ(utf8(path.toString()), "root/qvose:Qvo_Disk.Name=\"x\\\"y\",Id=7");
    // Key values are checked against their kind when the binding is made; a host that holds a
    // slash is refused.
    EXPECT_THROW(CIMKeyBinding("Id", "seven", CIMKeyBinding::NUMERIC), TypeMismatchException);
    EXPECT_THROW(CIMKeyBinding("On", "yes", CIMKeyBinding::BOOLEAN), TypeMismatchException);
    EXPECT_THROW(CIMObjectPath().setHost("a/b"), MalformedObjectNameException);
}

} // namespace
