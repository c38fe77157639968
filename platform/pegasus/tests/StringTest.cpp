/*
 * Checks how String turns UTF-8 into 16-bit units, its case folding of ASCII letters only, the
 * rules for CIM names and namespaces, and the text an exception reports.
 */
#include <Pegasus/Common/CIMName.h>
#include <Pegasus/Common/Exception.h>

#include <gtest/gtest.h>

using namespace Pegasus;

namespace {

TEST(String, Utf8InAndOutWithSixteenBitCharacters)
{
    const String s("a\xC3\xA9\xF0\x9F\x98\x80");
    // Eight bytes give four units: the last sequence becomes a pair of units, as the checks below
    // show, and converting back gives the same bytes.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1], Char16(0xE9));
    EXPECT_EQ(s[2], Char16(0xD83D));
    EXPECT_EQ(s[3], Char16(0xDE00));
    EXPECT_EQ(s.getCString().str(), "a\xC3\xA9\xF0\x9F\x98\x80");
    // A byte that is no valid UTF-8 becomes one replacement unit rather than an error.
    EXPECT_EQ(String("\xFF").size(), 1u);
    EXPECT_EQ(String("\xFF")[0], Char16(0xFFFD));
    EXPECT_THROW(s[4], IndexOutOfBoundsException);
}

TEST(String, CaseFoldingComparesAsciiLettersOnly)
{
    EXPECT_TRUE(String::equalNoCase("Qvo_FAN", "qvo_fan"));
    // Letters outside ASCII are not folded, so these two differ.
    EXPECT_FALSE(String::equalNoCase("\xC3\x89", "\xC3\xA9"));
    EXPECT_LT(String::compareNoCase("abc", "ABD"), 0);
    EXPECT_GT(String::compareNoCase("abcd", "ABC"), 0);
    EXPECT_EQ(String::compareNoCase("", ""), 0);
}

TEST(CIMName, LegalNamesOnly)
{
    EXPECT_NO_THROW(CIMName("_Qvo_Fan2"));
    EXPECT_NO_THROW(CIMName("\xC3\xA9t\xC3\xA9"));
    EXPECT_THROW(CIMName("2Fan"), InvalidNameException);
    EXPECT_THROW(CIMName("Fan.Name"), InvalidNameException);
    EXPECT_TRUE(CIMName().isNull());
    EXPECT_EQ(CIMName("FAN"), CIMName("fan"));
    EXPECT_NO_THROW(CIMNamespaceName("root/qvorq"));
    // A namespace may not start or end with a slash, hold an empty part or contain a colon.
    for (const char* bad : {"/root", "root/", "root//x", "root:x"}) {
        EXPECT_THROW(CIMNamespaceName{bad}, InvalidNamespaceNameException) << bad;
    }
}

TEST(CIMException, CarriesTheStatusCode)
{
    const CIMException e(CIM_ERR_ALREADY_EXISTS);
    EXPECT_EQ(e.getCode(), CIM_ERR_ALREADY_EXISTS);
    EXPECT_EQ(e.getMessage(), String::EMPTY);
    // what() gives the code's name, followed by a colon and the message when there is one.
    EXPECT_STREQ(e.what(), "CIM_ERR_ALREADY_EXISTS");
    EXPECT_STREQ(CIMException(CIM_ERR_NOT_FOUND, "gone").what(), "CIM_ERR_NOT_FOUND: gone");
}

} // namespace
