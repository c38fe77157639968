/*
 * Checks how CIM instances, values and date-times are copied, typed and validated, and what a
 * handle with no server answers. Each test builds its objects in place and shares no state with
 * the others.
 */
#include <Pegasus/Common/CIMInstance.h>
#include <Pegasus/Common/CIMOMHandle.h>

#include <gtest/gtest.h>

using namespace Pegasus;

namespace {

TEST(CIMInstance, CopiesShareTheRepresentationAndCloneIsDeep)
{
    CIMInstance original("Qvo_Fan");
    original.addProperty(CIMProperty("Speed", CIMValue(Uint32(1))));
    // Assignment shares the representation, so later changes to original show through shared;
    // clone makes an independent copy.
    CIMInstance shared = original;
    CIMInstance deep = original.clone();

    original.getProperty(0).setValue(CIMValue(Uint32(2)));
    original.addQualifier(CIMQualifier("Description", CIMValue(String("d"))));

    EXPECT_EQ(shared.getProperty(0).getValue(), CIMValue(Uint32(2)));
    EXPECT_EQ(shared.getQualifierCount(), 1u);
    EXPECT_EQ(deep.getProperty(0).getValue(), CIMValue(Uint32(1)));
    EXPECT_EQ(deep.getQualifierCount(), 0u);
}

TEST(CIMInstance, PropertyRules)
{
    CIMInstance i("Qvo_Fan");
    i.addProperty(CIMProperty("Speed", CIMValue(Uint16(1))));
    // Property names compare without case, so SPEED collides with Speed and findProperty finds
    // speed at index 0.
    EXPECT_THROW(i.addProperty(CIMProperty("SPEED", CIMValue(Uint16(1)))), AlreadyExistsException);
    EXPECT_EQ(i.findProperty("speed"), 0u);
    EXPECT_EQ(i.findProperty("Other"), PEG_NOT_FOUND);
    // A new value must keep the property's type and its scalar or array form; a null value of the
    // same type is accepted.
    EXPECT_THROW(i.getProperty(0).setValue(CIMValue(String("fast"))), TypeMismatchException);
    EXPECT_THROW(i.getProperty(0).setValue(CIMValue(Array<Uint16>())), TypeMismatchException);
    i.getProperty(0).setValue(CIMValue(CIMTYPE_UINT16, false));
    EXPECT_TRUE(i.getProperty(0).getValue().isNull());
    EXPECT_THROW(i.getProperty(1), IndexOutOfBoundsException);
    // Reference arrays as properties and references as qualifier values are refused when they are
    // constructed.
    EXPECT_THROW(CIMProperty("Refs", CIMValue(Array<CIMObjectPath>())), TypeMismatchException);
    EXPECT_THROW(CIMQualifier("Q", CIMValue(CIMObjectPath())), TypeMismatchException);
    // A default-constructed instance has no representation, so reading it throws rather than
    // returning a name.
    EXPECT_THROW(CIMInstance().getClassName(), UninitializedObjectException);
}

TEST(CIMValue, GetChecksTheType)
{
    const CIMValue v(Array<Sint16>{1, -2});
    Array<Sint16> out;
    // get fills only a variable of the value's exact type and form.
    v.get(out);
    EXPECT_EQ(out, (Array<Sint16>{1, -2}));
    Sint16 scalar = 0;
    EXPECT_THROW(v.get(scalar), TypeMismatchException);
    Uint16 other = 0;
    EXPECT_THROW(CIMValue(Sint16(1)).get(other), TypeMismatchException);
    // Equal numbers of different types differ, and a null string is not equal to an empty one.
    EXPECT_NE(CIMValue(Uint8(1)), CIMValue(Sint8(1)));
    EXPECT_NE(CIMValue(CIMTYPE_STRING, false), CIMValue(String()));
}

TEST(CIMDateTime, AcceptsOnlyTheTwentyFiveCharacterForm)
{
    // A timestamp with a signed minute offset, an interval marked by a colon and 000, and a
    // timestamp with asterisks in place of digits.
    for (const char* good : {"20150805233038.123456+120", "00000012010203.004000:000", "2015**********.******+000"}) {
        EXPECT_NO_THROW(CIMDateTime{good}) << good;
    }
    // Each text breaks the form in one place: the offset's length, the separator, the sign, an
    // interval offset other than 000, a letter, or asterisks in the offset.
    for (const char* bad : {"20150805233038.123456+12", "20150805233038.123456+1200", "20150805233038,123456+120",
                            "20150805233038.123456*120", "20150805233038.123456:060", "2015080523303a.123456+120",
                            "20150805233038.123456+***"}) {
        EXPECT_THROW(CIMDateTime{bad}, InvalidDateTimeFormatException) << bad;
    }
    // The default value is the zero interval.
    EXPECT_EQ(CIMDateTime().toString(), String("00000000000000.000000:000"));
}

TEST(CIMOMHandle, WithoutServerAnswersNotSupported)
{
    CIMOMHandle handle;
    try {
        // With no server behind the handle, the call throws CIM_ERR_NOT_SUPPORTED instead of
        // returning a class.
        handle.getClass(OperationContext(), "root/qvorq", "Qvo_Fan", false, false, false, CIMPropertyList());
        FAIL() << "no exception";
    } catch (const CIMException& e) {
        EXPECT_EQ(e.getCode(), CIM_ERR_NOT_SUPPORTED);
    }
}

} // namespace
