/*
 * Checks that an instance written as a CIM-XML INSTANCE element and read back is identical, for
 * every type, every array and null form, and text that XML cannot hold literally. write and read
 * are the two directions, and everything() builds the one instance the round trips use. Further
 * tests check that the writer leaves its buffer as it was when it fails. They also check that the
 * reader returns false for a missing or different element but throws on a malformed one.
 */
#include <Pegasus/Common/XmlReader.h>
#include <Pegasus/Common/XmlWriter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Pegasus;

namespace {

std::string write(const CIMInstance& instance)
{
    Buffer out;
    // The two true flags keep qualifiers and class origin, which the later test shows are dropped
    // when false; the empty property list keeps every property.
    XmlWriter::appendInstanceElement(out, instance, true, true, CIMPropertyList());
    return std::string(out.getData(), out.size());
}

CIMInstance read(const std::string& xml)
{
    XmlParser parser(xml.data(), xml.size());
    CIMInstance instance;
    // False means the parser held no INSTANCE element next; it becomes an exception so the test
    // stops there.
    if (!XmlReader::getInstanceElement(parser, instance)) {
        throw std::runtime_error("no INSTANCE element");
    }
    return instance;
}

String u16(const std::u16string& s)
{
    // Builds a String from raw 16-bit units, so lone surrogates and other units that UTF-8 input
    // could not carry can be put in.
    return String(s.data(), static_cast<Uint32>(s.size()));
}

// One instance with a property of every type, scalar and array, set and null, and texts that
// XML must escape or cannot hold literally.
CIMInstance everything()
{
    // Markup characters, a lone CR and a CRLF, low control characters, a pair of surrogates, lone
    // high and low surrogates, a 0xFFFF unit, a unit above 0x7F and the end marker of a CDATA
    // section.
    const String tricky = u16(u"<&>\"' \t\r\n\r\x01\x1F end \U0001F600 \xD800 x \xDC00 \xFFFF \xE9 ]]>");
    // A reference with host and port, a string key that needs escaping, a negative number, a
    // boolean and a nested reference key.
    const CIMObjectPath ref(String("//host:5989/root/qvorq:Qvo_Fan.Name=\"a<b\",Id=-3,On=FALSE,"
                                   "Peer=(reference)\"Qvo_Peer.K=\\\"v\\\"\""));
    CIMInstance i("Qvo_Everything");
    i.addQualifier(CIMQualifier("Description", tricky, CIMFlavor::TOINSTANCE | CIMFlavor::TRANSLATABLE, true));
    i.addQualifier(CIMQualifier("Values", Array<String>{"a", "", "  "}));
    // A null array qualifier with no flavor.
    i.addQualifier(CIMQualifier("Null", CIMValue(CIMTYPE_UINT32, true), CIMFlavor::NONE));
    // Class origin and propagated flag are set, and the property has a qualifier of its own, so
    // all three survive only when the writer is asked for them.
    CIMProperty p("Flagged", CIMValue(true), 0, CIMName(), "Qvo_Base", true);
    p.addQualifier(CIMQualifier("Key", CIMValue(true)));
    i.addProperty(p);
    // Each integer property holds an extreme value of its type.
    i.addProperty(CIMProperty("U8", CIMValue(Uint8(255))));
    i.addProperty(CIMProperty("S8", CIMValue(Sint8(-128))));
    i.addProperty(CIMProperty("U16", CIMValue(Uint16(65535))));
    i.addProperty(CIMProperty("S16", CIMValue(Sint16(-32768))));
    i.addProperty(CIMProperty("U32", CIMValue(Uint32(4294967295u))));
    i.addProperty(CIMProperty("S32", CIMValue(Sint32(std::numeric_limits<Sint32>::min()))));
    i.addProperty(CIMProperty("U64", CIMValue(std::numeric_limits<Uint64>::max())));
    i.addProperty(CIMProperty("S64", CIMValue(std::numeric_limits<Sint64>::min())));
    i.addProperty(CIMProperty("R32", CIMValue(Real32(0.1f))));
    i.addProperty(CIMProperty("R64", CIMValue(Real64(-1.0 / 3.0))));
    // The smallest subnormal, a NaN and a negative infinity only come back identical if reals are
    // printed in a form that reads back exactly.
    i.addProperty(CIMProperty("R64Tiny", CIMValue(std::numeric_limits<Real64>::denorm_min())));
    i.addProperty(CIMProperty("R64Nan", CIMValue(std::numeric_limits<Real64>::quiet_NaN())));
    i.addProperty(CIMProperty("R32Inf", CIMValue(-std::numeric_limits<Real32>::infinity())));
    i.addProperty(CIMProperty("C16", CIMValue(Char16(u'<'))));
    // A lone surrogate as a char16.
    i.addProperty(CIMProperty("C16Surrogate", CIMValue(Char16(0xDBFF))));
    i.addProperty(CIMProperty("Text", CIMValue(tricky)));
    i.addProperty(CIMProperty("Blank", CIMValue(String(" "))));
    i.addProperty(CIMProperty("Empty", CIMValue(String())));
    i.addProperty(CIMProperty("When", CIMValue(CIMDateTime("20150805233038.123456+120"))));
    i.addProperty(CIMProperty("Span", CIMValue(CIMDateTime("00000012010203.004000:000"))));
    // Reference properties name their class, and the null reference keeps that name too.
    i.addProperty(CIMProperty("Ref", CIMValue(ref), 0, "Qvo_Fan"));
    i.addProperty(CIMProperty("LocalRef", CIMValue(CIMObjectPath(String("root/qvose:Qvo_X.K=1")))));
    i.addProperty(CIMProperty("NullRef", CIMValue(CIMTYPE_REFERENCE, false), 0, "Qvo_Fan"));
    i.addProperty(CIMProperty("NullString", CIMValue(CIMTYPE_STRING, false)));
    // A null array, unlike EmptyArray below, which is present with no elements.
    i.addProperty(CIMProperty("NullArray", CIMValue(CIMTYPE_SINT64, true)));
    i.addProperty(CIMProperty("EmptyArray", CIMValue(Array<Uint16>())));
    // 2 is the array size given to the property.
    i.addProperty(CIMProperty("Bools", CIMValue(Array<Boolean>{true, false}), 2));
    i.addProperty(CIMProperty("Bytes", CIMValue(Array<Uint8>{0, 7, 255})));
    // Negative zero checks that the sign of zero is kept.
    i.addProperty(CIMProperty("Reals", CIMValue(Array<Real32>{1.5f, -0.0f})));
    i.addProperty(CIMProperty("Chars", CIMValue(Array<Char16>{u'a', u' ', u'\n'})));
    // The last string is a four-byte UTF-8 sequence, which becomes two 16-bit units.
    i.addProperty(CIMProperty("Texts", CIMValue(Array<String>{tricky, "", "\xF0\x90\x80\x80"})));
    i.addProperty(
        CIMProperty("Times", CIMValue(Array<CIMDateTime>{CIMDateTime(), CIMDateTime("2015**05233038.******-060")})));
    return i;
}

TEST(XmlRoundTrip, EveryTypeArraysNullsReferencesAndSpecialCharacters)
{
    const CIMInstance original = everything();
    std::string const xml = write(original);
    const CIMInstance back = read(xml);
    // Compared property by property first, so a failure names the property and the value it read
    // back as.
    ASSERT_EQ(back.getPropertyCount(), original.getPropertyCount());
    for (Uint32 k = 0; k < original.getPropertyCount(); ++k) {
        EXPECT_TRUE(back.getProperty(k).identical(original.getProperty(k)))
            << original.getProperty(k).getName().getString().getCString() << " read back as "
            << back.getProperty(k).getValue().toString().getCString();
    }
    // The path is not part of the element; everything else comes back identical.
    CIMInstance withPath = back.clone();
    // Putting the original's path on a clone lets identical compare all the rest.
    withPath.setPath(original.getPath());
    EXPECT_TRUE(withPath.identical(original));
    // Writing what was read gives the same bytes, so the output depends only on the content.
    EXPECT_EQ(write(back), xml);
}

TEST(XmlRoundTrip, WriterWritesOneElementWithoutLineEnds)
{
    CIMInstance i("Qvo_Fan");
    i.addProperty(CIMProperty("Name", CIMValue(String("a&b"))));
    // One element with no XML declaration and no line ends, where & is written as an entity.
    EXPECT_EQ(write(i), "<INSTANCE CLASSNAME=\"Qvo_Fan\"><PROPERTY NAME=\"Name\" TYPE=\"string\">"
                        "<VALUE>a&amp;b</VALUE></PROPERTY></INSTANCE>");
}

TEST(XmlRoundTrip, QualifiersAndClassOriginCanBeLeftOut)
{
    const CIMInstance original = everything();
    Buffer out;
    Array<CIMName> names;
    // Names in the list compare without case, so u8 selects U8.
    names.append("u8");
    XmlWriter::appendInstanceElement(out, original, false, false, CIMPropertyList(names));
    const CIMInstance back = read(std::string(out.getData(), out.size()));
    EXPECT_EQ(back.getQualifierCount(), 0u);
    ASSERT_EQ(back.getPropertyCount(), 1u);
    EXPECT_EQ(back.getProperty(0).getValue(), CIMValue(Uint8(255)));
}

TEST(XmlRoundTrip, NulCannotBeWritten)
{
    CIMInstance i("Qvo_Fan");
    i.addProperty(CIMProperty("Name", CIMValue(u16(std::u16string(u"a\0b", 3)))));
    Buffer out;
    out.append("keep", 4);
    // A NUL unit cannot appear in XML at all, escaped or not, so the writer throws.
    EXPECT_THROW(XmlWriter::appendInstanceElement(out, i), XmlException);
    // Bytes that were in the buffer before stay, and nothing of the partial element is left
    // behind.
    EXPECT_EQ(std::string(out.getData(), out.size()), "keep");
}

TEST(XmlReader, ReturnsFalseForAnotherElementAndReadsInstancesInOrder)
{
    // An empty element and a full one, separated by a blank, are read one after the other from the
    // same parser.
    std::string const xml = "<INSTANCE CLASSNAME=\"A\"/> <INSTANCE CLASSNAME=\"B\"></INSTANCE>";
    XmlParser parser(xml.data(), xml.size());
    CIMInstance i;
    ASSERT_TRUE(XmlReader::getInstanceElement(parser, i));
    EXPECT_EQ(i.getClassName(), CIMName("A"));
    ASSERT_TRUE(XmlReader::getInstanceElement(parser, i));
    EXPECT_EQ(i.getClassName(), CIMName("B"));
    // At the end of input the reader returns false instead of throwing.
    EXPECT_FALSE(XmlReader::getInstanceElement(parser, i));

    std::string const other = "<CLASS NAME=\"A\"/>";
    XmlParser otherParser(other.data(), other.size());
    // Another element is not an instance, so the result is false here too.
    EXPECT_FALSE(XmlReader::getInstanceElement(otherParser, i));
}

struct BadXml {
    const char* name;
    const char* xml;
};

class XmlReaderRejects : public ::testing::TestWithParam<BadXml> {};

TEST_P(XmlReaderRejects, WithAnException)
{
    std::string const xml = GetParam().xml;
    XmlParser parser(xml.data(), xml.size());
    CIMInstance i;
    // Any Exception subclass passes; each case's name says which rule its text breaks.
    EXPECT_THROW(XmlReader::getInstanceElement(parser, i), Exception) << xml;
}

// The cases cover XML that is not well formed, a missing or illegal class name, an unknown child
// or type, values out of range or of the wrong form, two values, a null inside an array, names
// that differ only in case, empty or mistyped references, stray text and a bad flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReaderRejects,
    ::testing::Values(
        BadXml{"NotWellFormed", "<INSTANCE CLASSNAME=\"A\"><PROPERTY>"}, BadXml{"NoClassName", "<INSTANCE/>"},
        BadXml{"BadClassName", "<INSTANCE CLASSNAME=\"9A\"/>"},
        BadXml{"UnknownChild", "<INSTANCE CLASSNAME=\"A\"><METHOD NAME=\"m\"/></INSTANCE>"},
        BadXml{"UnknownType", "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" TYPE=\"uint128\"/></INSTANCE>"},
        BadXml{
            "OutOfRange",
            "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" TYPE=\"uint8\"><VALUE>256</VALUE></PROPERTY></INSTANCE>"},
        BadXml{
            "NegativeUnsigned",
            "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" TYPE=\"uint32\"><VALUE>-1</VALUE></PROPERTY></INSTANCE>"},
        BadXml{
            "NotABoolean",
            "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" TYPE=\"boolean\"><VALUE>yes</VALUE></PROPERTY></INSTANCE>"},
        BadXml{
            "TwoChars",
            "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" TYPE=\"char16\"><VALUE>ab</VALUE></PROPERTY></INSTANCE>"},
        BadXml{"BadDateTime", "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" "
                              "TYPE=\"datetime\"><VALUE>2015</VALUE></PROPERTY></INSTANCE>"},
        BadXml{"TwoValues", "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" "
                            "TYPE=\"string\"><VALUE>a</VALUE><VALUE>b</VALUE></PROPERTY></INSTANCE>"},
        BadXml{"NullElement", "<INSTANCE CLASSNAME=\"A\"><PROPERTY.ARRAY NAME=\"p\" "
                              "TYPE=\"string\"><VALUE.ARRAY><VALUE.NULL/></VALUE.ARRAY></PROPERTY.ARRAY></INSTANCE>"},
        BadXml{"DuplicateProperty", "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" TYPE=\"string\"/><PROPERTY "
                                    "NAME=\"P\" TYPE=\"string\"/></INSTANCE>"},
        BadXml{"EmptyReference", "<INSTANCE CLASSNAME=\"A\"><PROPERTY.REFERENCE "
                                 "NAME=\"r\"><VALUE.REFERENCE/></PROPERTY.REFERENCE></INSTANCE>"},
        BadXml{"BadKeyType", "<INSTANCE CLASSNAME=\"A\"><PROPERTY.REFERENCE NAME=\"r\"><VALUE.REFERENCE><INSTANCENAME "
                             "CLASSNAME=\"B\"><KEYBINDING NAME=\"k\"><KEYVALUE "
                             "VALUETYPE=\"numeric\">x</KEYVALUE></KEYBINDING></INSTANCENAME></VALUE.REFERENCE></"
                             "PROPERTY.REFERENCE></INSTANCE>"},
        BadXml{"TextBetweenElements", "<INSTANCE CLASSNAME=\"A\">junk</INSTANCE>"},
        BadXml{"BadFlag",
               "<INSTANCE CLASSNAME=\"A\"><PROPERTY NAME=\"p\" TYPE=\"string\" PROPAGATED=\"maybe\"/></INSTANCE>"}),
    [](const ::testing::TestParamInfo<BadXml>& info) { return std::string(info.param.name); });

} // namespace
